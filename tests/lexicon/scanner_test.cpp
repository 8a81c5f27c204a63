// The word scanner: token lists, positions, the word table it fills and its
// messages, over the fixture dictionary.
#include "lexicon/lexicon.h"
#include "lexicon/scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "lexicon/word_table.h"
#include "lexicon/writer.h"
#include "platform/facts/text_codec.h"
#include "platform/text/case_map.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"

namespace kq::lexicon {
namespace {

using testing::Fixture;
using testing::Word;

std::vector<Word> scanner_words() {
  std::vector<Word> w = testing::example_words();
  w.push_back({"cat", part_n{}, {}});
  w.push_back({"eat", part_v{{258, 260}}, {{2, "ate"}, {4, "eaten"}}});
  w.push_back({"fish", part_n{}, {}});
  w.push_back({"x", part_n{}, {}});
  w.push_back({"a", part_art{"indef"}, {}});
  w.push_back({"b", part_n{}, {}});
  w.push_back({"nd", part_n{}, {}});
  w.push_back({"now", part_adv{}, {}});
  w.push_back({"price", part_n{}, {}});
  w.push_back({"dog", part_n{}, {}});
  w.push_back({"e", part_n{}, {}});
  return w;
}

// A scanner over the fixture dictionary, with the headless UI as the current
// output and the stand-in hooks (pos fact 0, no new-word entry).
struct Scan {
  Fixture f{scanner_words()};
  ui::HeadlessUi ui;
  ScanFacts hooks;

  Scan() {
    f.ctx.ui = &ui;
    hooks.pos = 0;
  }

  // The token list in term text, or "fail".
  std::string run(std::string_view text, std::vector<std::int32_t>* positions = nullptr,
                  std::int32_t start = 0) {
    f.ctx.words.clear_tw();
    auto t = tokl(f.ctx, hooks, start, text, positions);
    return t ? facts::to_text(*t) : "fail";
  }
  std::string table() const {
    std::string out;
    for (const tw& e : f.ctx.words.tws) out += facts::to_text(e) + "\n";
    return out;
  }
};

TEST(Tokl, TokenLists) {
  Scan s;
  ASSERT_TRUE(s.f.ok);
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"cats eat fish.", R"([t("cats"),t("eat"),t("fish"),fullstop])"},
      {"x >= 5.", R"([t("x"),ge,i(5),fullstop])"},
      {"x > = 5.", R"([t("x"),greater,equal,i(5),fullstop])"},
      {"a <> b", R"([t("a"),less,greater,t("b")])"},
      {"x<=5<3", R"([t("x"),le,i(5),less,i(3)])"},
      {"( ) + * / = , ; : ! ? |", "[lpar,rpar,plus,mult,div,equal,comma,semicolon,colon,"
                                  "exclmmark,questionmark,eol]"},
      {"not nt", "[no,nt]"},
      {"Not", R"([p(["NOT"])])"},
      {"NOT", R"([p(["NOT"])])"},
      // Numbers.
      {"3.14", "[r(3.14)]"},
      {"3.", "[i(3),fullstop]"},
      {"2e10 5e-3", "[r(2.0E+10),r(0.005)]"},
      {"2e+3", R"([i(2),t("e"),plus,i(3)])"},
      {"2nd", R"([i(2),t("nd")])"},
      {"0x1F 0o17", "[i(31),i(15)]"},
      {"2147483647", "[i(2147483647)]"},
      {"4294967296.0", "[r(4.294967296E+09)]"},
      {"-5", "[minus,i(5)]"},
      {"nan Inf INF", "[r(NAN),r(INF),r(INF)]"},
      // Proper names: every capitalised word, the first of a sentence too.
      {"The cat walks.", R"([p(["THE"]),t("cat"),t("walks"),fullstop])"},
      {"John Smith went", R"([p(["SMITH","JOHN"]),t("went")])"},
      {"John\r\nSmith went", R"([p(["SMITH","JOHN"]),t("went")])"},
      {"Ask John _go.", R"([p(["JOHN","ASK"]),pred("go",[]),fullstop])"},
      {"Dog dOG", R"([p(["DOG"]),t("dog")])"},
      // Variables and named phrases.
      {"@X @Tom", R"([v("@X"),v("@TOM")])"},
      {"@spX @np @do2Ball", R"([f("@X","sp"),f("@","np"),f("@BALL","do2")])"},
      {"@_", R"([v("@_")])"},
      // Quoted texts.
      {R"("abc")", R"([s("abc")])"},
      {R"("say \"hi\" now")", R"([s("say \"hi\" now")])"},
      {R"("\n" "")", R"([s("n"),s("")])"},
      // Calls.
      {"#beep.", R"([fun("beep",[]),fullstop])"},
      {"_go now", R"([pred("go",[]),t("now")])"},
      {R"(#f("x", @Res, -2.5, 3))", R"([fun("f",[s("x"),v("@RES"),r(-2.5),i(3)])])"},
      {"#NUM(4)", R"([fun("num",[]),i(4),rpar])"},
      {"#f(1 2) #f(1,,2) #f(,)", R"([fun("f",[i(1),i(2)]),fun("f",[i(1),i(2)]),fun("f",[])])"},
      {"_p(- 7, -2147483648)", R"([pred("p",[i(-7),i(-2147483648)])])"},
      {"#5(@_)", R"([fun("5",[v("@_")])])"},
      // Whatever the dictionary's flag was, a text without words scans.
      {"", "[]"},
      {"5 > 3.", "[i(5),greater,i(3),fullstop]"},
      {"@X := 5.", R"([v("@X"),colon,equal,i(5),fullstop])"},
  };
  for (const auto& [text, want] : rows) {
    s.f.ctx.lexicon.formflag = false;
    EXPECT_EQ(s.run(text), want) << text;
  }
  EXPECT_EQ(s.ui.message_text(), "");
}

