/*
 * Plays the user's part from queued answers on a virtual clock, with no display. A box call
 * records a Box, then takes the front of its answer queue, or a default when that is empty. Time
 * is one counter, now_: process_events polls watched descriptors, runs queued work, then ticks
 * timers, and the wall clock is an offset added to the counter. Windows are map entries found by
 * id, and send() passes events to a window's handler. Handlers may call back into the object, so
 * queued work and timers are updated before their handler runs.
 */
#include "platform/ui/headless_ui.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kq::ui {

namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// Rounds down where C++ division rounds toward zero, so moments before 1970 fall on the right day:
// -1 ms divided by a day gives 0, corrected to -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// sys_days counts days from 1970-01-01, so 2000-01-01 is day 10957 and gives 946684800000.
std::int64_t day_ms(const std::chrono::year_month_day& ymd) {
  return std::chrono::sys_days(ymd).time_since_epoch().count() * kDayMs;
}

bool valid_time(const TimeOfDay& t) {
  return t.hours >= 0 && t.hours < 24 && t.minutes >= 0 && t.minutes < 60 && t.seconds >= 0 &&
         t.seconds < 60 && t.milliseconds >= 0 && t.milliseconds < 1000;
}

// 60LL carries the sum in 64 bits. 01:02:03.004 gives 3723004.
std::int64_t time_ms(const TimeOfDay& t) {
  return ((t.hours * 60LL + t.minutes) * 60 + t.seconds) * 1000 + t.milliseconds;
}

// Builds the date without checking it; set_utc_date asks ok() of the result.
std::chrono::year_month_day to_ymd(const Date& d) {
  return std::chrono::year_month_day{std::chrono::year{d.year},
                                     std::chrono::month{static_cast<unsigned>(d.month)},
                                     std::chrono::day{static_cast<unsigned>(d.day)}};
}

}  // namespace

// now_ is still 0 here, so wall_at_zero_ becomes midnight of that day itself.
HeadlessUi::HeadlessUi() { set_clock(Date{2000, 1, 1}, TimeOfDay{}); }

// A script that was used up gives 0, so a test can check that each expected box came up.
std::size_t HeadlessUi::pending_answers() const {
  return asks_.size() + chooses_.size() + choose_manys_.size() + inputs_.size() + files_.size();
}

// The common path of the three file dialogs. The box is recorded before the queue is looked at, so
// a cancelled dialog shows up in boxes() too.
std::vector<std::string> HeadlessUi::file_box(BoxKind kind, std::string_view title,
                                              std::string_view mask,
                                              const std::vector<FileFilter>& filters,
                                              std::string_view start_dir) {
  std::vector<std::string> items;
  for (const FileFilter& f : filters) items.push_back(f.label + "|" + f.mask);
  boxes_.push_back({kind, std::string(title), std::string(mask), std::move(items), {},
                    std::string(start_dir)});
  if (files_.empty()) return {};
  std::vector<std::string> answer = std::move(files_.front());
  files_.pop_front();
  // answer_file("") queues a list with one empty path. Turning it into an empty list makes a
  // scripted cancel look the same as an empty queue to the callers.
  if (answer.size() == 1 && answer[0].empty()) answer.clear();
  return answer;
}

std::vector<HeadlessUi::Box> HeadlessUi::file_dialogs() const {
  std::vector<Box> out;
  for (const Box& b : boxes_)
    if (b.kind == BoxKind::file_open || b.kind == BoxKind::file_open_many ||
        b.kind == BoxKind::file_save)
      out.push_back(b);
  return out;
}

std::string HeadlessUi::file_open(std::string_view title, std::string_view mask,
                                  const std::vector<FileFilter>& filters,
                                  std::string_view start_dir) {
  // The whole queued entry is taken, so if it holds several paths the first is returned and the
  // others are dropped.
  auto paths = file_box(BoxKind::file_open, title, mask, filters, start_dir);
  return paths.empty() ? std::string() : paths.front();
}

std::vector<std::string> HeadlessUi::file_open_many(std::string_view title, std::string_view mask,
                                                    const std::vector<FileFilter>& filters,
                                                    std::string_view start_dir) {
  return file_box(BoxKind::file_open_many, title, mask, filters, start_dir);
}

std::string HeadlessUi::file_save(std::string_view title, std::string_view mask,
                                  const std::vector<FileFilter>& filters,
                                  std::string_view start_dir) {
  auto paths = file_box(BoxKind::file_save, title, mask, filters, start_dir);
  return paths.empty() ? std::string() : paths.front();
}

