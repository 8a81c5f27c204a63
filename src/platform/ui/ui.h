#pragma once
// Ui: what the core asks of the GUI layer. The core never sees a widget; it
// writes to the current output, shows boxes, pumps events, runs timers, reads
// the clock and the wait cursor through this class. Two implementations:
// HeadlessUi (headless_ui.h, scripted, for tests and tools) and QtUi
// (platform/qt, the desktop program).
//
// Text crossing this interface is bytes in Windows-1251, like every text of
// the core; an implementation that shows text converts at its own edge.
//
// Contracts common to every implementation:
// - Boxes are modal to the task window and return only when the user has
//   answered; events (timers, other windows) may run meanwhile.
// - ask: `buttons` holds 1 to 3 captions; the result is the 0-based index of
//   the button pressed. Closing the box (close box, Esc) gives the index of
//   the LAST button ("No" of Yes/No, "Cancel" of Yes/No/Cancel).
// - choose / choose_many: the result is the 0-based index (indices, in list
//   order) of the chosen item(s), or nullopt when the box is closed without a
//   choice. `preselected` out of range preselects nothing.
// - input: the edited line, or nullopt on Cancel (also when `initial` was
//   not empty).
// - File dialogs (file_open, file_open_many, file_save): `mask` is the
//   initial filter, `filters` the (label, mask) pairs offered, `start_dir`
//   the folder shown first ("" the current one). The result is the chosen
//   path, or "" (an empty list) on Cancel.
// - Timers: ids are positive and unique for the life of the Ui. A tick calls
//   the handler with the id from inside the event pump (process_events,
//   wait_ms, a box or the main loop), never from inside start_timer.
//   REQUIRES: whatever the handler refers to outlives the timer; stop the
//   timer before it goes. stop_timer of an unknown or stopped id returns
//   false and changes nothing.
// - The wait cursor nests: begin_wait_cursor / end_wait_cursor pairs may be
//   nested for one window, and the cursor the window had before the outermost
//   begin comes back at the outermost end. An end without a begin sets the
//   arrow.
// - The break flag is set by the Break buttons (request_break) and tested by
//   long runs (check_break), which raise RunError{0}, the user break.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/ref.h"

namespace kq::ui {

// The program's name: the title of the boxes that report a run-time error
// or a break of a running program.
inline constexpr const char* kProgramName = "WinKQ";

// A window rectangle in pixels; right and bottom lie just outside.
// Term text: rct(Left,Top,Right,Bottom).
struct rct {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  KQ_TERM(rct, "rct", left, top, right, bottom);
};

// A point in pixels. Term text: pnt(X,Y).
struct pnt {
  std::int32_t x = 0;
  std::int32_t y = 0;
  KQ_TERM(pnt, "pnt", x, y);
};

// A window handle. Settings files write it in the reference form ("~1A"), so
// it shares the type of database references. Ref{0} is no window.
using winhandle = kq::Ref;

// Cursor codes. Other codes are passed through and shown as the arrow.
inline constexpr int kArrowCursor = 1;
inline constexpr int kWaitCursor = 2;
inline constexpr int kIBeamCursor = 3;
inline constexpr int kCrossCursor = 4;

// Local time of day and date.
struct TimeOfDay {
  int hours = 0;         // 0..23
  int minutes = 0;       // 0..59
  int seconds = 0;       // 0..59
  int milliseconds = 0;  // 0..999
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

struct Date {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend bool operator==(const Date&, const Date&) = default;
};

// One filter of a file dialog: its label and its mask ("kbo", "*.kbo").
struct FileFilter {
  std::string label;
  std::string mask;
};

// The answer of yes_no_cancel.
enum class Answer { yes, no, cancel };

using TimerHandler = std::function<void(std::int32_t id)>;

class Canvas;    // canvas.h
struct Picture;  // canvas.h
// Window state codes; a window's state is a list of them.
inline constexpr int kStateMaximised = 3;
inline constexpr int kStateMinimised = 2;
// The events of a document window's handler, which returns true when it
// treats one (false leaves it to the toolkit's default).
struct WinEvent {
  enum Kind { create, destroy, update, size, menu } kind = create;
  int menu_id = 0;
};
using WinEventFn = std::function<bool(winhandle w, const WinEvent& e)>;

class Ui {
 public:
  // Where write() sends its text while set with set_output (an open file
  // stream, the answer file, the peer).
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void write(std::string_view bytes) = 0;
    // What was written reaches its destination (a file: for a reader of it).
    virtual void flush() {}
  };

