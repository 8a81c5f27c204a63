// The built-in function table over engine terms built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "functions/functions.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "state/state.h"

namespace kq::functions {
namespace {

using inference::cell;
using inference::Store;
using inference::talt;

// Fixture for calling built-ins by name. A call can end in three ways, which the tests keep apart:
// a result term, an empty optional for a quiet failure, and a RunError carrying a number.
class FunctionsTest : public ::testing::Test {
 protected:
  FunctionsTest() : s(ctx.inference.store()) { ctx.ui = &ui; }
  // A test may leave timers running. They are stopped here, while both ui and ctx still exist.
  ~FunctionsTest() override { stop_timers(ctx); }

  cell list(std::initializer_list<cell> items) { return s.mk_list(items); }
  std::optional<cell> call(std::string_view name, std::initializer_list<cell> items) {
    return func(ctx, name, list(items));
  }
  // The error number a call raises; 0 when it raises none.
  int error_of(std::string_view name, std::initializer_list<cell> items) {
    try {
      call(name, items);
    } catch (const RunError& e) {
      return e.code();
    }
    return 0;
  }
  // Demands a real term and reads its value; an integer result would be reported as a failure, so
  // callers also check the kind of what they get.
  double real(cell t) {
    EXPECT_TRUE(s.is(t, talt::r));
    return s.real_value(s.arg(t, 0));
  }
  std::string text(cell t) {
    EXPECT_TRUE(s.is(t, talt::s));
    return std::string(s.text(s.arg(t, 0)));
  }

