// Files and answers, clock, repeat flags, beep, note, goto, the peer,
// timers and waits.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/command_bar.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/ehandler.h"
#include "dialogue/peer.h"
#include "functions/entries.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/answer.h"
#include "kb/answer_facts.h"
#include "platform/text/numbers.h"
#include "platform/text/run_error.h"
#include "programs/programs.h"
#include "platform/ui/ui.h"
#include "reactions/reaction.h"
#include "state/state.h"
#include "terms/convert.h"

namespace kq::functions {

using inference::cell;
using inference::Store;
using inference::talt;

namespace {

// Runs the built-ins that reach outside the proof: the user file and the answer file, the clock,
// notes, the peer connection, timers and waits. Bodies read their arguments through the store, act
// on the UI or a dialogue service, and record lasting state as facts in ctx.functions_facts or
// ctx.dialogue.facts for later calls to find. Writing to a file works by pointing the UI's output
// at it for one block and then restoring the earlier sink. Run-time errors leave as RunError,
// except inside a timer's callback, which reports them itself. Timers must be stopped before the
// Context goes, because their callbacks hold a pointer to it.
Store& io_store(Context& ctx) { return ctx.inference.store(); }

// The values of a list, nothing between them: a text as its characters, an
// integer in decimal, a real as "%g", an unbound value as "_"; other kinds
// write nothing.
void write_values(Context& ctx, cell list) {
  Store& s = io_store(ctx);
  // Ends at the first tail that is no cons cell, so a list with an unbound tail writes just its
  // known front.
  for (cell l = list; s.kind_of(l) == inference::kind::cons; l = s.tail(l)) {
    cell h = s.head(l);
    // An element can be unbound as a whole, or have a known kind with an unbound value inside;
    // both are written as "_".
    if (s.is_free(h)) {
      ctx.ui->write("_");
    } else if (s.is(h, talt::s)) {
      cell v = s.arg(h, 0);
      ctx.ui->write(s.is_free(v) ? std::string("_") : std::string(s.text(v)));
    } else if (s.is(h, talt::i)) {
      cell v = s.arg(h, 0);
      ctx.ui->write(s.is_free(v) ? std::string("_") : std::to_string(s.int_value(v)));
    } else if (s.is(h, talt::r)) {
      cell v = s.arg(h, 0);
      ctx.ui->write(s.is_free(v) ? std::string("_") : real_text(s.real_value(v)));
    }
  }
}

// Without the fact the result is empty and a file name stands alone. fn_open_file appends the name
// directly, so a stored directory has to bring its own trailing separator.
std::string work_dir(Context& ctx) {
  auto w = ctx.state.main.first<state::work_dir>();
  return w ? w->value : std::string();
}

// Restores the output sink in the destructor, so a RunError thrown while writing cannot leave the
// UI pointed at a file.
struct IoOutputBack {
  ui::Ui& ui;
  ui::Ui::Sink* before;
  explicit IoOutputBack(ui::Ui& u) : ui(u), before(u.output()) {}
  ~IoOutputBack() { ui.set_output(before); }
};

}  // namespace

// ---- files and answers

Result fn_open_file_guard(Context& ctx, const Args&) {
  // With the flag set, the guard fails uncommitted and lets the walk reach a later namesake.
  // Without it, the refusal is committed and ends the call.
  if (ctx.state.screencfg.has<state::srv1_flag>()) return Result::fail();
  return fail_with(ctx, kFileIoDisabled);
}

Result fn_open_file(Context& ctx, const Args& a) {
  const std::string name = io_store(ctx).refstr_str(a.v[0]);
  const std::string path = work_dir(ctx) + name;
  ctx.ui->write("\nOpen file ");
  ctx.ui->write(path);
  auto& f = ctx.functions_facts.rwfil;
  // There is a single user file, so a second open without a close raises 1101. The path has been
  // announced by then.
  if (f.is_open()) throw RunError(1101);
  // Append mode keeps what the file already holds.
  f.open(path, fs::TextFile::Mode::append);
  return done(ctx);
}

Result fn_open_file_bad(Context& ctx, const Args&) {
  return fail_with(ctx, kCantOpenFile);
}

Result fn_close_file(Context& ctx, const Args&) {
  ctx.functions_facts.rwfil.close();
  return done(ctx);
}

Result fn_write_file(Context& ctx, const Args& a) {
  auto& f = ctx.functions_facts.rwfil;
  // Checked before the output is redirected, so the error leaves the current sink as it was.
  if (!f.is_open()) throw RunError(1104);
  {
    IoOutputBack back(*ctx.ui);
    ctx.ui->set_output(&f);
    write_values(ctx, a.list);
  }
  return done(ctx);
}

Result fn_write_answer(Context& ctx, const Args& a) {
  if (!dialogue::stream_type_is(ctx.dialogue.facts, "ansfile")) return Result::fail_committed();
  // Remembers whether the answer stream was open before this call. One opened here is also closed
  // here, while one found open stays open for its user.
  ui::Ui::Sink* was_open = ctx.answers.ansfil.get();
  {
    IoOutputBack back(*ctx.ui);
    if (!was_open) kb::open_ansfil(ctx);
    ctx.ui->set_output(ctx.answers.ansfil.get());
    write_values(ctx, a.list);
  }
  if (!was_open) {
    // The sink must not stay the current output once reset destroys it, or the next write would
    // use a dangling pointer.
    if (ctx.ui->output() == ctx.answers.ansfil.get()) ctx.ui->set_output(nullptr);
    ctx.answers.ansfil.reset();
  }
  auto path = dialogue::make_wf_name(ctx, "answer.txt");
  // The file is read back whole, so replace_txt gets the earlier answers as well as the new text.
  // A missing name or file counts as empty text.
  std::string text = path && fs::file_exists(*path) ? fs::read_text(*path) : std::string();
  if (!reactions::replace_txt(ctx, text)) return Result::fail_committed();
  return done(ctx);
}

Result fn_write_to(Context& ctx, const Args& a) {
  const std::string target = io_store(ctx).refstr_str(a.v[0]);
  auto& f = ctx.dialogue.facts;
  // Replaces the earlier target, so one write_to fact remains.
  f.remove_all<dialogue::write_to>();
  f.add(dialogue::write_to{target});
  return done(ctx);
}

Result fn_stop(Context& ctx, const Args&) {
  ctx.dialogue.facts.add(dialogue::edit_flag{});
  return done(ctx);
}

// `tell_o` tells the chain; it always succeeds.
Result fn_tell(Context& ctx, const Args& a) {
  programs::tell_o(ctx, io_store(ctx).refstr_str(a.v[0]));
  return done(ctx);
}

// ---- clock

namespace {

enum class Mix { all_bound, all_free, mixed };
// Counts bound cells among the matched arguments. For #time, four bound cells mean set, none means
// read, and one to three are mixed, which the callers turn into error 1040.
Mix mix(Store& s, const Args& a) {
  std::size_t bound = 0;
  for (std::uint8_t k = 0; k < a.n; ++k) bound += s.is_bound(a.v[k]) ? 1 : 0;
  return bound == a.n ? Mix::all_bound : bound == 0 ? Mix::all_free : Mix::mixed;
}

// Local date and time to universal time through the system's time zone.
bool to_utc(const ui::Date& d, const ui::TimeOfDay& t, ui::Date& ud, ui::TimeOfDay& ut) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2; the way
  // back below adds the same offsets.
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = t.hours;
  tm.tm_min = t.minutes;
  tm.tm_sec = t.seconds;
  // A negative value lets mktime decide from the time zone rules whether daylight saving time
  // applies.
  tm.tm_isdst = -1;
  std::time_t when = std::mktime(&tm);
  if (when == static_cast<std::time_t>(-1)) return false;
  std::tm u{};
  if (!gmtime_r(&when, &u)) return false;
  ud = ui::Date{u.tm_year + 1900, u.tm_mon + 1, u.tm_mday};
  // tm has no field for milliseconds, so they are carried over unchanged.
  ut = ui::TimeOfDay{u.tm_hour, u.tm_min, u.tm_sec, t.milliseconds};
  return true;
}

bool valid(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

Result fn_time(Context& ctx, const Args& a) {
  Store& s = io_store(ctx);
  switch (mix(s, a)) {
    case Mix::all_free: {
      ui::TimeOfDay t = ctx.ui->local_time();
      s.equal_int(a.v[0], t.hours);
      s.equal_int(a.v[1], t.minutes);
      s.equal_int(a.v[2], t.seconds);
      // The fourth argument is in hundredths of a second: 987 ms reads as 98, and setting 98 gives
      // 980 ms.
      s.equal_int(a.v[3], t.milliseconds / 10);
      return done(ctx);
    }
    case Mix::all_bound: {
      // Setting the clock is refused to the peer, but reading it above is not.
      if (peer_refused(ctx)) return Result::fail_committed();
      ui::TimeOfDay t{s.int_value(a.v[0]), s.int_value(a.v[1]), s.int_value(a.v[2]), 0};
      const int h = s.int_value(a.v[3]);
      // All four fields are checked before the clock is touched, so a value out of range changes
      // nothing.
      if (!valid(t.hours, 0, 23) || !valid(t.minutes, 0, 59) || !valid(t.seconds, 0, 59) ||
          !valid(h, 0, 99))
        throw RunError(1114);
      t.milliseconds = h * 10;
      ui::Date ud;
      ui::TimeOfDay ut;
      if (!to_utc(ctx.ui->local_date(), t, ud, ut)) throw RunError(1114);
      // The conversion can move the time to another day: 23:30 in a zone five hours behind
      // universal time is 04:30 on the next date. When the date differs, it is set first and then
      // the time; when it is the same, the time alone is set.
      if (!(ud == ctx.ui->local_date() ? ctx.ui->set_utc_time(ut)
                                       : ctx.ui->set_utc_date(ud) && ctx.ui->set_utc_time(ut)))
        throw RunError(1114);
      return done(ctx);
    }
    case Mix::mixed:
      break;
  }
  throw RunError(1040);
}

Result fn_date(Context& ctx, const Args& a) {
  Store& s = io_store(ctx);
  switch (mix(s, a)) {
    case Mix::all_free: {
      ui::Date d = ctx.ui->local_date();
      s.equal_int(a.v[0], d.year);
      s.equal_int(a.v[1], d.month);
      s.equal_int(a.v[2], d.day);
      return done(ctx);
    }
    case Mix::all_bound: {
      if (peer_refused(ctx)) return Result::fail_committed();
      ui::Date d{s.int_value(a.v[0]), s.int_value(a.v[1]), s.int_value(a.v[2])};
      if (!valid(d.month, 1, 12) || !valid(d.day, 1, 31) || !valid(d.year, 1970, 9999))
        throw RunError(1113);
      // The date is local at the current local time of day.
      ui::Date ud;
      ui::TimeOfDay ut;
      // The current time of day takes part because it can decide which universal date the given
      // local date falls on.
      if (!to_utc(d, ctx.ui->local_time(), ud, ut)) throw RunError(1113);
      if (!ctx.ui->set_utc_date(ud)) throw RunError(1113);
      return done(ctx);
    }
    case Mix::mixed:
      break;
  }
  throw RunError(1040);
}

// ---- repeat flags

Result fn_repeat_on(Context& ctx, const Args& a) {
  const std::string name = io_store(ctx).refstr_str(a.v[0]);
  auto& f = ctx.functions_facts;
  // Each pass removes one fact, and the loop runs until none with this name is left, so duplicates
  // go too and the flags of other names stay. The add below then leaves exactly one.
  while (f.remove_first<repfun_flag>([&](const repfun_flag& r) { return r.name == name; })) {
  }
  f.add(repfun_flag{name});
  return done(ctx);
}

Result fn_repeat_off(Context& ctx, const Args& a) {
  const std::string name = io_store(ctx).refstr_str(a.v[0]);
  auto& f = ctx.functions_facts;
  while (f.remove_first<repfun_flag>([&](const repfun_flag& r) { return r.name == name; })) {
  }
  return done(ctx);
}

bool func1(Context& ctx, std::string_view name, inference::terml args, FnRef<bool()> each) {
  if (name != "repeat") return false;
  Store& s = io_store(ctx);
  inference::Attempt at(s);
  cell l = args;
  // The form is a list of exactly one text element; anything longer or of another kind fails.
  if (!s.becomes_cons(l) || !s.becomes(s.head(l), talt::s) || !s.becomes_nil(s.tail(l)))
    return false;
  const std::string flag = s.refstr_str(s.arg(s.head(l), 0));
  for (;;) {
    // Runs before the flag is looked at, so there is at least one solution even when repeat was
    // never switched on.
    if (each()) return at.keep();
    state::work_turn(ctx.state.peer_work);  // a text from the peer is bounded
    // Looked up afresh in each round, because the work done in `each` may switch the flag off and
    // so end the repetition.
    if (!ctx.functions_facts.first<repfun_flag>([&](const repfun_flag& r) { return r.name == flag; }))
      return false;
  }
}

// ---- beep, note, goto

Result fn_beep(Context& ctx, const Args&) {
  dialogue::bee_beep(ctx);
  return done(ctx);
}

Result fn_note(Context& ctx, const Args& a) {
  std::string texts[2];
  // Element 0 becomes the title and element 1 the message. Both must convert before anything is
  // shown.
  for (int k = 0; k < 2; ++k) {
    auto st = ctx.inference.unify_term1(a.v[k], ctx.inference.new_env());
    if (!st) return Result::fail_committed();
    // A text value as the sentence writer writes one: a blank, then the
    // text in double quotation marks; the empty text is no title.
    if (const auto* text = st->get_if<terms::sterm_s>()) {
      texts[k] = text->text.empty() ? std::string() : " \"" + text->text + "\"";
      continue;
    }
    auto part = terms::term_list(*st);
    // A term that is no plain text has to be written as a sentence, which needs the installed
    // writer; without one the call fails, committed.
    if (!part || !ctx.answers.writer) return Result::fail_committed();
    auto t = ctx.answers.writer->write_sentterm(ctx, *part);
    if (!t) return Result::fail_committed();
    texts[k] = *t;
  }
  ctx.ui->note(texts[1], texts[0].empty() ? std::string_view("Note") : std::string_view(texts[0]));
  return done(ctx);
}

// In "a %x. b" with label "x", the label is found at 3 and its end is 4, where the "." stands with
// "%" at 2, so the result is 5, the offset just after the point.
std::optional<std::int32_t> find_label(std::string_view text, std::string_view label) {
  // An empty label would be found at every offset without moving `from`, and the loop would not
  // end.
  if (label.empty()) return std::nullopt;
  std::size_t from = 0;  // 0-based start of the search
  for (;;) {
    std::size_t found = text.find(label, from);
    if (found == std::string_view::npos) return std::nullopt;
    std::size_t end = found + label.size();  // 0-based index of the "."
    from = end;
    // The test found >= 1 comes before the look at the preceding character, which does not exist
    // for a label at the very start.
    if (end < text.size() && text[end] == '.' && found >= 1 && text[found - 1] == '%')
      return static_cast<std::int32_t>(end + 1);
  }
}

Result fn_goto(Context& ctx, const Args& a) {
  const std::string label = io_store(ctx).refstr_str(a.v[0]);
  auto text = ctx.state.main.first<state::tmp_str1>();
  if (!text || label.empty()) return Result::fail_committed();
  auto& f = ctx.functions_facts;
  auto end = find_label(text->value, label);
  // Both facts are cleared before the result is examined, so a goto to an unknown label leaves no
  // earlier jump pending.
  f.remove_all<search_pos>();
  f.remove_all<repflag2>();
  if (!end) return Result::fail_committed();
  f.add(search_pos{*end});
  f.add(repflag2{1});
  // The same offset goes to the dialogue's position, and the flag added below is first removed so
  // that it exists once.
  dialogue::put_pos(ctx.dialogue.facts, *end);
  ctx.dialogue.facts.remove_all<dialogue::not_shift_pos_flag>();
  ctx.dialogue.facts.add(dialogue::not_shift_pos_flag{});
  return done(ctx);
}

// ---- the peer

Result fn_open_inet(Context& ctx, const Args& a) {
  Store& s = io_store(ctx);
  const std::string mode = s.refstr_str(a.v[0]);
  const std::string host = s.refstr_str(a.v[1]);
  const std::int32_t port = s.refint_int(a.v[2]);
  // The host and port have been read by now, so an unbound one raises 1040 even when the mode is
  // wrong.
  if (mode != "client" && mode != "server") return Result::fail_committed();
  if (!dialogue::inetmsg_open(ctx, mode, host, port)) return Result::fail_committed();
  return done(ctx);
}

Result fn_close_inet(Context& ctx, const Args&) {
  dialogue::inetmsg_close(ctx);
  return done(ctx);
}

Result fn_inet_protocol(Context& ctx, const Args& a) {
  const std::string p = io_store(ctx).refstr_str(a.v[0]);
  if (!dialogue::set_inet_protocol(ctx, p)) return Result::fail_committed();
  return done(ctx);
}

Result fn_write_inet(Context& ctx, const Args& a) {
  const std::string t = io_store(ctx).refstr_str(a.v[0]);
  if (!dialogue::inetmsg_write(ctx, t)) return Result::fail_committed();
  return done(ctx);
}

Result fn_conv_rates(Context& ctx, const Args& a) {
  const std::string t = io_store(ctx).refstr_str(a.v[0]);
  // A number beyond the range of a real is the range error, as typed.
  return Result::ok(io_store(ctx).r(text::finite_real(dialogue::conv_rates(t))));
}

// ---- timers and waits

Result fn_timer_on(Context& ctx, const Args& a) {
  if (!ctx.state.main.has<state::commdlg_flag>()) return Result::fail_committed();
  const std::int32_t ms = io_store(ctx).refint_int(a.v[0]);
  // The callback outlives this call, so it captures the address of the Context and not the local
  // reference.
  Context* c = &ctx;
  const std::int32_t id = ctx.ui->start_timer(ms, [c](std::int32_t tick) {
    // The tick arrives from the UI's event handling and not from the sentence that started the
    // timer, so a RunError is caught here and reported by its code.
    try {
      dialogue::ehandler_goal(*c, "timer", terms::sterm{terms::sterm_i{tick}});
    } catch (const RunError& e) {
      dialogue::proc_err(*c, e.code());
    }
  });
  auto& f = ctx.functions_facts;
  // The timer_id fact names just the latest timer, while f.timers collects all that stop_timers
  // has to stop.
  f.remove_all<timer_id>();
  f.add(timer_id{id});
  f.timers.push_back(id);
  return Result::ok(io_store(ctx).s(std::to_string(id)));
}

void stop_timers(Context& ctx) {
  auto& f = ctx.functions_facts;
  std::vector<std::int32_t> ids;
  // The list is emptied before the timers are stopped, so a nested or repeated call finds nothing
  // left to stop.
  ids.swap(f.timers);
  f.remove_all<timer_id>();
  // The records are cleared even when there is no UI to ask.
  if (!ctx.ui) return;
  // A timer whose window has gone is stopped already.
  for (std::int32_t id : ids) ctx.ui->stop_timer(id);
}

Result fn_timer_off(Context& ctx, const Args&) {
  auto& f = ctx.functions_facts;
  // With nothing to stop, the failure is uncommitted, so a later namesake may still let the call
  // succeed.
  if (!f.has<timer_id>() && f.timers.empty()) return Result::fail();
  stop_timers(ctx);
  return done(ctx);
}

Result fn_timer_off2(Context& ctx, const Args&) { return done(ctx); }

Result fn_wait(Context& ctx, const Args&) {
  wait_tim(ctx);
  return done(ctx);
}

namespace {

bool put_wait_t(Context& ctx, double seconds) {
  // NaN compares false with both limits below and would reach the cast to an unsigned integer.
  // Leaving first also keeps an earlier wait_t in place.
  if (std::isnan(seconds)) return false;
  auto& f = ctx.dialogue.facts;
  double h = std::round(seconds * 100.0);  // halves away from zero
  f.remove_all<dialogue::wait_t>();
  // The limit is the largest value of the 32-bit field: 1.25 seconds is stored as 125, and a
  // number above the limit could not be cast.
  if (h > 4294967295.0) throw RunError(1031);
  if (h < 0) h = 0;
  f.add(dialogue::wait_t{static_cast<std::uint32_t>(h)});
  return true;
}

}  // namespace

Result fn_wait_t(Context& ctx, const Args& a) {
  auto v = ctx.inference.eval_value(a.v[0]);
  if (!v) return Result::fail_committed();
  if (!put_wait_t(ctx, *v)) return Result::fail_committed();
  return done(ctx);
}

bool set_wait_t(Context& ctx, const terms::sterm& seconds) {
  if (const auto* r = seconds.get_if<terms::sterm_r>()) return put_wait_t(ctx, r->value);
  if (const auto* i = seconds.get_if<terms::sterm_i>())
    return put_wait_t(ctx, static_cast<double>(i->value));
  throw RunError(1040);
}

void wait_tim(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  auto t = f.first<dialogue::wait_t>();
  // With no wait pending there is nothing to time, so a leftover wait_flag is cleared and the
  // function returns at once.
  if (!t) {
    f.remove_all<dialogue::wait_flag>();
    return;
  }
  f.add(dialogue::wait_flag{});
  f.add(dialogue::wait_flag1{});
  // A destructor removes wait_flag1 so that it also goes when an event handled during the wait
  // throws. The wait_flag fact is left in place.
  struct End {
    dialogue::engine_facts& f;
    ~End() { f.remove_all<dialogue::wait_flag1>(); }
  } end{f};
  // The mark is in hundredths, so 150 gives 1500 ms. The product is taken in 64 bits because the
  // largest mark times 10 does not fit in 32. A monotonic clock keeps the deadline right even if
  // the time of day is changed meanwhile.
  const std::int64_t deadline = ctx.ui->monotonic_ms() + static_cast<std::int64_t>(t->mark) * 10;
  // Events are handled at least once, also for a wait of 0.
  do {
    // The remaining time is worked out anew on each pass, so an early return from wait_ms does not
    // shorten the wait, and the lower bound of 0 keeps a passed deadline from giving a negative
    // time.
    ctx.ui->wait_ms(std::max<std::int64_t>(0, deadline - ctx.ui->monotonic_ms()));
  } while (ctx.ui->monotonic_ms() < deadline);
}

// Waits in slices of 20 ms, so the flag is looked at again soon after an event clears it. If it is
// not above 0 at the start, no event is handled.
void wait_click(Context& ctx) {
  while (ctx.prover.wait_click_flag > 0) ctx.ui->wait_ms(20);
}

}  // namespace kq::functions