  Ui() = default;
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;
  virtual ~Ui() = default;

  // ---- Current output and the message window.
  // Writes to the current output: the sink set with set_output, or the
  // message window when none is set. "\n" is a line break.
  void write(std::string_view text);
  // The current sink; nullptr stands for the message window (the screen).
  Sink* output() const { return output_; }
  // Makes `sink` the current output (nullptr: the message window).
  // REQUIRES: sink outlives its time as the current output.
  void set_output(Sink* sink) { output_ = sink; }

  // The message window: appends at the end (no line break of its own),
  // empties it, and gives back its whole text.
  virtual void message_append(std::string_view text) = 0;
  virtual void message_clear() = 0;
  virtual std::string message_text() const = 0;
  // Whether the message window's text is empty or ends with a line break.
  virtual bool message_at_line_start() const;
  // A whole message for the message window (whatever the current output):
  // it starts a line of its own, a line break put first when the window's
  // text ends inside a line. Every message written apart from the
  // dialogue's replies comes here.
  void message(std::string_view text);
  // The dialogue has stored the work of everything written so far (called
  // after each sentence's commit): a window that holds text back until its
  // work is durable shows it now. The default shows text at once.
  virtual void output_stored() {}

  // ---- Boxes. See the contracts above.
  // Note box with the information icon; an empty title shows "Note".
  virtual void note(std::string_view text, std::string_view title = "Note") = 0;
  // Error box; an empty title shows "Error".
  virtual void error(std::string_view text, std::string_view title = "Error") = 0;
  virtual int ask(std::string_view title, std::string_view text,
                  const std::vector<std::string>& buttons) = 0;
  // ask with "Yes" and "No": true for Yes; closing the box is No.
  bool yes_no(std::string_view title, std::string_view text);
  // ask with "Yes", "No" and "Cancel"; closing the box is cancel.
  Answer yes_no_cancel(std::string_view title, std::string_view text);
  virtual std::optional<int> choose(std::string_view title,
                                    const std::vector<std::string>& items,
                                    int preselected) = 0;
  // choose with a text shown above the list (what the choice is about);
  // without an implementation of its own, the text is not shown.
  virtual std::optional<int> choose_with_text(std::string_view title, std::string_view text,
                                              const std::vector<std::string>& items,
                                              int preselected) {
    (void)text;
    return choose(title, items, preselected);
  }
  virtual std::optional<std::vector<int>> choose_many(std::string_view title,
                                                      const std::vector<std::string>& items,
                                                      const std::vector<int>& preselected) = 0;
  virtual std::optional<std::string> input(std::string_view title, std::string_view prompt,
                                           std::string_view initial) = 0;

  // ---- File dialogs. See the contracts above.
  virtual std::string file_open(std::string_view title, std::string_view mask,
                                const std::vector<FileFilter>& filters,
                                std::string_view start_dir) = 0;
  virtual std::vector<std::string> file_open_many(std::string_view title, std::string_view mask,
                                                  const std::vector<FileFilter>& filters,
                                                  std::string_view start_dir) = 0;
  virtual std::string file_save(std::string_view title, std::string_view mask,
                                const std::vector<FileFilter>& filters,
                                std::string_view start_dir) = 0;

  // ---- Events, timers, sound.
  // Handles the pending events without waiting for new ones.
  virtual void process_events() = 0;
  // Handles only the pending events of the Break buttons and the Break key
  // (which call request_break) and drops or keeps back every other input,
  // timer tick and socket event: what a running program lets through while
  // the Interrupts setting is off. May skip a call that comes soon after
  // the last one. The default handles nothing.
  virtual void process_break_events() {}
  // Starts a periodic timer; gives its id.
  virtual std::int32_t start_timer(std::int32_t interval_ms, TimerHandler on_tick) = 0;
  virtual bool stop_timer(std::int32_t id) = 0;
  // The system beep.
  virtual void beep() = 0;
  // A tone; holds the thread for its duration (hundredths of a second).
  virtual void tone(int frequency_hz, int duration_hundredths) = 0;
  // Waits `ms` milliseconds while handling events; handles them at least
  // once, also for ms <= 0. Timers tick and boxes may open meanwhile.
  virtual void wait_ms(std::int64_t ms);