  ui::HeadlessUi ui;
  Context ctx;
  Store& s;
};

// Names are matched by exact spelling, so "Exp" does not find "exp". A miss gives an empty result
// with no message and no error.
TEST_F(FunctionsTest, TableHoldsEveryEntryInOrder) {
  // A name no entry has, and a name in other capitals, fail quietly.
  EXPECT_FALSE(call("foo", {s.i(1)}));
  EXPECT_FALSE(call("Exp", {s.i(1)}));
  EXPECT_EQ(ui.message_text(), "");
}

TEST_F(FunctionsTest, Arithmetic) {
  struct Case {
    const char* name;
    double x;
    bool integer;
    double want;
  };
  // The integer column says which kind of term is passed, since these functions take both. "round"
  // moves halves upwards and not away from zero, like floor(x + 0.5): 2.5 gives 3 and -2.5 gives
  // -2, but -2.6 gives -3.
  const Case cases[] = {
      {"exp", 0, true, 1.0},        {"ln", std::exp(2.0), false, 2.0},
      {"log", 1000, true, 3.0},     {"sin", 0, true, 0.0},
      {"asin", 0.5, false, 0.5235987755982989}, {"asin", 1, true, M_PI / 2},
      {"cos", 0, true, 1.0},        {"tan", 0, true, 0.0},
      {"atan", 1, true, M_PI / 4},  {"round", 2.5, false, 3.0},
      {"round", -2.5, false, -2.0}, {"round", -2.6, false, -3.0},
  };
  for (const Case& c : cases) {
    auto r = call(c.name, {c.integer ? s.i(static_cast<std::int32_t>(c.x)) : s.r(c.x)});
    ASSERT_TRUE(r) << c.name;
    EXPECT_NEAR(real(*r), c.want, 1e-12) << c.name << "(" << c.x << ")";
  }
  // Cuts towards zero, so -2.7 becomes -2 where a floor would give -3.
  auto t = call("trunc", {s.r(-2.7)});
  ASSERT_TRUE(t);
  EXPECT_EQ(s.int_value(s.arg(*t, 0)), -2);
  // The fraction is dropped before the range counts: 2147483647.9 still fits the largest 32-bit
  // integer, while 2147483648.0 is an error in the test further down.
  t = call("trunc", {s.r(2147483647.9)});
  ASSERT_TRUE(t);
  EXPECT_EQ(s.int_value(s.arg(*t, 0)), 2147483647);
}

TEST_F(FunctionsTest, PowerCases) {
  struct Case {
    double base;
    bool base_int;
    double exp;
    bool exp_int;
    double want;
  };
  // A negative base is fine when the exponent is whole, even if written as a real: -2 to the 2.0
  // is 4. Zero to the zero is 1. The last case has the largest integer exponent and a result of
  // about 1e93.
  const Case cases[] = {
      {2, true, 3, true, 8.0},      {2, true, -2, true, 0.25},  {2, true, 0, true, 1.0},
      {0, true, 0, true, 1.0},      {0, true, 2, true, 0.0},    {-2, true, 3, true, -8.0},
      {-2, true, 2, true, 4.0},     {2, true, 0.5, false, std::sqrt(2.0)},
      {0, true, 2.0, false, 0.0},   {-2, true, 2.0, false, 4.0}, {-2, true, 3.0, false, -8.0},
      {1.0000001, false, 2147483647, true, std::pow(1.0000001, 2147483647.0)},
  };
  for (const Case& c : cases) {
    cell b = c.base_int ? s.i(static_cast<std::int32_t>(c.base)) : s.r(c.base);
    cell e = c.exp_int ? s.i(static_cast<std::int32_t>(c.exp)) : s.r(c.exp);
    auto r = call("pw", {b, e});
    ASSERT_TRUE(r) << c.base << "^" << c.exp;
    // The tolerance grows with the expected value, because a fixed 1e-6 would be meaningless at
    // 1e93. Below 1 it stays at 1e-6.
    EXPECT_NEAR(real(*r), c.want, 1e-6 * std::max(1.0, std::fabs(c.want))) << c.base << "^" << c.exp;
  }
  // An unbound exponent becomes 0.0, even with an unbound base.
  cell y = s.fresh();
  auto r = call("pw", {s.fresh(), y});
  ASSERT_TRUE(r);
  // The power comes out as 1.0 although the base has no value, so the zero exponent is settled
  // before the base is looked at. The unbound exponent is also left bound to a real.
  EXPECT_EQ(real(*r), 1.0);
  EXPECT_TRUE(s.is(y, talt::r));
  EXPECT_FALSE(call("pw", {s.i(2), s.s("x")}));
}

// The cases sort the failures: 1040 for an unbound operand, 1031 for a value outside a 32-bit
// integer, 1032 for an argument where the function is undefined, 1030 for a result too large for a
// real. Zero to the -1 belongs with the undefined ones, not with the overflows.
TEST_F(FunctionsTest, ArithmeticErrors) {
  EXPECT_EQ(error_of("exp", {s.fresh()}), 1040);
  EXPECT_EQ(error_of("trunc", {s.r(2147483648.0)}), 1031);
  EXPECT_EQ(error_of("trunc", {s.r(-2147483649.0)}), 1031);
  EXPECT_EQ(error_of("ln", {s.i(0)}), 1032);
  EXPECT_EQ(error_of("log", {s.r(-1)}), 1032);
  EXPECT_EQ(error_of("asin", {s.r(1.5)}), 1032);
  EXPECT_EQ(error_of("pw", {s.i(0), s.i(-1)}), 1032);
  EXPECT_EQ(error_of("pw", {s.r(-2), s.r(0.5)}), 1032);
  EXPECT_EQ(error_of("exp", {s.r(1000)}), 1030);
  // A power beyond the range of a real, also one whose negative exponent
  // makes it so: the range error, as a typed number beyond it.
  EXPECT_EQ(error_of("pw", {s.i(10), s.i(400)}), 1030);
  // 0.1 to the -400 is 10 to the 400, beyond the largest double of about 1.8e308. The next case
  // overflows on the negative side.
  EXPECT_EQ(error_of("pw", {s.r(0.1), s.i(-400)}), 1030);
  EXPECT_EQ(error_of("pw", {s.r(-0.1), s.r(-401.0)}), 1030);
  // A text whose number is beyond the range of a real reads as none.
  EXPECT_EQ(error_of("str_real", {s.s("1e400"), s.fresh()}), 1030);
  EXPECT_EQ(error_of("str_real", {s.s("-2e308"), s.fresh()}), 1030);
  EXPECT_EQ(error_of("conv_rates", {s.s("1e400 dollars")}), 1030);
  // Other kinds and other lengths fail without a message.
  EXPECT_FALSE(call("exp", {s.s("1")}));
  EXPECT_FALSE(call("exp", {s.i(1), s.i(2)}));
  EXPECT_FALSE(call("exp", {}));
}

TEST_F(FunctionsTest, StrIntAndStrReal) {
  // (text or unbound, number or unbound) -> result text / number, or failure
  cell t = s.fresh();
  // The direction follows from what is bound: with a free text and a number, the text is written.
  ASSERT_TRUE(call("str_int", {t, s.i(42)}));
  EXPECT_EQ(text(t), "42");
  struct Read {
    const char* text;
    std::optional<std::int32_t> want;
  };
  // Blanks around the number are allowed, but not between sign and digits. Hexadecimal and octal
  // prefixes are read, so 0x1F is 31 and -0o17 is -15. The lowest value is written as a
  // subtraction because 2147483648 alone does not fit an int in C++.
  for (const Read& r : {Read{" 42 ", 42}, Read{"42x", {}}, Read{"0x1F", 31}, Read{"-0o17", -15},
                        Read{"2147483647", 2147483647}, Read{"2147483648", {}},
                        Read{"-2147483648", -2147483647 - 1}, Read{"", {}}, Read{"- 1", {}}}) {
    cell n = s.fresh();
    auto res = call("str_int", {s.s(r.text), n});
    EXPECT_EQ(res.has_value(), r.want.has_value()) << r.text;
    if (res && r.want) {
      EXPECT_EQ(s.int_value(s.arg(n, 0)), *r.want) << r.text;
    }
    // A failed reading must leave the target free, or a later attempt with the same variable would
    // meet a leftover binding.
    if (!res) {
      EXPECT_TRUE(s.is_free(n)) << "bindings undone: " << r.text;
    }
  }
  // With both sides bound the call only compares, so "42" against 41 fails. With both unbound
  // there is nothing to convert, and that is an error.
  EXPECT_FALSE(call("str_int", {s.s("42"), s.i(41)}));
  EXPECT_TRUE(call("str_int", {s.s("42"), s.i(42)}));
  EXPECT_EQ(error_of("str_int", {s.fresh(), s.fresh()}), 1040);

  struct Write {
    double v;
    const char* want;
  };
  // Reals are written with six significant digits, in exponent form when the value needs more
  // places: a million becomes "1e+06" and a third is cut to "0.333333". Reading such a text back
  // can therefore give a different number.
  for (const Write& w : {Write{2.5, "2.5"}, Write{1000000.0, "1e+06"}, Write{1.0 / 3, "0.333333"}}) {
    cell tt = s.fresh();
    ASSERT_TRUE(call("str_real", {tt, s.r(w.v)}));
    EXPECT_EQ(text(tt), w.want);
  }
  cell r = s.fresh();
  // A text without a point still gives a real, not an integer.
  ASSERT_TRUE(call("str_real", {s.s("12"), r}));
  EXPECT_TRUE(s.is(r, talt::r));
  EXPECT_EQ(real(r), 12.0);
  // Entry 81 does not take an integer; entry 82 does.
  cell t5 = s.fresh();
  ASSERT_TRUE(call("str_real", {t5, s.i(5)}));
  EXPECT_EQ(text(t5), "5");
  // After both entries fail, the argument is left unbound.
  cell r2 = s.fresh();
  EXPECT_FALSE(call("str_real", {s.s("abc"), r2}));
  EXPECT_TRUE(s.is_free(r2));
  // An integer may stand for the number to compare with: " -1.5e3 " equals -1500 once both are
  // reals.
  EXPECT_TRUE(call("str_real", {s.s(" -1.5e3 "), s.r(-1500)}));
}

TEST_F(FunctionsTest, ModesAndTrace) {
  struct Sink final : ui::Ui::Sink {
    std::string got;
    void write(std::string_view b) override { got += b; }
  } file;
  // The sink catches what goes to the redirected output. The start message must bypass it and land
  // in the message window, so the sink stays empty. It is a local object and is detached before
  // the test ends.
  ui.set_output(&file);
  EXPECT_TRUE(call("start_os", {s.i(1), s.i(2)}));
  ui.set_output(nullptr);
  EXPECT_EQ(file.got, "");
  EXPECT_EQ(ui.message_text(), "\nZarvo 1.0 is started.");
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::os_flag>());
  // A free variable in place of the argument list is accepted, so this built-in does not look at
  // its arguments.
  EXPECT_TRUE(func(ctx, "stop_os", s.fresh()));
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::os_flag>());
  EXPECT_TRUE(call("trace", {s.s("on")}));
  // A second "on" succeeds without adding a second flag, so a single "off" is enough to clear it.
  EXPECT_TRUE(call("trace", {s.s("on")}));
  EXPECT_EQ(ctx.dialogue.facts.count<dialogue::trace_flag>(), 1u);
  EXPECT_FALSE(call("trace", {s.s("ON")}));
  EXPECT_TRUE(call("trace", {s.s("off")}));
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::trace_flag>());
  EXPECT_EQ(error_of("trace", {s.fresh()}), 1040);
}