void HeadlessUi::note(std::string_view text, std::string_view title) {
  // The default title also replaces an empty one passed explicitly.
  boxes_.push_back({BoxKind::note, std::string(title.empty() ? "Note" : title), std::string(text),
                    {}, {}, {}});
}

void HeadlessUi::error(std::string_view text, std::string_view title) {
  boxes_.push_back({BoxKind::error, std::string(title.empty() ? "Error" : title),
                    std::string(text), {}, {}, {}});
}

int HeadlessUi::ask(std::string_view title, std::string_view text,
                    const std::vector<std::string>& buttons) {
  // Checked before recording, so a refused call leaves no box and takes no answer.
  if (buttons.empty() || buttons.size() > 3) {
    throw std::logic_error("HeadlessUi::ask: 1 to 3 buttons");
  }
  boxes_.push_back({BoxKind::ask, std::string(title), std::string(text), buttons, {}, {}});
  const int last = static_cast<int>(buttons.size()) - 1;
  if (asks_.empty()) return last;
  const int answer = asks_.front();
  // Taken off before the range check: an answer that makes this throw is used up, and the box
  // stays recorded.
  asks_.pop_front();
  if (answer < 0 || answer > last) {
    throw std::logic_error("HeadlessUi::ask: queued answer out of range");
  }
  return answer;
}

std::optional<int> HeadlessUi::choose(std::string_view title,
                                      const std::vector<std::string>& items, int preselected) {
  boxes_.push_back({BoxKind::choose, std::string(title), {}, items, {preselected}, {}});
  // An empty queue and a queued nullopt both mean closed without a choice. Queuing nullopt lets a
  // script cancel this box and still answer a later one.
  if (chooses_.empty()) return std::nullopt;
  std::optional<int> answer = chooses_.front();
  chooses_.pop_front();
  if (answer && (*answer < 0 || *answer >= static_cast<int>(items.size()))) {
    throw std::logic_error("HeadlessUi::choose: queued answer out of range");
  }
  return answer;
}

std::optional<int> HeadlessUi::choose_with_text(std::string_view title, std::string_view text,
                                                const std::vector<std::string>& items,
                                                int preselected) {
  auto answer = choose(title, items, preselected);
  // choose() has just pushed its box at the back, so the text goes to that one.
  boxes_.back().text = std::string(text);
  return answer;
}

std::optional<std::vector<int>> HeadlessUi::choose_many(std::string_view title,
                                                        const std::vector<std::string>& items,
                                                        const std::vector<int>& preselected) {
  boxes_.push_back({BoxKind::choose_many, std::string(title), {}, items, preselected, {}});
  if (choose_manys_.empty()) return std::nullopt;
  std::optional<std::vector<int>> answer = std::move(choose_manys_.front());
  choose_manys_.pop_front();
  if (answer) {
    // An empty list passes and stays distinct from nullopt: confirmed with nothing selected, as
    // against closed. Order and duplicates are kept as queued.
    for (int i : *answer) {
      if (i < 0 || i >= static_cast<int>(items.size())) {
        throw std::logic_error("HeadlessUi::choose_many: queued answer out of range");
      }
    }
  }
  return answer;
}

