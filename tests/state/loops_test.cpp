/*
 * Checks the loop helpers and several small services over fact tables, dialogs and files. A loop
 * body is a lambda: true ends the loop with success, false lets it go round again unless a fact in
 * the table says otherwise. Bodies therefore steer the loop by adding or removing facts in the
 * same table that the helper was given. The counter and the import file list are kept as facts in
 * main_facts, while the dialogs run against HeadlessUi, which records boxes and sounds and replays
 * prepared answers.
 */
#include "state/loops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/facts/fact_table.h"
#include "platform/ui/headless_ui.h"

namespace {

using namespace kq::state;
using kq::ui::HeadlessUi;

struct EngineFlags : kq::facts::FactTable<condrep_flag> {};

TEST(Loops, CondRepeatEndsOnTheFlagAndLeavesNoneBehind) {
  EngineFlags t;
  int passes = 0;
  // Passes 1 and 2 fail without a flag, so the loop goes on; pass 3 fails with one and ends it
  // with false. Adding the flag twice shows that all copies are removed, since a single leftover
  // would fail the check below.
  EXPECT_FALSE(cond_repeat(t, [&] {
    if (++passes == 3) {
      t.add(condrep_flag{});
      t.add(condrep_flag{});
    }
    return false;
  }));
  EXPECT_EQ(passes, 3);
  EXPECT_FALSE(t.has<condrep_flag>());

  // A body that succeeds ends the loop with success; a flag it added goes too,
  // so it cannot end the next loop early.
  passes = 0;
  EXPECT_TRUE(cond_repeat(t, [&] {
    t.add(condrep_flag{});
    return ++passes == 1;
  }));
  EXPECT_FALSE(t.has<condrep_flag>());
  passes = 0;
  EXPECT_TRUE(cond_repeat(t, [&] { return ++passes == 4; }));
  EXPECT_EQ(passes, 4);
}

TEST(Loops, NestedCondRepeatEndsOnlyTheInnerLoop) {
  EngineFlags t;
  int outer = 0, inner = 0;
  EXPECT_TRUE(cond_repeat(t, [&] {
    ++outer;
    // The inner body sets the flag at each even count, so every outer pass takes two inner passes:
    // 3 x 2 = 6. Were the flag left behind, the outer loop would end with false after its first
    // pass.
    cond_repeat(t, [&] {
      if (++inner % 2 == 0) t.add(condrep_flag{});
      return false;
    });
    return outer == 3;
  }));
  EXPECT_EQ(outer, 3);
  EXPECT_EQ(inner, 6);
}

TEST(Loops, RepeatAndRepeat1) {
  int passes = 0;
  EXPECT_TRUE(repeat([&] { return ++passes == 5; }));
  EXPECT_EQ(passes, 5);

  main_facts m;
  m.add(repflag_b{2});
  m.add(repflag_b{1});
  passes = 0;
  // The loop goes round while a repflag_b with its own number is present. Pass 3 removes number 1,
  // which ends the loop with false although number 2 is still in the table.
  EXPECT_FALSE(repeat1(m, 1, [&] {
    if (++passes == 3) m.remove_first<repflag_b>([](const repflag_b& f) { return f.value == 1; });
    return false;
  }));
  EXPECT_EQ(passes, 3);
  // Without the switch the body still runs once.
  passes = 0;
  EXPECT_FALSE(repeat1(m, 1, [&] { ++passes; return false; }));
  EXPECT_EQ(passes, 1);
  // Switch 2 is still on here, so it is the body's success that ends this loop.
  EXPECT_TRUE(repeat1(m, 2, [&] { return true; }));
}

TEST(Loops, TrapErrorDropsRunTimeErrors) {
  // A thrown RunError counts as success; otherwise the body's own result comes back. The return
  // type is spelled out because a lambda that only throws would be deduced as void.
  EXPECT_TRUE(trap_error([]() -> bool { throw kq::RunError(1401); }));
  EXPECT_FALSE(trap_error([] { return false; }));
  EXPECT_TRUE(trap_error([] { return true; }));
}

TEST(Loops, InterruptsSwitch) {
  screencfg_facts cfg;
  EXPECT_FALSE(chk_interr_flag(cfg));
  cfg.add(interr_flag{});
  EXPECT_TRUE(chk_interr_flag(cfg));
}

TEST(Counter, InitUpdateGet) {
  main_facts m;
  EXPECT_EQ(get_counter(m), 0.0);
  // An update before init_counter fails and creates no counter. Later, init_counter resets the
  // existing one to zero instead of adding a second.
  EXPECT_FALSE(upd_counter(m, 1.0));
  EXPECT_EQ(m.count<counter>(), 0u);
  init_counter(m);
  EXPECT_TRUE(upd_counter(m, 2.5));
  EXPECT_TRUE(upd_counter(m, 2.5));
  EXPECT_EQ(get_counter(m), 5.0);
  EXPECT_EQ(m.count<counter>(), 1u);
  init_counter(m);
  EXPECT_EQ(get_counter(m), 0.0);
  EXPECT_EQ(m.count<counter>(), 1u);
}

TEST(ImportFiles, SetFilesAppends) {
  main_facts m;
  set_files(m, {"a.txt", "b.htm"});
  // Names are appended in call order, the repeated a.txt is kept, and an empty list changes
  // nothing.
  set_files(m, {"a.txt", "c.txt"});
  set_files(m, {});
  std::vector<std::string> names;
  for (const auto& f : m.all<f_names>()) names.push_back(f.value);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.htm", "a.txt", "c.txt"}));
}

TEST(Boxes, NoteQuestionAndConversion) {
  HeadlessUi ui;
  out_mess(ui, "Deleted 3.");
  out_mess(ui, 1, "Careful");
  out_mess(ui, 2, "Quiet");
  ASSERT_EQ(ui.boxes().size(), 3u);
  EXPECT_EQ(ui.boxes()[0].title, "Note");
  EXPECT_EQ(ui.boxes()[0].text, "Deleted 3.");
  EXPECT_EQ(ui.sounds().size(), 1u);  // only kind 1 beeps

  // One answer serves one question: index 0 picks Yes, and the next call finds no answer left,
  // which counts as a closed box.
  ui.answer_ask(0);
  EXPECT_TRUE(yes_no_bib(ui, "Delete current record ?"));
  EXPECT_FALSE(yes_no_bib(ui, "Delete current record ?"));  // closed: No
  const auto& q = ui.boxes().back();
  EXPECT_EQ(q.kind, HeadlessUi::BoxKind::ask);
  EXPECT_EQ(q.title, "Delete current record ?");
  EXPECT_EQ(q.text, "Delete current record ?");  // the question in its body too
  EXPECT_EQ(q.items, (std::vector<std::string>{"Yes", "No"}));

  ui.answer_choose(1);
  EXPECT_EQ(str_conv_dlg(ui), "Win-DOS");
  const auto& c = ui.boxes().back();
  EXPECT_EQ(c.title, "Text conversion");
  EXPECT_EQ(c.items, (std::vector<std::string>{"No conversion", "Win-DOS", "DOS-Win"}));
  EXPECT_EQ(c.preselected, std::vector<int>{0});
  EXPECT_EQ(str_conv_dlg(ui), "No conversion");  // closed without a choice
  EXPECT_EQ(str_conv("Win-DOS", "abc\xC0"), "abc\xC0");
  EXPECT_EQ(str_conv("DOS-Win", "x"), "x");
}

TEST(FileContents, WholeFileBelowTheLimitOnly) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that overlap out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("kq_state_fc_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto write = [&](const char* name, std::size_t n) {
    std::string s(n, 'x');
    // A lone carriage return inside the text shows that reading translates no line ends: three
    // bytes come back as x\rx.
    if (n > 2) s[1] = '\r';
    std::ofstream(dir / name, std::ios::binary) << s;
    return (dir / name).string();
  };
  EXPECT_EQ(file_contents(write("small", 65535))->size(), 65535u);
  EXPECT_EQ(file_contents(write("cr", 3)), std::optional<std::string>("x\rx"));
  // A file of 65536 bytes gives no value at all, not a shortened text; 65535 is the largest size
  // read.
  EXPECT_EQ(file_contents(write("big", 65536)), std::nullopt);
  EXPECT_EQ(file_too_long_message("f.txt"),
            "\xD4\xE0\xE9\xEB f.txt \xF1\xEB\xE8\xF8\xEA\xEE\xEC \xE4\xEB\xE8\xED\xED\xFB\xE9. "
            "\xC8\xF1\xEF\xEE\xEB\xFC\xE7\xF3\xE9\xF2\xE5 \xE2\xED\xE5\xF8\xED\xE8\xE9 "
            "\xF0\xE5\xE4\xE0\xEA\xF2\xEE\xF0.");
  try {
    file_contents((dir / "missing").string());
    ADD_FAILURE() << "no error";
  } catch (const kq::RunError& e) {
    // A missing file throws, unlike one that is too long; the code is 7000 plus the system's error
    // number.
    EXPECT_EQ(e.code(), 7000 + ENOENT);
  }
  fs::remove_all(dir);
}

}  // namespace