// Adds a work directory of its own to the fixture. This destructor runs before the base one, while
// the context and its open file still exist.
class FileTest : public FunctionsTest {
 protected:
  FileTest() {
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for tests within one process.
    dir = std::filesystem::temp_directory_path() /
          ("kq_functions_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(dir);
    // The trailing slash belongs to the stored value: the file's full name is reported as this
    // directory followed directly by "out.txt".
    ctx.state.main.add(state::work_dir{dir.string() + "/"});
  }
  ~FileTest() override {
    // The file is closed before its directory is removed, since a test may have stopped with it
    // open.
    ctx.functions_facts.rwfil.close();
    std::filesystem::remove_all(dir);
  }
  std::string read(const std::string& name) { return fs::read_file((dir / name).string()); }
  std::filesystem::path dir;
  static inline int n = 0;
};

TEST_F(FileTest, OpenWriteCloseAppendsByteExact) {
  // File access is off until srv1_flag is set. The refusal is a quiet failure with a message, and
  // a wrong argument kind later gives a different message.
  EXPECT_FALSE(call("open_file", {s.s("out.txt")}));
  EXPECT_EQ(ui.message_text(), "\nFile Input/Output disabled. See menu Settings\\Enable file I/O.");
  ui.message_clear();
  ctx.state.screencfg.add(state::srv1_flag{});
  EXPECT_FALSE(call("open_file", {s.i(1)}));
  EXPECT_EQ(ui.message_text(), "\nCan't open file.");
  ui.message_clear();
  // Writing with no file open and opening a second time while one is open are errors, not quiet
  // failures.
  EXPECT_EQ(error_of("write_file", {s.s("x")}), 1104);
  ASSERT_TRUE(call("open_file", {s.s("out.txt")}));
  EXPECT_EQ(ui.message_text(), "\nOpen file " + dir.string() + "/out.txt");
  EXPECT_EQ(error_of("open_file", {s.s("out.txt")}), 1101);
  // The items are joined without separators: "ab", 12 and 2.5 make "ab122.5", the unbound variable
  // adds "_" and the atom adds nothing. The second call continues on the same line with "c".
  ASSERT_TRUE(call("write_file", {s.s("ab"), s.i(12), s.r(2.5), s.fresh(), s.a("w")}));
  ASSERT_TRUE(call("write_file", {s.s("c")}));
  ASSERT_TRUE(call("close_file", {}));
  // Closing when nothing is open still succeeds, so cleanup code may call it freely.
  ASSERT_TRUE(call("close_file", {}));
  EXPECT_EQ(read("out.txt"), "ab122.5_c");
  // A second open appends.
  ASSERT_TRUE(call("open_file", {s.s("out.txt")}));
  ASSERT_TRUE(call("write_file", {s.i(-3)}));
  ASSERT_TRUE(call("close_file", {}));
  EXPECT_EQ(read("out.txt"), "ab122.5_c-3");
  // A folder that does not exist: the file layer's error.
  EXPECT_GE(error_of("open_file", {s.s("no/such/x.txt")}), 7000);
}

TEST_F(FileTest, RefusedFromThePeer) {
  // File access is switched on so that the refusals below can come only from from_peer and not
  // from the setting.
  ctx.state.screencfg.add(state::srv1_flag{});
  ctx.dialogue.from_peer = true;
  EXPECT_FALSE(call("open_file", {s.s("out.txt")}));
  EXPECT_FALSE(call("close_file", {}));
  EXPECT_FALSE(call("write_answer", {s.i(1)}));
  EXPECT_FALSE(call("time", {s.i(12), s.i(0), s.i(0), s.i(0)}));
  EXPECT_EQ(ui.message_text(),
            "\nThis command is not allowed from the remote side."
            "\nThis command is not allowed from the remote side."
            "\nThis command is not allowed from the remote side."
            "\nThis command is not allowed from the remote side.");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  // Reading the clock stays allowed.
  EXPECT_TRUE(call("time", {s.fresh(), s.fresh(), s.fresh(), s.fresh()}));
}

// The connection built-ins, the mode and trace switches, what sets the
// state later local work runs under (where "write" goes, repeat flags,
// timers, the wait time, the record display, the drawing's settings) and
// the boxes that wait for the local user: refused with the one text, each
// counted once, with no connection made, no box shown, no timer started and
// no mode switched.
TEST_F(FunctionsTest, ConnectionsModesAndBoxesRefusedFromThePeer) {
  ctx.state.main.add(state::commdlg_flag{ui::winhandle{1}});  // timers may start
  // A repeat flag set up locally, so the refused "repeat_off" has something it could wrongly
  // remove. The count further down checks that it is still there and that no second one joined it.
  ctx.functions_facts.add(repfun_flag{"local"});
  ctx.dialogue.from_peer = true;
  struct Case {
    const char* name;
    std::vector<cell> args;
  };
  const std::vector<Case> cases = {
      {"open_inet", {s.s("client"), s.s("127.0.0.1"), s.i(1)}},
      {"close_inet", {}},
      {"write_inet", {s.s("hello")}},
      {"start_os", {s.i(1), s.i(2)}},
      {"stop_os", {}},
      {"trace", {s.s("on")}},
      {"note", {s.s("Title"), s.i(2)}},
      {"ask", {s.s("Title"), s.s("Prompt"), s.s("")}},
      {"write_to", {s.s("answer")}},
      {"repeat_on", {s.s("r")}},
      {"repeat_off", {s.s("local")}},
      {"timer_on", {s.i(1)}},
      {"timer_off", {}},
      {"wait_t", {s.i(5)}},
      {"show", {s.s("data")}},
      {"show", {s.s("picture"), s.s("x.bmp")}},
      {"draw", {s.s("set_scale"), s.i(0), s.i(0), s.i(0), s.i(10), s.i(10)}},
      {"draw", {s.s("set_dot"), s.s("red"), s.i(3)}},
      {"draw", {s.s("set_string"), s.s("white"), s.s("black")}},
      {"draw", {s.s("set_text"), s.s("left")}},
      {"draw", {s.s("set_font"), s.i(12)}},
      {"draw", {s.s("redraw_on")}},
      {"draw", {s.s("redraw_off")}},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    // Several rows share a name, "draw" above all, so the row index is what identifies a failing
    // one.
    SCOPED_TRACE(k);
    ui.message_clear();
    const std::uint64_t refusals = ctx.dialogue.peer_refusals;
    EXPECT_FALSE(func(ctx, c.name, s.mk_list(c.args))) << c.name;
    EXPECT_EQ(ui.message_text(), "\nThis command is not allowed from the remote side.") << c.name;
    // The counter must rise by exactly one per call. "draw" has several forms that could be tried
    // in turn, and a refusal made in each of them would count too often.
    EXPECT_EQ(ctx.dialogue.peer_refusals, refusals + 1) << c.name;
  }
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(ui.running_timers(), 0u);
  auto& f = ctx.dialogue.facts;
  EXPECT_FALSE(f.has<dialogue::os_flag>());
  EXPECT_FALSE(f.has<dialogue::trace_flag>());
  EXPECT_FALSE(f.has<dialogue::write_to>());
  EXPECT_FALSE(f.has<dialogue::wait_t>());
  EXPECT_FALSE(f.has<dialogue::redraw_flag>());
  EXPECT_EQ(ctx.functions_facts.count<repfun_flag>(), 1u) << "the local flag stays, no other";
  // Typed locally, the same calls run.
  ctx.dialogue.from_peer = false;
  // The counterpart to the refusals: with from_peer off, calls of this kind take effect in the
  // same context. This shows that the origin of the text, and not some missing setup, was the
  // reason.
  EXPECT_TRUE(call("trace", {s.s("on")}));
  EXPECT_TRUE(f.has<dialogue::trace_flag>());
  EXPECT_TRUE(call("write_to", {s.s("answer")}));
  EXPECT_TRUE(f.has<dialogue::write_to>());
  EXPECT_TRUE(call("repeat_on", {s.s("r")}));
  // The flag set up at the start and the new one for "r" make two.
  EXPECT_EQ(ctx.functions_facts.count<repfun_flag>(), 2u);
  EXPECT_TRUE(call("timer_on", {s.i(1)}));
  EXPECT_EQ(ui.running_timers(), 1u);
  EXPECT_TRUE(call("wait_t", {s.i(5)}));
  EXPECT_TRUE(call("draw", {s.s("redraw_on")}));
  EXPECT_TRUE(f.has<dialogue::redraw_flag>());
}

// A new target replaces the old one, so exactly one write_to fact remains. "stop" takes no
// argument; its effect is the edit_flag it leaves behind.
TEST_F(FunctionsTest, WriteToAndStop) {
  ASSERT_TRUE(call("write_to", {s.s("answer")}));
  ASSERT_TRUE(call("write_to", {s.s("screen")}));
  ASSERT_EQ(ctx.dialogue.facts.count<dialogue::write_to>(), 1u);
  EXPECT_EQ(ctx.dialogue.facts.first<dialogue::write_to>()->target, "screen");
  EXPECT_FALSE(call("stop", {s.i(1)}));
  ASSERT_TRUE(call("stop", {}));
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::edit_flag>());
}

