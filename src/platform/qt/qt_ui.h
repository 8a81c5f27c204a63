#pragma once
// QtUi: the Ui of the desktop program, on Qt Widgets. Boxes are QMessageBox,
// QInputDialog and a list dialog; events are QApplication::processEvents;
// timers are QTimers; the clock is QElapsedTimer and the system clock; the
// wait cursor is the application's override cursor. Text is converted
// between Windows-1251 and Unicode here (cp1251.h).
//
// REQUIRES: a QApplication exists for the whole life of a QtUi, and every
// call comes from its thread.
//
// Windows: the program registers the widgets that the core refers to by
// handle (register_window); a handle whose widget has been destroyed is an
// unknown window. The task window is the parent of every box.
// Before a message window is set, message text is kept and shown when one
// is set. Text written to the message window shows at the next turn of the
// event loop (process_events, a box, the main loop) or when message_text()
// is read. The text kept or not yet shown, and the window's own, keep the
// bounds of the message window's history (message_history.h): its last
// kMessageWindowLines lines, at most kMessageWindowBytes characters.
//
// Object names of the list dialog, for tests: the dialog "kq_choose", its
// QListWidget "kq_choose_list".

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/shell_windows.h"
#include "platform/ui/message_history.h"
#include "platform/ui/ui.h"

#include <QPlainTextEdit>
class QKeyEvent;
class QTimer;
class QSocketNotifier;

namespace kq::ui {

class ShellWindows;

// Documents: the maker of the document windows that have a canvas (the
// graphics window's library gives one over the task window's document
// area). QtUi registers the window it makes between create and created.
class Documents {
 public:
  virtual ~Documents() = default;
  // A shown document window titled `title` whose client area covers
  // `client` (document-area coordinates); its events go to on_event with
  // `handle`, none sent yet. nullptr when none can be made.
  virtual QWidget* create(std::string_view title, const rct& client, winhandle handle,
                          WinEventFn on_event) = 0;
  // Sends the create event of a window made by create.
  virtual void created(QWidget* w) = 0;
  // The canvas of a window made by create; nullptr for any other widget.
  virtual Canvas* canvas(QWidget* w) = 0;
};

// The title of a box: the given one, or the program's name "WinKQ" for a
// box given none (a window manager would show the application's internal
// name).
QString box_title(std::string_view title);
// Makes `w` at least as wide as its caption needs under a window manager's
// title bar (the text in a bold title font, an icon and three buttons), so
// that the caption is not cut. Note, error and question boxes are fitted.
void fit_caption(QWidget& w);

class QtUi final : public Ui {
 public:
  QtUi();
  ~QtUi() override;

  // Registers the task window (the first window registered gets handle 1).
  winhandle set_task_window(QWidget* w);
  void set_message_window(QPlainTextEdit* w);
  QPlainTextEdit* message_window() const { return message_; }
  // Gives a widget a handle; the same widget keeps its handle.
  winhandle register_window(QWidget* w);
  // The widget of a handle; nullptr for an unknown or destroyed one.
  QWidget* window(winhandle w) const;
  // The windows of the application shell; nullptr until the shell sets them.
  // REQUIRES: `w` outlives its setting.
  void set_shell_windows(ShellWindows* w) { shell_windows_ = w; }
  ShellWindows* shell_windows() const { return shell_windows_; }
  // The maker of document windows; nullptr: create_document makes none.
  // REQUIRES: `d` outlives its setting.
  void set_documents(Documents* d) { documents_ = d; }

  void message_append(std::string_view text) override;
  void message_clear() override;
  std::string message_text() const override;
  bool message_at_line_start() const override;

  void note(std::string_view text, std::string_view title = "Note") override;
  void error(std::string_view text, std::string_view title = "Error") override;
  int ask(std::string_view title, std::string_view text,
          const std::vector<std::string>& buttons) override;
  std::optional<int> choose(std::string_view title, const std::vector<std::string>& items,
                            int preselected) override;
  std::optional<int> choose_with_text(std::string_view title, std::string_view text,
                                      const std::vector<std::string>& items,
                                      int preselected) override;
  std::optional<std::vector<int>> choose_many(std::string_view title,
                                              const std::vector<std::string>& items,
                                              const std::vector<int>& preselected) override;
  std::optional<std::string> input(std::string_view title, std::string_view prompt,
                                   std::string_view initial) override;

