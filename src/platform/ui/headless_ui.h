#pragma once
// HeadlessUi: a scripted Ui for tests and tools. Nothing is shown; everything
// is recorded.
//
// - The message window is a string (message_text()) that keeps its last
//   kMessageLines lines and at most kMessageBytes bytes, as a window keeps
//   a bounded history (message_history.h); message_dropped() counts the
//   bytes gone from its front. With echo_to, what output_stored() finds
//   new in it is also written to a stream at once.
// - Every box shown is recorded in order (boxes()), with its title, text and
//   buttons or items.
// - Answers are queued per kind of box and taken in order. A box with no
//   queued answer takes the default: ask closes the box (the last button:
//   No, Cancel), choose and choose_many close it without a choice (nullopt),
//   input is cancelled (nullopt), a file dialog is cancelled (""). Note and
//   error boxes need no answer. A file dialog is recorded with its title,
//   its mask as text, its filters as items ("label|mask") and its start
//   folder as initial.
// - The clock is virtual: it stands still until advance() moves it, or
//   process_events() moves it by the pump step (0 by default), or wait_ms()
//   jumps it to the wait's end. Timers tick when the clock passes their time,
//   in time order (ties by id); advancing over several periods ticks once per
//   period. The wall clock starts at 2000-01-01 00:00:00.000, universal time
//   = local time.
// - post() queues work that the next process_events() runs before timers:
//   this is how a test presses a button while a wait loop pumps.
//   post_break() queues a press of Break: the next process_events() or
//   process_break_events() runs it; process_break_events() runs nothing
//   else (no posted work, no timers, no watched fds).
// - beep() and tone() are recorded (sounds()); beep is 1000 Hz, 50 hundredths.
// - Windows exist only when added with add_window(outer, client), both in
//   the parent's coordinates; the first one added is the task window. A move
//   keeps the frame's thickness.
// - Every window has a RecordingCanvas (canvas.h). A document window gets
//   a frame of 4 pixels, 23 above (outer_to_client takes it off); resize()
//   and close() send its size and destroy events, menus sent are recorded.
//   destroy_window is close(); title() gives what set_title set.
// - Pictures come from the loader set with on_load_picture (called with the
//   path as given, in the current folder of the call); without one every
//   load raises RunError{7002}, as for a missing file.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/message_history.h"
#include "platform/ui/ui.h"

namespace kq::ui {

class HeadlessUi final : public Ui {
 public:
  enum class BoxKind { note, error, ask, choose, choose_many, input, file_open, file_open_many, file_save };

  struct Box {
    BoxKind kind = BoxKind::note;
    std::string title;
    std::string text;                // note/error/ask/choose text, input prompt
    std::vector<std::string> items;  // ask buttons, choose items
    std::vector<int> preselected;    // choose, choose_many
    std::string initial;             // input
  };

  struct Sound {
    int frequency_hz = 0;
    int duration_hundredths = 0;
    friend bool operator==(const Sound&, const Sound&) = default;
  };

  // The message window's bounds: far above what a test or a tool's run
  // writes, a bound on what a peer or a long run can make it hold.
  static constexpr std::size_t kMessageLines = 100000;
  static constexpr std::size_t kMessageBytes = std::size_t{4} << 20;

  HeadlessUi();

  // ---- Script.
  void answer_ask(int button) { asks_.push_back(button); }
  void answer_choose(std::optional<int> item) { chooses_.push_back(item); }
  void answer_choose_many(std::optional<std::vector<int>> items) {
    choose_manys_.push_back(std::move(items));
  }
  void answer_input(std::optional<std::string> line) { inputs_.push_back(std::move(line)); }
  // The next file dialog's answer: a path ("" cancels); file_open_many
  // takes the paths of one answer_files.
  void answer_file(std::string path) { files_.push_back({std::move(path)}); }
  void answer_files(std::vector<std::string> paths) { files_.push_back(std::move(paths)); }
  // Answers queued but not taken yet, of every kind.
  std::size_t pending_answers() const;