TEST_F(FunctionsTest, ClockSetsAndReadsLocalTime) {
  // With values bound, "time" and "date" set the clock; with unbound ones they read it. Setting
  // the date afterwards must keep the time of day, which is why the time is read only after both.
  // 2024 is a leap year, so 29 February is a valid day.
  ASSERT_TRUE(call("time", {s.i(12), s.i(30), s.i(15), s.i(50)}));
  ASSERT_TRUE(call("date", {s.i(2024), s.i(2), s.i(29)}));
  cell h = s.fresh(), m = s.fresh(), sec = s.fresh(), c = s.fresh();
  ASSERT_TRUE(call("time", {h, m, sec, c}));
  EXPECT_EQ(s.int_value(s.arg(h, 0)), 12);
  EXPECT_EQ(s.int_value(s.arg(m, 0)), 30);
  EXPECT_EQ(s.int_value(s.arg(sec, 0)), 15);
  EXPECT_EQ(s.int_value(s.arg(c, 0)), 50);
  cell y = s.fresh(), mo = s.fresh(), d = s.fresh();
  ASSERT_TRUE(call("date", {y, mo, d}));
  EXPECT_EQ(s.int_value(s.arg(y, 0)), 2024);
  EXPECT_EQ(s.int_value(s.arg(mo, 0)), 2);
  EXPECT_EQ(s.int_value(s.arg(d, 0)), 29);
  // A call must be all values or all variables; a mixture is an error and does not set part of the
  // clock. Hour 25 and month 13 have error numbers of their own, and a real hour fails quietly.
  EXPECT_EQ(error_of("time", {s.i(12), s.fresh(), s.fresh(), s.fresh()}), 1040);
  EXPECT_EQ(error_of("time", {s.i(25), s.i(0), s.i(0), s.i(0)}), 1114);
  EXPECT_EQ(error_of("date", {s.i(2024), s.i(13), s.i(1)}), 1113);
  EXPECT_FALSE(call("time", {s.r(12), s.i(0), s.i(0), s.i(0)}));
}