std::optional<std::string> HeadlessUi::input(std::string_view title, std::string_view prompt,
                                             std::string_view initial) {
  boxes_.push_back(
      {BoxKind::input, std::string(title), std::string(prompt), {}, {}, std::string(initial)});
  // Without an answer the result is nullopt, not the initial text; a script that accepts the
  // initial text must queue it.
  if (inputs_.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(inputs_.front());
  inputs_.pop_front();
  return answer;
}

void HeadlessUi::output_stored() {
  // What went from the front unechoed (cleared, past the bounds) is not
  // shown any more.
  const std::uint64_t end = message_.dropped() + message_.size();
  // echoed_ does not move while there is no stream, so the first call after echo_to() also writes
  // earlier text that is still held.
  if (!echo_ || echoed_ >= end) return;
  // Positions count all bytes ever written, so they survive drops at the front. With 80 echoed,
  // 100 dropped and 50 held, end is 150 and from is 100: the 50 held bytes are written and bytes
  // 80 to 99 are skipped.
  const std::uint64_t from = std::max(echoed_, message_.dropped());
  const std::string_view text = message_.text().substr(static_cast<std::size_t>(from - message_.dropped()));
  echo_->write(text.data(), static_cast<std::streamsize>(text.size()));
  echo_->flush();
  echoed_ = end;
}

namespace {

// Runs the work queued before the call: work that queues again runs at the
// next pump, so a loop that pumps always gets to test its condition.
void run_queued(std::deque<std::function<void()>>& q) {
  // The count is fixed at the start, but work may itself pump and drain the queue. With A and B
  // queued, if A pumps, B runs inside A, and the empty check then ends the outer loop.
  for (std::size_t n = q.size(); n > 0 && !q.empty(); --n) {
    // Moved out and popped before the call, so a nested pump cannot run the same work twice.
    std::function<void()> work = std::move(q.front());
    q.pop_front();
    work();
  }
}

}  // namespace

void HeadlessUi::process_break_events() {
  ++break_pumps_;
  run_queued(posted_break_);
}

void HeadlessUi::process_events() {
  ++pumps_;
  // A timeout of 0 looks at the descriptors without waiting.
  poll_fds(0);
  run_queued(posted_break_);
  // Only the work posted before this pump: work that posts again runs at the
  // next pump, so a loop that pumps always gets to test its condition.
  for (std::size_t n = posted_.size(); n > 0 && !posted_.empty(); --n) {
    std::function<void()> work = std::move(posted_.front());
    posted_.pop_front();
    work();
  }
  // now_ is read after the queued work, which may have advanced the clock. With a step of 0 or
  // less the limit is now_ itself and the clock stands still.
  run_timers_until(now_ + (pump_step_ > 0 ? pump_step_ : 0));
}

void HeadlessUi::watch_fd(int fd, unsigned events, FdHandler on_ready) {
  // Replaces an earlier watch of the same descriptor. The new generation lets a poll_fds() in
  // progress tell the two apart, though the number is the same.
  fds_[fd] = FdWatch{events, ++fd_generation_, std::move(on_ready)};
}

void HeadlessUi::unwatch_fd(int fd) { fds_.erase(fd); }

bool HeadlessUi::wait_fds(std::int64_t ms) {
  // poll() takes a negative timeout as endless, so the wait is held at 0 or more, and the upper
  // limit keeps it within an int. The pump after it runs even when nothing was ready, and does not
  // change the result.
  const bool any = poll_fds(static_cast<int>(std::clamp<std::int64_t>(ms, 0, 1 << 30)));
  process_events();
  return any;
}

bool HeadlessUi::poll_fds(int timeout_ms) {
  // With nothing watched this returns at once, whatever the timeout.
  if (fds_.empty()) return false;
  // A snapshot, since handlers may change fds_ during the loop below; gens[i] belongs to p[i].
  std::vector<pollfd> p;
  std::vector<std::uint64_t> gens;
  for (const auto& [fd, w] : fds_) {
    short ev = 0;
    if (w.events & kFdRead) ev |= POLLIN;
    if (w.events & kFdWrite) ev |= POLLOUT;
    p.push_back(pollfd{fd, ev, 0});
    gens.push_back(w.generation);
  }
  // A timeout and a failed or interrupted poll both count as nothing ready.
  if (::poll(p.data(), p.size(), timeout_ms) <= 0) return false;
  bool any = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i].revents == 0) continue;
    // A handler may have unwatched or replaced this watch meanwhile.
    auto it = fds_.find(p[i].fd);
    if (it == fds_.end() || it->second.generation != gens[i]) continue;
    unsigned ready = 0;
    // Errors and hang-ups are reported as readable, so that the handler learns of them when it
    // reads.
    if (p[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) ready |= kFdRead;
    if (p[i].revents & POLLOUT) ready |= kFdWrite;
    // kFdRead stays in the mask even for a watch that asked for writing alone; otherwise a hang-up
    // on it would be dropped here.
    ready &= it->second.events | kFdRead;
    if (ready == 0) continue;
    any = true;
    // A copy, because the handler may unwatch its own descriptor and so destroy the stored
    // function while it runs.
    FdHandler h = it->second.on_ready;
    h(p[i].fd, ready);
  }
  return any;
}

void HeadlessUi::advance(std::int64_t ms) {
  if (ms > 0) run_timers_until(now_ + ms);
}

// Searches afresh for each tick, since a handler may start or stop timers. From 0 to 35 a timer of
// 10 ticks at 10, 20 and 30, and the clock ends at 35 with the next tick due at 40.
void HeadlessUi::run_timers_until(std::int64_t until) {
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      // The map runs in id order and the comparison is strict, so the lowest id wins a tie.
      if (it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due)) {
        next = it;
      }
    }
    if (next == timers_.end()) break;
    const std::int32_t id = next->first;
    // The handler sees the clock at its own due time. A nested pump may have moved the clock
    // further already, and it must not go back.
    if (next->second.due > now_) now_ = next->second.due;
    // Moved on before the call, so a nested pump does not repeat this tick. Adding to due rather
    // than to now_ keeps the ticks evenly spaced.
    next->second.due += next->second.interval;
    // The handler may stop its own timer: call a copy.
    TimerHandler on_tick = next->second.on_tick;
    on_tick(id);
  }
  if (until > now_) now_ = until;
}