TEST(Tokl, PositionsAndWordTable) {
  Scan s;
  std::vector<std::int32_t> pos;
  EXPECT_EQ(s.run("cats eat fish.", &pos), R"([t("cats"),t("eat"),t("fish"),fullstop])");
  EXPECT_EQ(pos, (std::vector<std::int32_t>{4, 7, 11, 12}));
  EXPECT_EQ(s.table(),
            "tw(\"cats\",\"cat\",n([]),2)\ntw(\"eat\",\"eat\",v([258,260]),1)\n"
            "tw(\"fish\",\"fish\",n([]),1)\n");

  // Every analysis of a word, in the dictionary's order.
  EXPECT_EQ(s.run("saw"), R"([t("saw")])");
  EXPECT_EQ(s.table(),
            "tw(\"saw\",\"saw\",n([]),1)\ntw(\"saw\",\"saw\",v([]),1)\n"
            "tw(\"saw\",\"see\",v([258,260]),2)\n");

  // Extra counts: >= 1, quoted text content + escapes + 1, "@" name + 1,
  // proper name its further blanks and words, calls as read.
  const std::vector<std::pair<std::string, std::vector<std::int32_t>>> rows = {
      {"x >= 5", {1, 3, 4}},
      {R"("a\"b" x)", {6, 7}},
      {"@X x", {3, 4}},
      {"John  Smith x", {11, 12}},
      {"_go now", {3, 6}},
      {"#num(5)", {5, 6, 7}},
      {"#f( 1,@X) x", {10, 11}},
  };
  for (const auto& [text, want] : rows) {
    pos.clear();
    ASSERT_NE(s.run(text, &pos), "fail") << text;
    EXPECT_EQ(pos, want) << text;
  }
  // The caller's start counts.
  pos.clear();
  s.run("cats eat", &pos, 3);
  EXPECT_EQ(pos, (std::vector<std::int32_t>{7, 10}));
}

TEST(Tokl, ALoneNameEndsAfterItsWord) {
  Scan s;
  auto lone = [&](std::string_view text, std::size_t at, std::vector<std::int32_t>* pos = nullptr) {
    s.f.ctx.words.clear_tw();
    auto t = tokl(s.f.ctx, s.hooks, 0, text, pos, at);
    return t ? facts::to_text(*t) : "fail";
  };
  EXPECT_EQ(lone("in Paris John walks", 3), R"([t("in"),p(["PARIS"]),p(["JOHN"]),t("walks")])");
  EXPECT_EQ(lone("in New York John walks", 3),
            R"([t("in"),p(["NEW"]),p(["JOHN","YORK"]),t("walks")])");
  EXPECT_EQ(lone("Now John walks", 0), R"([p(["NOW"]),p(["JOHN"]),t("walks")])");
  // Only a capitalised word at that offset; elsewhere names join as ever.
  EXPECT_EQ(lone("in Paris John walks", 0), R"([t("in"),p(["JOHN","PARIS"]),t("walks")])");
  EXPECT_EQ(lone("in Paris John walks", 4), R"([t("in"),p(["JOHN","PARIS"]),t("walks")])");
  // Positions count as for words apart ("cats eat fish").
  std::vector<std::int32_t> pos;
  lone("in Paris John walks", 3, &pos);
  EXPECT_EQ(pos, (std::vector<std::int32_t>{2, 7, 11, 16}));
}

