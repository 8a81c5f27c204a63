/*
 * Keeps the shell's windows as plain data, so that layout and editor text can be read back without
 * a display. Ids 1 to 4 are the task window, toolbar, help line and message window, their
 * rectangles computed on demand; editors live in a map under ids from 5 up. Creating or destroying
 * an editor calls the attached Shell directly, before the call returns, and the command bar reads
 * its command back through the same map.
 */
#include "shell/headless_frame.h"

#include "shell/shell.h"
#include "state/state.h"

namespace kq::shell {

namespace {
constexpr std::int32_t kToolbarHeight = 28;
constexpr std::int32_t kHelpHeight = 24;
// The outer rectangle whose conversion (convert(), metrics 0) gives `client`.
rct outer_of(const rct& client) {
  // Only the top moves: a client from 28 to 676 gets an outer rectangle from 27 to 676.
  return rct{client.left, client.top - 1, client.right, client.bottom};
}

}  // namespace

void HeadlessEditor::replace_all(std::string_view t) {
  text_.assign(t);
  caret_pos = end();
  sel_from = sel_to = caret_pos;
  modified = true;
}

// Clamping comes before the swap, so reversed or oversized bounds still give an ordered range: on
// "hello", select(9, 2) becomes 6 and 2, then 2 to 6. The caret stays where it was.
void HeadlessEditor::select(std::int64_t from, std::int64_t to) {
  sel_from = clamp(from);
  sel_to = clamp(to);
  if (sel_to < sel_from) std::swap(sel_from, sel_to);
}

void HeadlessEditor::delete_selection() {
  // sel_to is exclusive and positions count from 1, so 2 to 6 in "hello" erases four bytes at
  // offset 1 and leaves "h".
  text_.erase(static_cast<std::size_t>(sel_from - 1), static_cast<std::size_t>(sel_to - sel_from));
  caret_pos = sel_from;
  sel_to = sel_from;
  modified = true;
}

void HeadlessEditor::insert(std::string_view t) {
  text_.insert(static_cast<std::size_t>(caret_pos - 1), t);
  caret_pos += static_cast<std::int64_t>(t.size());
  modified = true;
}

HeadlessFrame::HeadlessFrame(std::int32_t width, std::int32_t height)
    : width_(width), height_(height), task_{0, 0, width, height} {}

winhandle HeadlessFrame::last_editor() const {
  // Ids only grow, so the greatest key is the newest open editor.
  return editors_.empty() ? winhandle{0} : winhandle{editors_.rbegin()->first};
}

std::optional<rct> HeadlessFrame::client_rect(winhandle w) const {
  if (w.id == 1) {
    if (maximised_) return rct{0, 0, width_, height_};
    return rct{0, 0, task_.right - task_.left, task_.bottom - task_.top};
  }
  auto it = editors_.find(w.id);
  if (it == editors_.end()) return std::nullopt;
  const rct& c = it->second.params.client;
  return rct{0, 0, c.right - c.left, c.bottom - c.top};
}

std::optional<rct> HeadlessFrame::outer_rect(winhandle w) const {
  const rct c = *client_rect(winhandle{1});
  switch (w.id) {
    case 1:
      return maximised_ ? rct{0, 0, width_, height_} : task_;
    case 2:
      return rct{0, 0, c.right, kToolbarHeight};
    case 3:
      return rct{0, c.bottom - kHelpHeight, c.right, c.bottom};
    case 4:
      return rct{0, kToolbarHeight, c.right, c.bottom - kHelpHeight};
    default:
      break;
  }
  auto it = editors_.find(w.id);
  if (it == editors_.end()) return std::nullopt;
  return it->second.outer;
}

void HeadlessFrame::move(winhandle w, const rct& client) {
  if (w.id == 1) {
    task_ = client;
    return;
  }
  auto it = editors_.find(w.id);
  if (it == editors_.end()) return;
  it->second.outer = outer_of(client);
  it->second.params.client = client;
}

void HeadlessFrame::check(int id, bool on) {
  if (on)
    checked.insert(id);
  else
    checked.erase(id);
}

void HeadlessFrame::enable(int id, bool on) {
  if (on)
    disabled.erase(id);
  else
    disabled.insert(id);
}

void HeadlessFrame::destroy() {
  if (destroyed) return;
  while (!editors_.empty()) destroy_editor(last_editor());
  if (shell_) shell_->task_win_eh(TaskEvent{TaskEvent::destroy});
  destroyed = true;
}

winhandle HeadlessFrame::create_editor(const EditorParams& params) {
  const winhandle w{next_++};
  EditorWindow& win = editors_[w.id];
  win.params = params;
  win.outer = outer_of(params.client);
  win.control = std::make_unique<HeadlessEditor>();
  // replace_all leaves the caret at the end and the text marked modified; both are reset before
  // the create event runs.
  win.control->replace_all(params.text);
  win.control->caret_pos = 1;
  win.control->modified = false;
  if (shell_) shell_->win_editor_eh(w, EditorEvent{EditorEvent::create});
  return w;
}

EditorControl* HeadlessFrame::editor(winhandle w) {
  auto it = editors_.find(w.id);
  return it == editors_.end() ? nullptr : it->second.control.get();
}

void HeadlessFrame::destroy_editor(winhandle w) {
  if (!editors_.count(w.id)) return;
  // The entry is erased after the event, so the handler can still reach the control through
  // editor(w).
  if (shell_) shell_->win_editor_eh(w, EditorEvent{EditorEvent::destroy});
  editors_.erase(w.id);
}

winhandle HeadlessCommandBar::open(winhandle parent) {
  ++opened;
  shell_->win_editor_Create(parent, "");
  shell_->win_command_Create(parent);
  return frame_.new_window();
}

void HeadlessCommandBar::press_go(winhandle) {
  ++pressed;
  auto comm = shell_->ctx().state.main.first<state::comm_flag>();
  if (!comm) return;
  EditorControl* ed = frame_.editor(comm->win);
  if (!ed) return;
  shell_->core().go(ed->text());
}

}  // namespace kq::shell