  const std::vector<Box>& boxes() const { return boxes_; }
  // The file dialogs among them (their mask in `text`, start folder in
  // `initial`).
  std::vector<Box> file_dialogs() const;
  const std::vector<Sound>& sounds() const { return sounds_; }
  // How many times events were pumped (process_events, and wait_ms once).
  std::int64_t pumps() const { return pumps_; }

  void post(std::function<void()> work) { posted_.push_back(std::move(work)); }
  void post_break(std::function<void()> work) { posted_break_.push_back(std::move(work)); }
  // How many times process_break_events ran.
  std::int64_t break_pumps() const { return break_pumps_; }
  // Moves the clock ms forward (ms <= 0: no move), ticking due timers.
  void advance(std::int64_t ms);
  void set_pump_step(std::int64_t ms) { pump_step_ = ms; }
  // Called with the length of every wait_ms, before it pumps.
  void on_wait(std::function<void(std::int64_t ms)> f) { on_wait_ = std::move(f); }
  // Sets the wall clock (local = universal); the monotonic clock stays.
  void set_clock(const Date& d, const TimeOfDay& t);
  std::size_t running_timers() const { return timers_.size(); }

  winhandle add_window(const rct& outer, const rct& client);
  // Document windows, driven as a user would.
  void set_window_state(winhandle w, std::vector<int> state);
  bool resize(winhandle w, const rct& client);  // moves, then the size event
  bool close(winhandle w);                      // the destroy event, then gone
  bool repaint(winhandle w);                    // the update event
  RecordingCanvas* recording(winhandle w);
  // Paints a window's drawing onto `c` instead of its recording canvas
  // (nullptr: back to recording). REQUIRES: c outlives the attachment.
  void attach_canvas(winhandle w, Canvas* c);
  winhandle focused() const { return focus_; }
  // The title of a window ("" for an unknown one).
  std::string title(winhandle w) const;
  void on_load_picture(std::function<Picture(const std::string& path)> f) {
    load_picture_ = std::move(f);
  }
  struct SentMenu {
    winhandle to;
    int id = 0;
  };
  const std::vector<SentMenu>& menus_sent() const { return menus_; }

  // From now on output_stored() writes the message text added since the
  // last one to `out` and flushes it (nullptr: no echo).
  void echo_to(std::ostream* out) { echo_ = out; }

  // ---- Ui.
  void message_append(std::string_view text) override { message_.append(text); }
  void message_clear() override { message_.clear(); }
  std::string message_text() const override { return std::string(message_.text()); }
  bool message_at_line_start() const override { return message_.at_line_start(); }
  // The bytes gone from the front of message_text() (by its bounds or a
  // clear): its byte i is byte message_dropped() + i of all written to it.
  std::uint64_t message_dropped() const { return message_.dropped(); }
  void output_stored() override;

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

  std::string file_open(std::string_view title, std::string_view mask,
                        const std::vector<FileFilter>& filters, std::string_view start_dir) override;
  std::vector<std::string> file_open_many(std::string_view title, std::string_view mask,
                                          const std::vector<FileFilter>& filters,
                                          std::string_view start_dir) override;
  std::string file_save(std::string_view title, std::string_view mask,
                        const std::vector<FileFilter>& filters, std::string_view start_dir) override;

  void process_events() override;
  void process_break_events() override;
  // ---- Watched file descriptors: process_events() polls them without
  // waiting; wait_fds(ms) waits up to ms (real time) for one to be ready and
  // handles what is. False when nothing was ready.
  void watch_fd(int fd, unsigned events, FdHandler on_ready) override;
  void unwatch_fd(int fd) override;
  bool wait_fds(std::int64_t ms);
  std::size_t watched_fds() const { return fds_.size(); }
  std::int32_t start_timer(std::int32_t interval_ms, TimerHandler on_tick) override;
  bool stop_timer(std::int32_t id) override;
  void beep() override { sounds_.push_back({1000, 50}); }
  void tone(int frequency_hz, int duration_hundredths) override;
  void wait_ms(std::int64_t ms) override;