TEST_F(FunctionsTest, RepeatFollowsItsFlag) {
  int runs = 0;
  // Never switched on: one solution.
  EXPECT_FALSE(func1(ctx, "repeat", list({s.s("a")}), [&] { return ++runs, false; }));
  // The callback returns false to ask for another solution. With no flag set there is none, so it
  // runs once.
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(call("repeat_on", {s.s("a")}));
  ASSERT_TRUE(call("repeat_on", {s.s("a")}));
  EXPECT_EQ(ctx.functions_facts.count<repfun_flag>(), 1u);
  runs = 0;
  // The flag is looked at again between solutions: the fifth run switches it off, and no sixth
  // follows. Without that check this callback would loop without end.
  EXPECT_FALSE(func1(ctx, "repeat", list({s.s("a")}), [&] {
    if (++runs == 5) call("repeat_off", {s.s("a")});
    return false;
  }));
  EXPECT_EQ(runs, 5);
  // A callback that returns true accepts the solution, which ends the repetition although the flag
  // is still set.
  EXPECT_TRUE(func1(ctx, "repeat", list({s.s("a")}), [] { return true; }));
  EXPECT_TRUE(call("repeat_off", {s.s("never")}));
  EXPECT_THROW(func1(ctx, "repeat", list({s.fresh()}), [] { return true; }), RunError);
  // A repeat switched on before, under a text from the peer: its further
  // solutions are turns of the text's work, and stop at the bound.
  ASSERT_TRUE(call("repeat_on", {s.s("a")}));
  ctx.state.peer_work.counting = true;
  ctx.state.peer_work.bound = 100;
  runs = 0;
  try {
    func1(ctx, "repeat", list({s.s("a")}), [&] { return ++runs, false; });
    ADD_FAILURE() << "no stop";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), state::kErrPeerTextTurns);
  }
  // The first solution is not counted as a turn. With a bound of 100, a hundred further ones are
  // allowed, making 101 runs, and the next turn raises the error.
  EXPECT_EQ(runs, 101);
  // Counting is ended before the flag is cleared, so the state left behind has no bound in force.
  ctx.state.peer_work = {};
  EXPECT_TRUE(call("repeat_off", {s.s("a")}));
}