TEST(Tokl, NameAfterAFirstPreposition) {
  Scan s;
  struct Case {
    const char* text;
    std::size_t at;  // 0: none
    const char* words;
  } cases[] = {
      {"in Paris John walks.", 3, "Paris John"},
      {"in  New York John walks.", 4, "New York John"},
      {"forget: in Paris John walks.", 11, "Paris John"},
      // One word is no name to part; a comma ends the name.
      {"in Paris walks.", 0, ""},
      {"in Paris, John walks.", 0, ""},
      {"in New York, John walks.", 0, ""},
      // Only a preposition in lower case, first or first after the colon.
      {"In Paris John walks.", 0, ""},
      {"the Paris John walks.", 0, ""},
      {"cats in Paris John.", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    auto got = name_after_preposition(s.f.ctx, c.text);
    std::string words;
    if (got)
      for (std::string_view w : got->words) words += (words.empty() ? "" : " ") + std::string(w);
    EXPECT_EQ(got ? got->at : 0, c.at) << c.text;
    EXPECT_EQ(words, c.words) << c.text;
  }
  EXPECT_TRUE(preposition(s.f.ctx, "in"));
  EXPECT_FALSE(preposition(s.f.ctx, "cat"));
  EXPECT_EQ(word_after_colon("forget: In Paris"), std::optional<std::string>("in"));
  EXPECT_EQ(word_after_colon("forget in Paris"), std::nullopt);
}

TEST(Tokl, Errors) {
  struct Row {
    std::string text;
    std::string messages;
    std::int32_t pos;  // the pos fact afterwards, from 100
  };
  const std::string quotes = "\n   Quotation marks not closed.";
  const std::string fun = "\nSyntax error in function: #fun(...)";
  const std::string pred = "\nSyntax error in predicate: _pred(...)";
  const std::vector<Row> rows = {
      {R"(cats "abc)", quotes, 104},
      {R"("ab\")", quotes, 100},
      {"x #beep", fun, 101},
      {"#f(abc)", fun, 100},
      {"#f(1", fun, 100},
      {"#", fun, 100},
      {"_", pred, 100},
      {"_go(1 x)", pred, 100},
      // An unclosed quotation inside an argument list: both messages, pos
      // moved twice.
      {R"(#f("x))", quotes + fun, 100},
      {R"(x #f("x))", quotes + fun, 102},
      // "@" without a name fails the scan instead of cutting it short.
      {"the price is @5 now.", "\nSyntax error in variable: @name", 110},
  };
  for (const Row& r : rows) {
    Scan s;
    s.hooks.pos = 100;
    EXPECT_EQ(s.run(r.text), "fail") << r.text;
    EXPECT_EQ(s.ui.message_text(), r.messages) << r.text;
    EXPECT_EQ(s.hooks.pos, r.pos) << r.text;
    EXPECT_TRUE(s.hooks.edit_flag()) << r.text;
  }
}