  // ---- File descriptors (the message layer's sockets).
  // on_ready(fd, ready) runs from inside the event pump while fd is ready
  // for one of `events` (kFdRead, kFdWrite; ready holds what is ready, and
  // kFdRead also on an error or hang-up). Watching a watched fd again
  // replaces its events and handler; after unwatch_fd (also from inside a
  // handler) it is called no more. REQUIRES: fd stays open while watched.
  static constexpr unsigned kFdRead = 1;
  static constexpr unsigned kFdWrite = 2;
  using FdHandler = std::function<void(int fd, unsigned ready)>;
  virtual void watch_fd(int fd, unsigned events, FdHandler on_ready) = 0;
  virtual void unwatch_fd(int fd) = 0;

  // ---- Clock.
  // Monotonic milliseconds (from an arbitrary start).
  virtual std::int64_t monotonic_ms() const = 0;
  virtual TimeOfDay local_time() const = 0;
  virtual Date local_date() const = 0;
  // Sets the time of day (universal time) or the date of the system clock,
  // keeping the other. False when the system refuses or a value is out of
  // range.
  virtual bool set_utc_time(const TimeOfDay& t) = 0;
  virtual bool set_utc_date(const Date& d) = 0;

  // ---- Windows and cursors.
  // The task window; Ref{0} when it does not exist (yet).
  virtual winhandle task_window() const = 0;
  // The outer (frame) rectangle, in the coordinates of the parent's client
  // area (the screen for a top-level window); nullopt for an unknown window.
  virtual std::optional<rct> outer_rect(winhandle w) const = 0;
  // The client rectangle: rct(0, 0, width, height); nullopt for an unknown
  // window.
  virtual std::optional<rct> client_rect(winhandle w) const = 0;
  // Moves and sizes a window so that its client area covers `client`, in the
  // coordinates of outer_rect; false for an unknown window.
  virtual bool move_window(winhandle w, const rct& client) = 0;
  // The cursor code shown over a window (kArrowCursor for an unknown one).
  virtual int cursor(winhandle w) const = 0;
  virtual void set_cursor(winhandle w, int code) = 0;
  // Nested wait cursor (see the contracts above). Neither pumps events.
  virtual void begin_wait_cursor(winhandle w);
  virtual void end_wait_cursor(winhandle w);

  // ---- Drawing and document windows (defaults: no canvas, no windows).
  // The canvas of a window; nullptr: nothing is painted there.
  virtual Canvas* canvas(winhandle w) { (void)w; return nullptr; }
  // The window's state codes (kStateMaximised, ...); empty when unknown.
  virtual std::vector<int> window_state(winhandle w) const { (void)w; return {}; }
  // The client rectangle of a document window (sizing border, title, no
  // menu) whose outer rectangle is `outer`, in the same coordinates.
  virtual rct outer_to_client(const rct& outer) const { return outer; }
  // A document window of `parent` with its client area at `client` (the
  // parent's client coordinates) and a white background; its create event
  // reaches on_event before this returns. Ref{0} when none can be made.
  virtual winhandle create_document(winhandle parent, std::string_view title, const rct& client,
                                    WinEventFn on_event) {
    (void)parent, (void)title, (void)client, (void)on_event;
    return winhandle{};
  }
  virtual winhandle parent_of(winhandle w) const { (void)w; return winhandle{}; }
  virtual void set_focus(winhandle w) { (void)w; }
  // Sends a menu command event to a window (the parent's handler runs it).
  virtual void send_menu(winhandle to, int menu_id) { (void)to, (void)menu_id; }
  // Closes a document window as its close box does (its destroy event
  // runs); false for an unknown window.
  virtual bool destroy_window(winhandle w) { (void)w; return false; }
  // A window's title; nothing for an unknown window.
  virtual void set_title(winhandle w, std::string_view title) { (void)w, (void)title; }
  // Loads a bitmap file, the path handed to the file system unchanged (a
  // relative one is found in the current folder). A file that cannot be
  // opened raises the file layer's RunError (7000 + errno), one that is no
  // valid bitmap RunError{kErrBadPicture}. The default loads nothing and
  // raises RunError{7002}.
  static constexpr int kErrBadPicture = 6305;
  virtual Picture load_picture(const std::string& path);

  // ---- User break.
  void request_break() { break_ = true; }
  void clear_break() { break_ = false; }
  bool break_requested() const { return break_; }
  // Throws RunError{0} and clears the flag when a break was requested.
  void check_break();

 protected:
  // How deep the wait cursor of a window is nested (0: not shown).
  int wait_depth(winhandle w) const;

 private:
  struct WaitState {
    int depth = 0;
    int saved = kArrowCursor;
  };
  Sink* output_ = nullptr;
  bool break_ = false;
  std::map<std::uint32_t, WaitState> waits_;
};

}  // namespace kq::ui