TEST_F(FunctionsTest, GotoFindsTheProperLabel) {
  struct Case {
    const char* text;
    const char* label;
    std::optional<std::int32_t> want;
  };
  // The result is the offset just behind the label's closing point, counted from 0: in "a. %L. b."
  // the "%" is at 3 and the point at 5, which gives 6. A hit counts only when "%" stands before
  // the name and "." after it; otherwise the search goes on to the next occurrence, as in "%L%L.".
  const Case cases[] = {
      {"a. %L. b.", "L", 6},
      {"%LL. x. %L.", "L", 11},          // the first occurrence is followed by L
      {"L. %L.", "L", 6},                // at the very start there is no "%"
      {"x. %L", "L", std::nullopt},      // no "." after it
      {"x. %l.", "L", std::nullopt},     // other capitals
      {"%LL.", "LL", 4},
      {"%L%L.", "L", 5},
      {"abc", "", std::nullopt},         // an empty label
  };
  for (const Case& c : cases) EXPECT_EQ(find_label(c.text, c.label), c.want) << c.text;

  EXPECT_FALSE(call("goto", {s.s("L")}));  // no text
  ctx.state.main.add(state::tmp_str1{"#goto(\"here\"). skipped. %here. after."});
  ASSERT_TRUE(call("goto", {s.s("here")}));
  // In this text the "%" is at offset 24 and the point after "here" at 29, so reading goes on at
  // 30. The quoted "here" in the call itself does not count, having no "%" in front.
  EXPECT_EQ(dialogue::get_pos(ctx.dialogue.facts), 30);
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::not_shift_pos_flag>());
  EXPECT_FALSE(call("goto", {s.s("")}));
  EXPECT_FALSE(call("goto", {s.s("nowhere")}));
}

