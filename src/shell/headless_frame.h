#pragma once
// HeadlessFrame: a Frame without a display, for tests and kqtool. The task
// window's maximised client area is width x height at (0, 0); the frame
// metrics are 0, so an editor's outer rectangle is its client rectangle
// with the one line convert() takes off the top.
// The toolbar is 28 high at the top of the client area, the help line 24
// high at its bottom, the message window fills what lies between. Check
// marks, enabled items, the title, the help file and the About box shown
// are recorded. Editors are HeadlessEditor controls; their create and
// destroy events go to the Shell set with attach().
//
// HeadlessCommandBar: the command bar as the tests drive it: open makes the
// record-text editor and the command editor window (as the Command dialog
// does), press_go runs the command editor's text through the dialogue loop
// (startup::Core::go).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shell/frame.h"

namespace kq::shell {

class Shell;

class HeadlessEditor final : public EditorControl {
 public:
  std::string text_;
  std::int64_t caret_pos = 1;
  std::int64_t sel_from = 1, sel_to = 1;
  bool modified = false;
  std::vector<Op> ops;     // the control's commands run, in order
  std::string clipboard;   // set_clipboard
  std::optional<state::edit_font> next_font;  // font_dialog's answer

  std::string text() const override { return text_; }
  void replace_all(std::string_view t) override;
  std::int64_t caret() const override { return caret_pos; }
  void clear_modified() override { modified = false; }
  void run(Op op) override { ops.push_back(op); }
  std::optional<state::edit_font> font_dialog() override { return next_font; }
  void set_clipboard(std::string_view t) override { clipboard = t; }

  void caret_to_end() override { caret_pos = end(); }
  void set_caret(std::int64_t pos) override { caret_pos = clamp(pos); }
  void select(std::int64_t from, std::int64_t to) override;
  void delete_selection() override;
  void insert(std::string_view t) override;
  void append(std::string_view t) override { text_.append(t); }

 private:
  std::int64_t end() const { return static_cast<std::int64_t>(text_.size()) + 1; }
  std::int64_t clamp(std::int64_t p) const { return p < 1 ? 1 : (p > end() ? end() : p); }
};

class HeadlessFrame final : public Frame {
 public:
  HeadlessFrame(std::int32_t width = 1000, std::int32_t height = 700);
  void attach(Shell* shell) { shell_ = shell; }

  // Recorded.
  std::set<int> checked;
  std::set<int> disabled;
  std::string title = "WinKQ";
  std::vector<std::string> help_shown;
  int about_boxes = 0;
  bool destroyed = false;
  struct EditorWindow {
    EditorParams params;
    rct outer;
    std::unique_ptr<HeadlessEditor> control;
  };
  const std::map<std::uint32_t, EditorWindow>& editors() const { return editors_; }
  // The last editor window made (0 when none is open).
  winhandle last_editor() const;

  winhandle task_window() const override { return winhandle{1}; }
  void maximise() override { maximised_ = true; }
  void restore() override { maximised_ = false; }
  bool maximised(winhandle w) const override { return w.id == 1 && maximised_; }
  std::optional<rct> client_rect(winhandle w) const override;
  std::optional<rct> outer_rect(winhandle w) const override;
  void move(winhandle w, const rct& client) override;
  void set_title(const std::string& t) override { title = t; }
  void check(int id, bool on) override;
  void enable(int id, bool on) override;
  void destroy() override;
  void show_help(const std::string& path) override { help_shown.push_back(path); }
  void about() override { ++about_boxes; }
  FrameMetrics metrics() const override { return {}; }
  winhandle create_toolbar() override { return winhandle{2}; }
  winhandle create_help_line() override { return winhandle{3}; }
  winhandle create_message_window() override { return winhandle{4}; }
  winhandle message_window() const override { return winhandle{4}; }
  void relayout() override {}
  winhandle create_editor(const EditorParams& params) override;
  EditorControl* editor(winhandle w) override;
  void destroy_editor(winhandle w) override;
  // A dialog window of its own (the command bar's).
  winhandle new_window() { return winhandle{next_++}; }

 private:
  Shell* shell_ = nullptr;
  std::int32_t width_, height_;
  bool maximised_ = false;
  rct task_{};  // the task window's client in screen coordinates
  std::map<std::uint32_t, EditorWindow> editors_;
  std::uint32_t next_ = 5;
};

class HeadlessCommandBar final : public CommandBar {
 public:
  explicit HeadlessCommandBar(HeadlessFrame& frame) : frame_(frame) {}
  void attach(Shell* shell) { shell_ = shell; }
  winhandle open(winhandle parent) override;
  void press_go(winhandle dialog) override;
  int opened = 0;
  int pressed = 0;

 private:
  HeadlessFrame& frame_;
  Shell* shell_ = nullptr;
};

}  // namespace kq::shell