TEST(Tokl, ErrorWithoutPosFactStillReported) {
  Scan s;
  s.hooks.pos.reset();
  EXPECT_EQ(s.run(R"(cats "abc)"), "fail");
  EXPECT_EQ(s.ui.message_text(), "\n   Quotation marks not closed.");
  EXPECT_TRUE(s.hooks.edit_flag());
}

TEST(Tokl, EditFlagLeftSetFailsTheScan) {
  Scan s;
  s.hooks.add_edit_flag();
  EXPECT_EQ(s.run("cats."), "fail");
}

TEST(Tokl, NumbersOutOfRange) {
  Scan s;
  // An integer beyond the signed 32-bit range is an error whatever its
  // length; so is a real beyond the 64-bit range however it is written.
  const std::string huge = "1" + std::string(5000, '0');
  const std::pair<std::string, int> cases[] = {
      {"3000000000", 1031},
      {"4294967295", 1031},
      {"0xFFFFFFFF", 1031},
      {"0x1FFFFFFFF", 1031},
      {"#f(2147483648)", 1031},
      {"99999999999", 1031},
      {"12345678901234567890123456789", 1031},
      {huge, 1031},
      {"1e400", 1030},
      {"#f(1e-400)", 1030},
      {huge + ".5", 1030},
  };
  for (const auto& [text, code] : cases) {
    try {
      s.run(text);
      ADD_FAILURE() << text.substr(0, 40) << ": no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), code) << text.substr(0, 40);
    }
  }
  EXPECT_EQ(s.run("2147483647 9999999999.0"), "[i(2147483647),r(9.999999999E+09)]");
  EXPECT_EQ(s.run("0." + std::string(5000, '0') + "1"), "[r(0)]");
}

TEST(Tokl, UnknownWordEnteredThenClassifiedAgain) {
  Scan s;
  s.hooks.new_word = [](Context& ctx, const std::string& word) {
    return add_dic_word(ctx, text::to_lower(word), part_n{});
  };
  EXPECT_EQ(s.run("the bLORF"), R"([t("the"),t("blorf")])");
  EXPECT_EQ(s.ui.message_text(), "\n>> Unknown word: bLORF");
  EXPECT_EQ(s.hooks.asked, std::vector<std::string>{"bLORF"});
  EXPECT_EQ(s.table(),
            "tw(\"the\",\"the\",art(\"def\"),1)\n"
            "tw(\"blorf\",\"blorf\",unknown,0)\n"
            "tw(\"blorf\",\"blorf\",n([]),1)\n");
  EXPECT_FALSE(s.hooks.edit_flag());
}

TEST(Tokl, UnknownWordRefusedFailsTheScan) {
  Scan s;
  EXPECT_EQ(s.run("cats zork fish"), "fail");
  EXPECT_EQ(s.ui.message_text(), "\n>> Unknown word: zork");
  EXPECT_TRUE(s.hooks.edit_flag());
  // The entries of the failed scan stay.
  EXPECT_EQ(s.table(), "tw(\"cats\",\"cat\",n([]),2)\ntw(\"zork\",\"zork\",unknown,0)\n");
}

TEST(Tokl, CallsSetTheFormFlag) {
  Scan s;
  s.f.ctx.lexicon.formflag = false;
  EXPECT_EQ(s.run("#beep."), R"([fun("beep",[]),fullstop])");
  EXPECT_TRUE(s.f.ctx.lexicon.formflag);
}

// Words looked up again come from the scanner's memo: the tokens, the word
// table, the form flag and the an table must be what a fresh look-up gives,
// word by word, and a word the dictionary gains must show at once.
TEST(Tokl, WordsSeenBeforeScanAsAFreshLookUpWould) {
  Scan kept, fresh;
  struct State {
    std::string tokens, table;
    bool formflag;
    AnTable an;
    bool operator==(const State&) const = default;
  };
  auto scan = [](Scan& s, const std::string& text) {
    s.hooks.edit = 0;
    std::string tokens = s.run(text);
    return State{tokens, s.table(), s.f.ctx.lexicon.formflag, s.f.ctx.lexicon.an};
  };
  // Forming "stopped" and "eats" leaves different an tables; "x" leaves the
  // table as it was; "zork" is unknown.
  const std::vector<std::string> texts = {"the cat ate fish", "stopped", "x",        "eats",
                                          "x",                "stopped", "walked x", "eats",
                                          "children saw the dog",        "x zork",   "the cats"};
  for (int round = 0; round < 2; ++round) {
    for (const std::string& t : texts) {
      dic_changed(fresh.f.ctx);
      EXPECT_EQ(scan(kept, t), scan(fresh, t)) << t << " (round " << round << ")";
    }
  }
  EXPECT_FALSE(kept.f.ctx.lexicon.memo.scanned.empty());

  // The dictionary gains a verb "cat" and a noun "blorf".
  EXPECT_EQ(kept.run("cat blorf"), "fail");
  ASSERT_TRUE(add_dic_word(kept.f.ctx, "cat", part_v{}));
  ASSERT_TRUE(add_dic_word(kept.f.ctx, "blorf", part_n{}));
  kept.hooks.edit = 0;
  EXPECT_EQ(kept.run("cat blorf"), R"([t("cat"),t("blorf")])");
  EXPECT_EQ(kept.table(),
            "tw(\"cat\",\"cat\",n([]),1)\ntw(\"cat\",\"cat\",v([]),1)\n"
            "tw(\"blorf\",\"blorf\",n([]),1)\n");
}

TEST(FrontToken, BoundariesAndBlanks) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {" \t\r\n\v\f\x1a" "abc_1d.", "abc_1d"},
      {"_go", "_"},
      {"12.5e-3x", "12.5e-3"},
      {"1.5e+3", "1.5e+3"},
      {"3.e5", "3"},
      {"0x", "0"},
      {"0xg", "0"},
      {"0o78", "0o7"},
      {"\xc0\xe1\xe2 x", "\xc0\xe1\xe2"},  // Cyrillic letters make a name
      {"'s", "'"},
  };
  for (const auto& [text, want] : rows) {
    auto ft = fronttoken(text);
    ASSERT_TRUE(ft) << text;
    EXPECT_EQ(ft->token, want) << text;
  }
  EXPECT_FALSE(fronttoken(" \r\n\x1a"));
  auto ft = fronttoken("  ab cd");
  ASSERT_TRUE(ft);
  EXPECT_EQ(ft->skipped, 2u);
  EXPECT_EQ(ft->rest, " cd");

  const Skipped sk = skipspaces(" \t\n\rx");
  EXPECT_EQ(sk.count, 3);
  EXPECT_EQ(sk.rest, "\rx");
}

}  // namespace
}  // namespace kq::lexicon