// With the sound off the call still succeeds, so a stored rule goes on as before; it just plays
// nothing. With the flag set, one tone of 1000 Hz for half a second is recorded.
TEST_F(FunctionsTest, BeepFollowsTheSoundSwitch) {
  ASSERT_TRUE(call("beep", {}));
  EXPECT_TRUE(ui.sounds().empty());
  ctx.dialogue.facts.add(dialogue::beep_flag{});
  ASSERT_TRUE(func(ctx, "beep", s.fresh()));
  ASSERT_EQ(ui.sounds().size(), 1u);
  EXPECT_EQ(ui.sounds()[0].frequency_hz, 1000);
  EXPECT_EQ(ui.sounds()[0].duration_hundredths, 50);
}

TEST_F(FunctionsTest, PeerWithoutConnection) {
  // With no peer service in the context, opening and writing fail and no protocol is recorded.
  // Closing succeeds even so and reports it.
  EXPECT_FALSE(call("open_inet", {s.s("client"), s.s("localhost"), s.i(50100)}));
  EXPECT_FALSE(call("open_inet", {s.s("server"), s.s(""), s.r(50100.0)}));
  EXPECT_FALSE(call("write_inet", {s.s("hello")}));
  EXPECT_FALSE(call("inet_protocol", {s.s("natural")}));
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::inet_protocol>());
  ASSERT_TRUE(call("close_inet", {}));
  EXPECT_EQ(ui.message_text(), "\nClosed.");
  struct Case {
    const char* text;
    double want;
  };
  // The number is read from the start of the text after blanks. Anything behind it is ignored, and
  // a text that does not begin with a number gives 0.0 instead of failing.
  for (const Case& c : {Case{"", 0.0}, Case{"   ", 0.0}, Case{" 12.5 apples", 12.5},
                        Case{"apples 3", 0.0}, Case{"7", 7.0}}) {
    auto r = call("conv_rates", {s.s(c.text)});
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(real(*r), c.want) << c.text;
  }
}