  std::int64_t monotonic_ms() const override { return now_; }
  TimeOfDay local_time() const override;
  Date local_date() const override;
  bool set_utc_time(const TimeOfDay& t) override;
  bool set_utc_date(const Date& d) override;

  winhandle task_window() const override;
  std::optional<rct> outer_rect(winhandle w) const override;
  std::optional<rct> client_rect(winhandle w) const override;
  bool move_window(winhandle w, const rct& client) override;
  int cursor(winhandle w) const override;
  void set_cursor(winhandle w, int code) override;

  Canvas* canvas(winhandle w) override;
  std::vector<int> window_state(winhandle w) const override;
  rct outer_to_client(const rct& outer) const override;
  winhandle create_document(winhandle parent, std::string_view title, const rct& client,
                            WinEventFn on_event) override;
  winhandle parent_of(winhandle w) const override;
  bool destroy_window(winhandle w) override { return close(w); }
  void set_title(winhandle w, std::string_view title) override;
  Picture load_picture(const std::string& path) override;
  void set_focus(winhandle w) override { focus_ = w; }
  void send_menu(winhandle to, int menu_id) override;

 private:
  struct Timer {
    std::int64_t interval = 1;
    std::int64_t due = 0;
    TimerHandler on_tick;
  };
  struct Window {
    rct outer;
    rct client;
    int cursor = kArrowCursor;
    std::shared_ptr<RecordingCanvas> canvas = std::make_shared<RecordingCanvas>();
    Canvas* attached = nullptr;
    std::vector<int> state;
    winhandle parent;
    std::string title;
    WinEventFn on_event;
  };
  bool send(winhandle w, WinEvent::Kind k, int menu_id = 0);

  struct FdWatch {
    unsigned events = 0;
    std::uint64_t generation = 0;
    FdHandler on_ready;
  };
  bool poll_fds(int timeout_ms);
  std::map<int, FdWatch> fds_;
  std::uint64_t fd_generation_ = 0;

  // Ticks every timer due at or before `until`, then sets the clock there.
  void run_timers_until(std::int64_t until);

  MessageHistory message_{kMessageLines, kMessageBytes};
  std::ostream* echo_ = nullptr;
  std::uint64_t echoed_ = 0;  // of all written to message_, the bytes echoed
  std::vector<Box> boxes_;
  std::deque<int> asks_;
  std::deque<std::optional<int>> chooses_;
  std::deque<std::optional<std::vector<int>>> choose_manys_;
  std::deque<std::optional<std::string>> inputs_;
  std::deque<std::vector<std::string>> files_;
  std::vector<std::string> file_box(BoxKind kind, std::string_view title, std::string_view mask,
                                    const std::vector<FileFilter>& filters,
                                    std::string_view start_dir);
  std::vector<Sound> sounds_;
  std::deque<std::function<void()>> posted_;
  std::deque<std::function<void()>> posted_break_;
  std::int64_t break_pumps_ = 0;
  std::map<std::int32_t, Timer> timers_;
  std::int32_t next_timer_ = 1;
  std::int64_t now_ = 0;
  std::int64_t pumps_ = 0;
  std::int64_t pump_step_ = 0;
  std::function<void(std::int64_t)> on_wait_;
  std::function<Picture(const std::string&)> load_picture_;
  // Wall clock at monotonic 0, in milliseconds since 1970-01-01 UTC.
  std::int64_t wall_at_zero_ = 0;
  std::map<std::uint32_t, Window> windows_;
  std::uint32_t next_window_ = 1;
  winhandle focus_;
  std::vector<SentMenu> menus_;
};

}  // namespace kq::ui