std::int32_t HeadlessUi::start_timer(std::int32_t interval_ms, TimerHandler on_tick) {
  const std::int32_t id = next_timer_++;
  // At least 1: with an interval of 0 the timer would stay due and run_timers_until() would not
  // end.
  const std::int64_t interval = interval_ms > 0 ? interval_ms : 1;
  timers_[id] = Timer{interval, now_ + interval, std::move(on_tick)};
  return id;
}

bool HeadlessUi::stop_timer(std::int32_t id) { return timers_.erase(id) > 0; }

void HeadlessUi::tone(int frequency_hz, int duration_hundredths) {
  sounds_.push_back({frequency_hz, duration_hundredths});
}

void HeadlessUi::wait_ms(std::int64_t ms) {
  if (on_wait_) on_wait_(ms);
  // Taken after the on_wait_ hook, which may move the clock, and before the pump, so that a pump
  // step counts as part of the wait. With a step of 10, a wait of 100 ends at 100, not 110.
  const std::int64_t deadline = now_ + ms;
  process_events();
  if (deadline > now_) run_timers_until(deadline);
}

void HeadlessUi::set_clock(const Date& d, const TimeOfDay& t) {
  // Subtracting now_ makes offset plus counter equal the requested moment. Timers run on now_, so
  // setting the clock does not disturb them.
  wall_at_zero_ = day_ms(to_ymd(d)) + time_ms(t) - now_;
}

TimeOfDay HeadlessUi::local_time() const {
  const std::int64_t wall = wall_at_zero_ + now_;
  // The floored day leaves 0 to 86399999 even before 1970: a wall time of -1 gives 23:59:59.999.
  std::int64_t ms = wall - floor_div(wall, kDayMs) * kDayMs;
  TimeOfDay t;
  t.milliseconds = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.seconds = static_cast<int>(ms % 60);
  ms /= 60;
  t.minutes = static_cast<int>(ms % 60);
  t.hours = static_cast<int>(ms / 60);
  return t;
}

Date HeadlessUi::local_date() const {
  // Uses the same floored division as local_time(), so date and time change together at midnight.
  const std::int64_t days = floor_div(wall_at_zero_ + now_, kDayMs);
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

bool HeadlessUi::set_utc_time(const TimeOfDay& t) {
  if (!valid_time(t)) return false;
  // Keeps the current date; set_utc_date() likewise keeps the time of day.
  set_clock(local_date(), t);
  return true;
}

bool HeadlessUi::set_utc_date(const Date& d) {
  // Refuses days that do not exist, such as 30 February, and leaves the clock as it was.
  if (!to_ymd(d).ok()) return false;
  set_clock(d, local_time());
  return true;
}

winhandle HeadlessUi::add_window(const rct& outer, const rct& client) {
  const std::uint32_t id = next_window_++;
  Window w;
  w.outer = outer;
  w.client = client;
  windows_[id] = std::move(w);
  return winhandle{id};
}

winhandle HeadlessUi::task_window() const {
  // Ids go up and the map is sorted by them, so this is the oldest window still open; when it
  // closes, the next oldest takes its place.
  return windows_.empty() ? winhandle{} : winhandle{windows_.begin()->first};
}

std::optional<rct> HeadlessUi::outer_rect(winhandle w) const {
  auto it = windows_.find(w.id);
  if (it == windows_.end()) return std::nullopt;
  return it->second.outer;
}

std::optional<rct> HeadlessUi::client_rect(winhandle w) const {
  auto it = windows_.find(w.id);
  if (it == windows_.end()) return std::nullopt;
  const rct& c = it->second.client;
  // Moved to the origin, so it tells the size and not the place: {10, 20, 110, 70} gives {0, 0,
  // 100, 50}.
  return rct{0, 0, c.right - c.left, c.bottom - c.top};
}

bool HeadlessUi::move_window(winhandle w, const rct& client) {
  auto it = windows_.find(w.id);
  if (it == windows_.end()) return false;
  Window& win = it->second;
  // Each outer edge moves as far as its client edge, which must still hold the old value here.
  // Client {4, 23, 104, 123} in outer {0, 0, 108, 127}, moved to {14, 33, 214, 133}, gives outer
  // {10, 10, 218, 137}. No event is sent; resize() does that.
  win.outer = rct{win.outer.left + client.left - win.client.left,
                  win.outer.top + client.top - win.client.top,
                  win.outer.right + client.right - win.client.right,
                  win.outer.bottom + client.bottom - win.client.bottom};
  win.client = client;
  return true;
}

int HeadlessUi::cursor(winhandle w) const {
  auto it = windows_.find(w.id);
  return it == windows_.end() ? kArrowCursor : it->second.cursor;
}

void HeadlessUi::set_cursor(winhandle w, int code) {
  auto it = windows_.find(w.id);
  if (it != windows_.end()) it->second.cursor = code;
}

}  // namespace kq::ui