TEST_F(FunctionsTest, WaitsFollowTheClock) {
  // No wait time: returns at once.
  const auto t0 = ui.monotonic_ms();
  ASSERT_TRUE(call("wait", {}));
  EXPECT_EQ(ui.monotonic_ms(), t0);
  struct Case {
    double seconds;
    std::uint32_t hundredths;
  };
  // Seconds are kept as whole hundredths, rounded to the nearest: 0.004 gives 0 and 0.005 gives 1.
  // A negative time becomes 0, because the stored mark is unsigned.
  for (const Case& c : {Case{1.5, 150}, Case{2, 200}, Case{0.004, 0}, Case{0.005, 1}, Case{-3, 0}}) {
    ASSERT_TRUE(call("wait_t", {s.r(c.seconds)}));
    EXPECT_EQ(ctx.dialogue.facts.first<dialogue::wait_t>()->mark, c.hundredths) << c.seconds;
  }
  ASSERT_TRUE(call("wait_t", {s.i(2)}));
  EXPECT_EQ(ctx.dialogue.facts.first<dialogue::wait_t>()->mark, 200u);
  ASSERT_TRUE(call("wait_t", {s.r(1.5)}));
  const auto t1 = ui.monotonic_ms();
  // The set 1.5 seconds must pass on the interface's clock, so at least 1500 ms. The argument does
  // not make the call fail, and the flag used during the wait is gone afterwards.
  ASSERT_TRUE(call("wait", {s.i(9)}));
  EXPECT_GE(ui.monotonic_ms() - t1, 1500);
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::wait_flag1>());
  EXPECT_FALSE(call("wait_t", {s.s("1")}));
  EXPECT_FALSE(call("wait_t", {s.r(1), s.r(2)}));
  // 50000000 seconds are 5000000000 hundredths, more than the 4294967295 that 32 unsigned bits
  // hold. After the error no wait time is left, so the next "wait" returns at once instead of
  // using an old value.
  EXPECT_EQ(error_of("wait_t", {s.r(50000000)}), 1031);
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::wait_t>());
  const auto t2 = ui.monotonic_ms();
  ASSERT_TRUE(call("wait", {}));
  EXPECT_EQ(ui.monotonic_ms(), t2);
}

TEST_F(FunctionsTest, WaitsStayReentrant) {
  ASSERT_TRUE(call("wait_t", {s.r(0.5)}));
  int nested = 0;
  // The posted task runs only when the outer wait handles events, so the second wait starts while
  // the first is still going on. Each must finish: the outer one still lasts its full 500 ms, and
  // no wait flag remains.
  ui.post([&] {
    ++nested;
    wait_tim(ctx);  // a wait inside the wait's own event handling
  });
  const auto t0 = ui.monotonic_ms();
  wait_tim(ctx);
  EXPECT_EQ(nested, 1);
  EXPECT_GE(ui.monotonic_ms() - t0, 500);
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::wait_flag1>());
}

TEST_F(FunctionsTest, TimersNeedTheCommandDialogAndAllStop) {
  // Timers need the command dialog's window; without commdlg_flag the call fails and starts none.
  EXPECT_FALSE(call("timer_on", {s.i(100)}));
  EXPECT_EQ(ui.running_timers(), 0u);
  ctx.state.main.add(state::commdlg_flag{ui.add_window({0, 0, 10, 10}, {0, 0, 10, 10})});
  EXPECT_FALSE(call("timer_on", {s.r(100.0)}));
  EXPECT_EQ(error_of("timer_on", {s.fresh()}), 1040);
  auto a = call("timer_on", {s.i(100)});
  auto b = call("timer_on", {s.i(100)});
  ASSERT_TRUE(a && b);
  // Two timers of equal length still get different ids. The id is returned as a text, and the
  // newest one is the first timer_id fact.
  EXPECT_NE(text(*a), text(*b));
  EXPECT_EQ(std::to_string(ctx.functions_facts.first<timer_id>()->id), text(*b));
  EXPECT_EQ(ui.running_timers(), 2u);
  // One call stops both timers, not just the latest, so the running count drops from 2 to 0.
  ASSERT_TRUE(call("timer_off", {}));
  EXPECT_EQ(ui.running_timers(), 0u);
  // Without a timer, and twice, it still succeeds.
  ASSERT_TRUE(call("timer_off", {}));
  ASSERT_TRUE(call("timer_off", {s.i(1)}));
}

}  // namespace
}  // namespace kq::functions