  // QFileDialog; paths cross in the file system's own encoding.
  std::string file_open(std::string_view title, std::string_view mask,
                        const std::vector<FileFilter>& filters, std::string_view start_dir) override;
  std::vector<std::string> file_open_many(std::string_view title, std::string_view mask,
                                          const std::vector<FileFilter>& filters,
                                          std::string_view start_dir) override;
  std::string file_save(std::string_view title, std::string_view mask,
                        const std::vector<FileFilter>& filters, std::string_view start_dir) override;

  void process_events() override;
  // At most once in kBreakPumpMs: the events of the registered Break
  // buttons (mouse and keys), and the Break key anywhere (Pause, also with
  // Ctrl), which calls request_break; other input is dropped, program timer
  // ticks and watched fds wait, and painting goes on.
  void process_break_events() override;
  static constexpr std::int64_t kBreakPumpMs = 40;
  // A Break button whose events process_break_events lets through.
  void add_break_button(QWidget* b);
  // The Break key: Pause, with or without modifiers (Ctrl+Pause is the
  // X key "Break").
  static bool is_break_key(const QKeyEvent& e);
  // Watched fds: one QSocketNotifier per direction.
  void watch_fd(int fd, unsigned events, FdHandler on_ready) override;
  void unwatch_fd(int fd) override;
  std::int32_t start_timer(std::int32_t interval_ms, TimerHandler on_tick) override;
  bool stop_timer(std::int32_t id) override;
  void beep() override;
  void tone(int frequency_hz, int duration_hundredths) override;
  void wait_ms(std::int64_t ms) override;

  std::int64_t monotonic_ms() const override { return clock_.elapsed(); }
  TimeOfDay local_time() const override;
  Date local_date() const override;
  bool set_utc_time(const TimeOfDay& t) override;
  bool set_utc_date(const Date& d) override;

  winhandle task_window() const override { return task_; }
  std::optional<rct> outer_rect(winhandle w) const override;
  std::optional<rct> client_rect(winhandle w) const override;
  bool move_window(winhandle w, const rct& client) override;
  int cursor(winhandle w) const override;
  void set_cursor(winhandle w, int code) override;
  void begin_wait_cursor(winhandle w) override;
  void end_wait_cursor(winhandle w) override;

  // Document windows through the Documents set (a canvas: the document's,
  // else the shell windows' canvas of an object editor); the state of a
  // window is maximised or minimised as Qt reports it.
  Canvas* canvas(winhandle w) override;
  std::vector<int> window_state(winhandle w) const override;
  rct outer_to_client(const rct& outer) const override;
  winhandle create_document(winhandle parent, std::string_view title, const rct& client,
                            WinEventFn on_event) override;
  winhandle parent_of(winhandle w) const override;
  void set_focus(winhandle w) override;
  bool destroy_window(winhandle w) override;
  void set_title(winhandle w, std::string_view title) override;
  // QImage's bitmap reader; the path crosses in the file system's encoding.
  Picture load_picture(const std::string& path) override;

 private:
  std::optional<std::vector<int>> list_dialog(std::string_view title,
                                              const std::vector<std::string>& items,
                                              const std::vector<int>& preselected, bool many,
                                              std::string_view text = {});
  QWidget* parent() const;

  void flush_messages() const;
  class BreakOnly;
  bool on_break_button(const QObject* o) const;
  bool is_program_timer(const QObject* o) const;
  bool is_watched_fd(const QObject* o) const;

  QPointer<QPlainTextEdit> message_;
  MessageHistory pending_message_{kMessageWindowLines, kMessageWindowBytes};
  // Appended, not yet in the window; what went from its front had pushed
  // everything the window holds out of its history.
  mutable MessageHistory unshown_{kMessageWindowLines, kMessageWindowBytes};
  mutable std::uint64_t unshown_dropped_ = 0;
  QTimer* flush_timer_ = nullptr;
  std::map<std::uint32_t, QPointer<QWidget>> windows_;
  std::uint32_t next_window_ = 1;
  winhandle task_;
  std::map<std::int32_t, QTimer*> timers_;
  struct FdWatch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
  };
  std::map<int, FdWatch> fds_;
  std::int32_t next_timer_ = 1;
  std::vector<QPointer<QWidget>> break_buttons_;
  std::int64_t last_break_pump_ = -kBreakPumpMs;
  bool in_break_pump_ = false;
  int overrides_ = 0;
  QElapsedTimer clock_;
  ShellWindows* shell_windows_ = nullptr;
  Documents* documents_ = nullptr;
  std::map<std::uint32_t, winhandle> parents_;  // of the document windows
};

}  // namespace kq::ui