namespace kq::ui {

namespace {
constexpr int kFrame = 4;
// The whole distance at the top; kFrame is not added to it.
constexpr int kTitle = 23;
}  // namespace

std::vector<int> HeadlessUi::window_state(winhandle w) const {
  auto it = windows_.find(w.id);
  return it == windows_.end() ? std::vector<int>{} : it->second.state;
}

void HeadlessUi::set_window_state(winhandle w, std::vector<int> state) {
  auto it = windows_.find(w.id);
  if (it != windows_.end()) it->second.state = std::move(state);
}

// The inverse of the frame that create_document() puts around a client area.
rct HeadlessUi::outer_to_client(const rct& o) const {
  return rct{o.left + kFrame, o.top + kTitle, o.right - kFrame, o.bottom - kFrame};
}

winhandle HeadlessUi::create_document(winhandle parent, std::string_view title, const rct& client,
                                      WinEventFn on_event) {
  const rct outer{client.left - kFrame, client.top - kTitle, client.right + kFrame,
                  client.bottom + kFrame};
  const winhandle w = add_window(outer, client);
  Window& win = windows_[w.id];
  win.parent = parent;
  win.title = std::string(title);
  win.on_event = std::move(on_event);
  // Sent once parent, title and handler are in place, so the handler can already ask about the
  // window.
  send(w, WinEvent::create);
  return w;
}

winhandle HeadlessUi::parent_of(winhandle w) const {
  auto it = windows_.find(w.id);
  return it == windows_.end() ? winhandle{} : it->second.parent;
}

// False for an unknown window or one without a handler, otherwise what the handler returns.
bool HeadlessUi::send(winhandle w, WinEvent::Kind k, int menu_id) {
  auto it = windows_.find(w.id);
  if (it == windows_.end() || !it->second.on_event) return false;
  // A copy: the handler may close the window.
  WinEventFn f = it->second.on_event;
  return f(w, WinEvent{k, menu_id});
}

void HeadlessUi::send_menu(winhandle to, int menu_id) {
  // Recorded even if the target does not exist or has no handler.
  menus_.push_back({to, menu_id});
  send(to, WinEvent::menu, menu_id);
}

bool HeadlessUi::resize(winhandle w, const rct& client) {
  if (!move_window(w, client)) return false;
  send(w, WinEvent::size);
  return true;
}

bool HeadlessUi::close(winhandle w) {
  if (!windows_.count(w.id)) return false;
  // The window is still in the map during the event, so its handler can query it. It is then
  // erased by id, since the handler may have changed the map.
  send(w, WinEvent::destroy);
  windows_.erase(w.id);
  if (focus_ == w) focus_ = winhandle{};
  return true;
}

std::string HeadlessUi::title(winhandle w) const {
  auto it = windows_.find(w.id);
  return it == windows_.end() ? std::string() : it->second.title;
}

void HeadlessUi::set_title(winhandle w, std::string_view title) {
  auto it = windows_.find(w.id);
  if (it != windows_.end()) it->second.title = std::string(title);
}

Picture HeadlessUi::load_picture(const std::string& path) {
  if (!load_picture_) return Ui::load_picture(path);
  return load_picture_(path);
}

bool HeadlessUi::repaint(winhandle w) { return send(w, WinEvent::update); }

// The pointer is not owned, and the recording canvas is kept beside it for recording() to read.
void HeadlessUi::attach_canvas(winhandle w, Canvas* c) {
  auto it = windows_.find(w.id);
  if (it != windows_.end()) it->second.attached = c;
}

Canvas* HeadlessUi::canvas(winhandle w) {
  auto it = windows_.find(w.id);
  if (it == windows_.end()) return nullptr;
  if (it->second.attached) return it->second.attached;
  return it->second.canvas.get();
}

// Ignores an attached canvas. The window owns the result, so the pointer is not valid after
// close().
RecordingCanvas* HeadlessUi::recording(winhandle w) {
  auto it = windows_.find(w.id);
  return it == windows_.end() ? nullptr : it->second.canvas.get();
}

}  // namespace kq::ui
