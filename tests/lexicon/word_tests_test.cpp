// The grammar's word tests over a word table filled by scanning against the
// fixture dictionary; the end-of-clause tests; word texts.
// The Context first: the parser's header it brings in (parser/words.h) must
// not see these tests' same-named overloads.
#include "fixture.h"
#include "lexicon/word_tests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lexicon/scanner.h"
#include "lexicon/word_table.h"
#include "lexicon/word_text.h"
#include "platform/facts/text_codec.h"
#include "platform/text/run_error.h"

namespace kq::lexicon {
namespace {

using parser::words1;
using testing::Fixture;
using testing::Word;

// The words a test scans or looks up must be here or in example_words(). "the", "in", "quickly"
// and the forms of "be" are not in the list below, so they have to come from there.
std::vector<Word> grammar_words() {
  std::vector<Word> w = testing::example_words();
  // The last field gives irregular forms by the number that ends the looked-up term: "broken" is
  // listed under 4 and comes back as w("broken","break",v([258,260]),4). Regular forms need no
  // entry: "running" gets 3 and "does" gets 5 without being listed. "red" appears twice so that
  // one written word has both an adjective and a noun analysis.
  const std::vector<Word> more = {
      {"red", part_adj{}, {}},
      {"red", part_n{}, {}},
      {"cat", part_n{}, {}},
      {"run", part_v{{512}}, {}},
      {"break", part_v{{258, 260}}, {{2, "broke"}, {4, "broken"}}},
      {"take", part_v{{258, 260}}, {{2, "took"}, {4, "taken"}}},
      {"do", part_v{{258, 260}}, {{2, "did"}, {4, "done"}}},
      {"have", part_v{{258, 260, 261}}, {{2, "had"}, {4, "had"}, {5, "has"}}},
      {"his", part_pro{"poss"}, {}},
      {"her", part_pro{"pers"}, {}},
      {"it", part_pro{"pers"}, {}},
      {"you", part_pro{"pers"}, {}},
      {"me", part_pro{"pers"}, {}},
      {"this", part_pro{"demo"}, {}},
      {"who", part_pro{"int"}, {}},
      {"what", part_pro{"int"}, {}},
      {"whom", part_pro{"int"}, {}},
      {"which", part_pro{"rel"}, {}},
      {"somebody", part_pro{"indef"}, {}},
      {"many", part_adj{}, {}},
      {"much", part_adv{}, {}},
  };
  w.insert(w.end(), more.begin(), more.end());
  return w;
}

// The fixture dictionary with one sentence scanned: its word table.
struct Table {
  // Must outlive any reference got from t(), since that points into this fixture's context.
  Fixture f{grammar_words()};
  Table() {
    ScanFacts hooks;
    // The scan is run for its side effect on f.ctx.words. The tokens are only checked for success,
    // so a test word has to be in this sentence, in the very form the test uses, before a lookup
    // can find it.
    auto toks = tokl(f.ctx, hooks, 0,
                     "red running broken takes his her it you me this who what whom which "
                     "somebody many much does has is was cat quickly the in");
    // A constructor cannot use ASSERT_TRUE, so the result is kept here and each test that builds a
    // Table asserts it before reading the table.
    ok = f.ok && toks.has_value();
  }
  const words_facts& t() const { return f.ctx.words; }
  bool ok = false;
};

// Folds success and failure into one string, so a row can state either outcome in its want column.
std::string text(const Slot& s) { return s ? facts::to_text(*s) : "fail"; }

// Builds a word token. It shares its name with Table::t(), which returns the table: in
// r.test(tb.t(), ...) the table is meant, in t("red") the token.
onetok t(std::string w) { return onetok_t{std::move(w)}; }

TEST(WordTests, TokenTests) {
  Table tb;
  ASSERT_TRUE(tb.ok);
  using Test = Slot (*)(const words_facts&, const onetok&);
  // Test has the exact signature of the token overloads, so naming a function in a row selects
  // that overload. The name is repeated as text because a function pointer prints nothing useful
  // in a failure message.
  struct Row {
    const char* name;
    Test test;
    onetok tok;
    std::string want;
  };
  // is_noun and is_noun_so hand a call token back unchanged, which is this text; is_det, is_noun_s
  // and the rest of the rows using it expect "fail".
  const std::string fun = R"(fun("f",[i(1)]))";
  const onetok fun_tok = onetok_fun{"f", {terms::st::i(1)}};
  // Rows for one word are meant to be read against each other. "red" gives its adjective to is_det
  // and its noun to is_noun. "her" passes is_noun and is_noun_so but not is_noun_s, while "who"
  // passes is_noun_s and is_noun_so but not is_noun. The integer 5 passes is_det and is_det1 but
  // is no noun.
  const std::vector<Row> rows = {
      // An adjective before a noun analysis; the participles; the pronouns.
      {"is_det", is_det, t("red"), R"(w("red","red",adj([]),1))"},
      {"is_det", is_det, t("running"), R"(w("running","run",v([512]),3))"},
      {"is_det", is_det, t("broken"), R"(w("broken","break",v([258,260]),4))"},
      {"is_det", is_det, t("takes"), "fail"},
      {"is_det", is_det, t("his"), R"(w("his","his",pro("poss"),1))"},
      {"is_det", is_det, t("this"), R"(w("this","this",pro("demo"),1))"},
      {"is_det", is_det, t("cat"), R"(w("cat","cat",n([]),1))"},
      {"is_det", is_det, t("in"), "fail"},
      {"is_det", is_det, onetok_i{5}, "i(5)"},
      {"is_det", is_det, onetok_r{2.5}, "r(2.5)"},
      {"is_det", is_det, onetok_s{"x"}, R"(s("x"))"},
      {"is_det", is_det, onetok_p{{"JOHN"}}, R"(p(["JOHN"]))"},
      {"is_det", is_det, onetok_v{"@X"}, R"(v("@X"))"},
      {"is_det", is_det, fun_tok, "fail"},
      {"is_det1", is_det1, t("red"), R"(w("red","red",adj([]),1))"},
      {"is_det1", is_det1, t("cat"), "fail"},
      {"is_det1", is_det1, onetok_i{5}, "i(5)"},
      {"is_det1", is_det1, onetok_s{"x"}, "fail"},
      {"is_noun", is_noun, t("red"), R"(w("red","red",n([]),1))"},
      {"is_noun", is_noun, t("his"), R"(w("his","his",pro("poss"),1))"},
      {"is_noun", is_noun, t("her"), R"(w("her","her",pro("pers"),1))"},
      {"is_noun", is_noun, t("it"), R"(w("it","it",pro("pers"),1))"},
      {"is_noun", is_noun, t("who"), "fail"},
      {"is_noun", is_noun, onetok_i{5}, "fail"},
      {"is_noun", is_noun, fun_tok, fun},
      {"is_noun_s", is_noun_s, t("her"), "fail"},
      {"is_noun_s", is_noun_s, t("me"), "fail"},
      {"is_noun_s", is_noun_s, t("you"), R"(w("you","you",pro("pers"),1))"},
      {"is_noun_s", is_noun_s, t("who"), R"(w("who","who",pro("int"),1))"},
      {"is_noun_s", is_noun_s, t("this"), R"(w("this","this",pro("demo"),1))"},
      {"is_noun_s", is_noun_s, fun_tok, "fail"},
      {"is_noun_s", is_noun_s, onetok_v{"@X"}, R"(v("@X"))"},
      {"is_noun_so", is_noun_so, t("who"), R"(w("who","who",pro("int"),1))"},
      {"is_noun_so", is_noun_so, t("her"), R"(w("her","her",pro("pers"),1))"},
      {"is_noun_so", is_noun_so, fun_tok, fun},
      {"is_noun_so", is_noun_so, onetok_r{1}, "fail"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(text(r.test(tb.t(), r.tok)), r.want) << r.name << " " << facts::to_text(r.tok);
}

TEST(WordTests, WordTests) {
  Table tb;
  ASSERT_TRUE(tb.ok);
  using Test = Slot (*)(const words_facts&, std::string_view);
  // Here Test takes a string_view, which picks the text overloads. is_have_be and is_be also have
  // overloads taking a words1, covered in SlotToWord.
  struct Row {
    const char* name;
    Test test;
    const char* word;
    std::string want;
  };
  // Has to list the same numbers as the dictionary's entry for "be", or the "is" and "was" rows
  // fail.
  const std::string be = "v([258,259,260,261,262,263,264,265])";
  // "who", "what" and "whom" all carry pro("int"), so is_who_what and is_what_whom can tell them
  // apart only by the word itself. "many" and "much" show the opposite: an adjective and an
  // adverb, both accepted by is_many_much. The number closing each term is the form found, such as
  // 5 for "has" and 2 for "was".
  const std::vector<Row> rows = {
      {"is_art", is_art, "the", R"(w("the","the",art("def"),1))"},
      {"is_art", is_art, "cat", "fail"},
      {"is_verb", is_verb, "running", R"(w("running","run",v([512]),3))"},
      {"is_adj", is_adj, "red", R"(w("red","red",adj([]),1))"},
      {"is_adv", is_adv, "quickly", R"(w("quickly","quickly",adv([]),1))"},
      {"is_rel", is_rel, "which", R"(w("which","which",pro("rel"),1))"},
      {"is_rel", is_rel, "who", "fail"},
      {"is_prep", is_prep, "in", R"(w("in","in",pre,1))"},
      {"is_do", is_do, "does", R"(w("does","do",v([258,260]),5))"},
      {"is_do", is_do, "has", "fail"},
      {"is_have_be", is_have_be, "has", R"(w("has","have",v([258,260,261]),5))"},
      {"is_have_be", is_have_be, "is", R"(w("is","be",)" + be + ",5)"},
      {"is_be", is_be, "was", R"(w("was","be",)" + be + ",2)"},
      {"is_be", is_be, "has", "fail"},
      {"is_who_what", is_who_what, "who", R"(w("who","who",pro("int"),1))"},
      {"is_who_what", is_who_what, "what", R"(w("what","what",pro("int"),1))"},
      {"is_who_what", is_who_what, "whom", "fail"},
      {"is_what_whom", is_what_whom, "whom", R"(w("whom","whom",pro("int"),1))"},
      {"is_many_much", is_many_much, "many", R"(w("many","many",adj([]),1))"},
      {"is_many_much", is_many_much, "much", R"(w("much","much",adv([]),1))"},
      // A word the table does not hold fails every dictionary test.
      {"is_verb", is_verb, "sleeps", "fail"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(text(r.test(tb.t(), r.word)), r.want) << r.name << " " << r.word;
}

// The probes answer as their slot tests do, for every word of the table, a
// word it does not hold, and each token kind.
TEST(WordTests, ProbesAgreeWithSlotTests) {
  Table tb;
  ASSERT_TRUE(tb.ok);
  // Only "sleeps" is missing from the scanned sentence. The others come up again in the loop
  // below, as does a word with several entries, such as "red"; repeats only check the same thing
  // twice.
  std::vector<std::string> words = {"sleeps", "in", "which", "who", "what", "whom", "somebody"};
  for (const tw& e : tb.t().tws) words.push_back(e.word);
  struct WordProbe {
    const char* name;
    bool (*probe)(const words_facts&, std::string_view);
    Slot (*test)(const words_facts&, std::string_view);
  };
  // Each probe is paired with the slot test whose has_value() it must equal. Changing the accepted
  // words in one of the two alone makes a row fail here.
  const std::vector<WordProbe> probes = {{"art", has_art, is_art},
                                         {"rel", has_rel, is_rel},
                                         {"prep", has_prep, is_prep},
                                         {"who_what", has_who_what, is_who_what},
                                         {"what_whom", has_what_whom, is_what_whom}};
  for (const WordProbe& p : probes)
    for (const std::string& w : words)
      EXPECT_EQ(p.probe(tb.t(), w), p.test(tb.t(), w).has_value()) << p.name << " " << w;
  // One token of each of these kinds that is not a word, including onetok_no, which the tables
  // above leave out. The words are added below as word tokens.
  std::vector<onetok> toks = {onetok_i{5}, onetok_r{1}, onetok_s{"x"}, onetok_p{{"JOHN"}},
                              onetok_v{"@X"}, onetok_fun{"f", {terms::st::i(1)}}, onetok_no{}};
  for (const std::string& w : words) toks.push_back(t(w));
  for (const onetok& k : toks)
    EXPECT_EQ(has_noun_so(tb.t(), k), is_noun_so(tb.t(), k).has_value()) << facts::to_text(k);
}

TEST(WordTests, SlotToWord) {
  Table tb;
  ASSERT_TRUE(tb.ok);
  // The part is compared with the table entry's, so it must repeat the list given to "have" in
  // grammar_words().
  const part have = part_v{{258, 260, 261}};
  const part be = part_v{testing::kBe};
  EXPECT_EQ(is_have_be(tb.t(), words1{parser::words1_w{"has", "have", have, 5}}), "has");
  // Only the very entry of the table counts.
  EXPECT_FALSE(is_have_be(tb.t(), words1{parser::words1_w{"has", "have", have, 2}}));
  EXPECT_EQ(is_have_be(tb.t(), words1{parser::words1_w{"is", "be", be, 5}}), "is");
  // The text lookup of "was" answers with form 2, yet form 8 is found here too: the word has more
  // than one entry, and this overload searches beyond the first.
  EXPECT_EQ(is_be(tb.t(), words1{parser::words1_w{"was", "be", be, 8}}), "was");
  // Same word, base and number, but an empty verb list: the part has to match the entry as well.
  EXPECT_FALSE(is_be(tb.t(), words1{parser::words1_w{"was", "be", part_v{}, 8}}));
  // is_be1 reads no table.
  EXPECT_EQ(is_be1(words1{parser::words1_w{"is", "be", part_v{}, 99}}), "is");
  // The number 99 passed above, so the form is not checked, but the part must still be a verb:
  // "is" from "be" as a noun is refused.
  EXPECT_FALSE(is_be1(words1{parser::words1_w{"is", "be", part_n{}, 1}}));
  // Decided by the pronoun class in the slot itself, with no table passed in.
  EXPECT_EQ(is_indef(words1{parser::words1_w{"somebody", "somebody", part_pro{"indef"}, 1}}),
            "somebody");
  EXPECT_FALSE(is_indef(words1{parser::words1_w{"it", "it", part_pro{"pers"}, 1}}));
}

TEST(WordTests, FallbackEntryOfAnEnteredWord) {
  words_facts t;
  // The unknown entry goes in first on purpose. is_adj passes over it to the adjective with number
  // 1, while is_many_much goes by the word and returns this first entry, number 0.
  t.add({"many", "many", part_unknown{}, 0});
  t.add({"many", "many", part_adj{}, 1});
  EXPECT_EQ(text(is_adj(t, "many")), R"(w("many","many",adj([]),1))");
  EXPECT_EQ(text(is_many_much(t, "many")), R"(w("many","many",unknown,0))");
}

TEST(WordTests, FixedLists) {
  // With one argument is_modal yields a flag; with two it checks the flag it is given. So
  // is_modal("should", 0) is true and is_modal("should", 1) false, because the flag of "should" is
  // 0. is_have_be1 works the same way.
  EXPECT_EQ(is_modal("must"), 1);
  // The base forms: "should" is a form of "shall", a modal as "can" is.
  EXPECT_EQ(is_modal("shall"), 1);
  EXPECT_TRUE(is_modal_q("shall", 1));
  EXPECT_EQ(is_modal("will"), 0);
  EXPECT_EQ(is_modal("should"), 0);
  EXPECT_EQ(is_modal("ought"), 0);
  EXPECT_TRUE(is_modal("should", 0));
  EXPECT_FALSE(is_modal("should", 1));
  // is_modal_q does not follow is_modal here: "ought" has flag 0 there but is accepted with 1
  // here. The two cannot stand in for each other.
  EXPECT_TRUE(is_modal_q("ought", 1));
  EXPECT_FALSE(is_modal_q("should", 1));
  EXPECT_EQ(is_have_be1("be"), 1);
  EXPECT_EQ(is_have_be1("do"), 0);
  EXPECT_TRUE(is_have_be1("do", 0));
  EXPECT_FALSE(is_have_be1("do", 1));

  // Maps a verb's form number to a participle kind: 3, as in "running", gives 1, and 4, as in
  // "broken", gives 2. Form 5, as in "has", is no participle.
  EXPECT_EQ(is_participle(3), 1);
  EXPECT_EQ(is_participle(4), 2);
  EXPECT_FALSE(is_participle(5));

  EXPECT_TRUE(is_command("write"));
  EXPECT_TRUE(is_command("contents"));
  EXPECT_FALSE(is_command("stop"));
  EXPECT_TRUE(is_command1("remember sentence"));
  EXPECT_FALSE(is_command1("end"));
  EXPECT_TRUE(is_compar(">="));
  EXPECT_FALSE(is_compar("<>"));

  // An argument is judged together with its command: "compile to" goes with "block" but not with
  // "end block", which takes "compile".
  EXPECT_TRUE(simple_comm_arg("block", onetok_s{"compile to"}));
  EXPECT_TRUE(simple_comm_arg("end block", onetok_s{"compile"}));
  EXPECT_FALSE(simple_comm_arg("end block", onetok_s{"compile to"}));
  EXPECT_TRUE(simple_comm_arg("end block", onetok_s{"rules"}));
  // The argument must be a string token; the same text as a word token is refused.
  EXPECT_FALSE(simple_comm_arg("block", t("rules")));
  EXPECT_TRUE(simple_comm_arg1("behavior"));
  EXPECT_FALSE(simple_comm_arg1("block"));

  // The first field is the word as written, the second the conjunction it counts as, so "but" is
  // kept but joins like "and". A comma leaves both empty.
  EXPECT_EQ(is_separator(onetok_comma{}), (Separator{"", ""}));
  EXPECT_EQ(is_separator(t("but")), (Separator{"but", "and"}));
  EXPECT_EQ(is_separator(t("or")), (Separator{"or", "or"}));
  EXPECT_FALSE(is_separator(onetok_semicolon{}));
  // The empty text is what a comma's separator holds, so a comma counts as "and".
  EXPECT_TRUE(is_and(""));
  EXPECT_TRUE(is_and("but"));
  EXPECT_FALSE(is_and("or"));

  EXPECT_EQ(prn_obj_case_obj("i"), "me");
  EXPECT_EQ(prn_obj_case_obj("whoever"), "whomever");
  EXPECT_EQ(prn_obj_case_subj("whom"), "who");
  // A form already in the object case has no mapping and gives no result, rather than itself.
  EXPECT_FALSE(prn_obj_case_obj("me"));
  EXPECT_TRUE(may_be_det("neither"));
  EXPECT_FALSE(may_be_det("this"));
  EXPECT_TRUE(may_be_noun("nothing"));
  EXPECT_TRUE(may_be_obj("her"));
  // "her" is an object only, whereas "it" below may be either.
  EXPECT_FALSE(may_be_subj("her"));
  EXPECT_TRUE(may_be_subj("it"));
  EXPECT_TRUE(may_be_obj("it"));
}

TEST(WordTests, SemanticLookups) {
  std::vector<std::pair<std::string, std::string>> is0 = {{"noon", "time"}};
  auto lookup = [&](std::string_view w, std::string_view c) {
    for (const auto& [a, b] : is0)
      if (a == w && b == c) return true;
    return false;
  };
  // The facts hold no pair for "time" itself, so this passes without one; "noon" passes through
  // its pair with "time".
  EXPECT_TRUE(is_time("time", lookup));
  EXPECT_TRUE(is_time("noon", lookup));
  EXPECT_FALSE(is_time("tree", lookup));

  // Counts the calls to the callback. Equal words must be answered without it, so the count stays
  // 0 for "dog" and "dog" and becomes 1 for "dog" and "animal".
  int asked = 0;
  auto is_a1 = [&](std::string_view, std::string_view, std::string_view prev) {
    ++asked;
    // The first question is asked with an empty previous word.
    EXPECT_EQ(prev, "");
    return true;
  };
  EXPECT_TRUE(is_a("dog", "dog", is_a1));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(is_a("dog", "animal", is_a1));
  EXPECT_EQ(asked, 1);
}

TEST(WordTable, EndTests) {
  const onetok stop = onetok_fullstop{};
  struct Row {
    onetokl toks;
    bool tom, tom1, tom2;
  };
  // An empty list ends a clause for all three tests. A full stop does so only as the last token:
  // with "x" after it, all three are false. tom also accepts a semicolon, "if" and the whole of
  // "so as to" with more tokens following, but not "so as" alone. tom2 refuses the question and
  // exclamation marks and is the only one to accept a closing parenthesis.
  const std::vector<Row> rows = {
      {{}, true, true, true},
      {{stop}, true, true, true},
      {{onetok_questionmark{}}, true, true, false},
      {{onetok_exclmmark{}}, true, true, false},
      {{stop, t("x")}, false, false, false},
      {{onetok_semicolon{}, t("x")}, true, false, false},
      {{t("if"), t("x")}, true, false, false},
      {{t("so"), t("as"), t("to"), t("x")}, true, false, false},
      {{t("so"), t("as"), t("x")}, false, false, false},
      {{onetok_rpar{}, t("x")}, false, false, true},
  };
  // A failure prints the row's index, counted from 0.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(tom(rows[i].toks), rows[i].tom) << i;
    EXPECT_EQ(tom1(rows[i].toks), rows[i].tom1) << i;
    EXPECT_EQ(tom2(rows[i].toks), rows[i].tom2) << i;
  }
  // "or" turns 0 into 1; the other two calls return the flag they were given.
  EXPECT_EQ(set_sep_yesno("and", 1), 1);
  EXPECT_EQ(set_sep_yesno("or", 0), 1);
  EXPECT_EQ(set_sep_yesno("but", 0), 0);
}

// Stand-in neighbours of the word texts.
struct TextHooks final : WordTextHooks {
  // Returned by write_q_flag(); a test switches it on to get the texts used in questions.
  bool question = false;
  std::vector<terms::sterm> values;  // the values of every proc_var asked
  std::optional<double> value;       // of every expression
  bool write_q_flag() const override { return question; }
  // Ignores the variable's name and offers the values in order, stopping at the first one the
  // callback accepts. The result says whether any was accepted, so an empty list gives false.
  bool proc_vars(std::string_view, FnRef<bool(const terms::sterm&)> each) override {
    for (const auto& v : values)
      if (each(v)) return true;
    return false;
  }
  std::optional<double> eval(const terms::sterm&) override { return value; }
};

TEST(WordText, BaseAndWrittenTexts) {
  TextHooks h;
  const words1 went = parser::words1_w{"went", "go", part_v{{258, 260}}, 2};
  // word_str gives the base and wform_str the form as written. The two-argument word_str compares
  // with the base, so it accepts "go" and refuses "went".
  EXPECT_EQ(lexicon::word_str(went), "go");
  EXPECT_EQ(lexicon::wform_str(h, went), "went");
  EXPECT_TRUE(lexicon::word_str(went, "go"));
  EXPECT_FALSE(lexicon::word_str(went, "went"));

  const words1 abc = parser::words1_s{"abc"};
  EXPECT_EQ(lexicon::word_str(abc), "abc");
  // Only the written text puts a string in quotes.
  EXPECT_EQ(lexicon::wform_str(h, abc), "\"abc\"");

  const words1 named = parser::named{"@X"};
  EXPECT_EQ(lexicon::wform_str(h, named), "@X");
  // Stays on for the rest of this test, so the wform_str calls below also run with it. A named
  // variable is then written as nothing, while word_str, which takes no hooks, still gives "@X".
  h.question = true;
  EXPECT_EQ(lexicon::wform_str(h, named), "");
  EXPECT_EQ(lexicon::word_str(named), "@X");

  // For an empty slot word_str1 gives an empty text, where word_str gives no result at all.
  EXPECT_EQ(lexicon::word_str1(words1{parser::nil{}}), "");
  EXPECT_EQ(lexicon::word_str1(words1{parser::nil1{}}), "");
  EXPECT_FALSE(lexicon::word_str(words1{parser::nil{}}));
  EXPECT_FALSE(lexicon::word_str(words1{parser::words1_i{3}}));
  EXPECT_EQ(lexicon::wform_str(h, words1{parser::words1_i{-3}}), "-3");
  EXPECT_EQ(lexicon::wform_str(h, words1{parser::words1_r{0.5}}), "0.5");
  EXPECT_FALSE(lexicon::wform_str(h, words1{parser::words1_fun{"f", {}}}));

  // Name parts are held surname first and written surname last.
  const words1 name = parser::words1_p{{"SMITH", "JOHN"}};
  EXPECT_EQ(lexicon::word_str(name), "JOHN SMITH");
  EXPECT_EQ(lexicon::wform_str(h, name), "JOHN SMITH");

  const words1 exp = parser::words1_e{terms::st::i(1)};
  h.value = 4;
  EXPECT_EQ(lexicon::wform_str(h, exp), "4");
  // Without a value from eval, the expression is written as a fixed placeholder instead of
  // failing.
  h.value.reset();
  EXPECT_EQ(lexicon::wform_str(h, exp), "_Expression");
}

TEST(WordText, ProgramVariables) {
  TextHooks h;
  const words1 n = parser::words1_v{"@N"};
  // With no values to offer, the variable's own name is written.
  EXPECT_EQ(lexicon::wform_str(h, n), "@N");
  // The first value with a text counts.
  h.values = {terms::st::a("x"), terms::st::i(3), terms::st::r(2.5)};
  // The value a("x") has no text and is passed over; i(3) is accepted, so 2.5 is never reached.
  EXPECT_EQ(lexicon::wform_str(h, n), "3");
  h.values = {terms::st::r(2.5)};
  EXPECT_EQ(lexicon::wform_str(h, n), "2.5");
  // A real is cut to six digits, and 2.5 above shows that no zeros are added to fill them.
  EXPECT_EQ(proc_var_str(terms::st::r(1.0 / 3)), "0.333333");
  EXPECT_EQ(proc_var_str(terms::st::s("t")), "t");
  EXPECT_FALSE(proc_var_str(terms::st::n()));
}

TEST(WordText, ProperNames) {
  EXPECT_EQ(prop_str({"THE"}), "THE");
  EXPECT_EQ(prop_str({"SMITH", "JOHN"}), "JOHN SMITH");
  // Lower-case parts get a capital each; parts already in capitals, as above, are left alone.
  EXPECT_EQ(prop_str({"smith", "john"}), "John Smith");
  EXPECT_FALSE(prop_str({}));
  // One empty part fails the whole name, as does an empty list.
  EXPECT_FALSE(prop_str({"A", ""}));
  EXPECT_TRUE(prop_str({"SMITH", "JOHN"}, "JOHN SMITH"));
  EXPECT_FALSE(prop_str({"SMITH", "JOHN"}, "SMITH JOHN"));
}

TEST(WordText, EngineTermNumbers) {
  inference::Store s;
  const inference::term two = s.i(2), half = s.r(0.5);
  // Integers and reals both come out as doubles, in list order.
  EXPECT_EQ(to_relist(s, s.mk_list({two, half})), (std::vector<double>{2.0, 0.5}));
  // One element that is not a number fails the whole list instead of being skipped.
  EXPECT_FALSE(to_relist(s, s.mk_list({two, s.a("x")})));
  // An empty list is a success with no numbers, distinct from the failure above.
  EXPECT_EQ(to_relist(s, s.mk_list({})), std::vector<double>{});
  EXPECT_EQ(is_num1(s, half), 0.5);
  EXPECT_EQ(is_num1(s, two), 2.0);
  // A string of digits is not converted.
  EXPECT_FALSE(is_num1(s, s.s("2")));

  // True only if the call throws RunError with code 1040. Returning normally or another code gives
  // false, and an exception of another type escapes and fails the test.
  auto unbound = [](auto f) {
    try {
      f();
    } catch (const RunError& e) {
      return e.code() == 1040;
    }
    return false;
  };
  // An unbound variable is an error, not a plain failure, wherever it stands: as the whole list,
  // as an element, as the number itself, or inside a real whose kind is already known.
  EXPECT_TRUE(unbound([&] { to_relist(s, s.fresh()); }));
  EXPECT_TRUE(unbound([&] { to_relist(s, s.mk_list({two, s.fresh()})); }));
  EXPECT_TRUE(unbound([&] { is_num1(s, s.fresh()); }));
  EXPECT_TRUE(unbound([&] { is_num1(s, s.mk(inference::talt::r, {s.fresh()})); }));

  // The kind is checked first because only a string term's first argument is read as text here. An
  // unknown name gives no value.
  auto style = [&](inference::term t) -> std::optional<std::int32_t> {
    if (!s.is(t, inference::talt::s)) return std::nullopt;
    const std::string_view w = s.text(s.arg(t, 0));
    if (w == "bold") return 1;
    if (w == "italic") return 2;
    if (w == "underline") return 4;
    return std::nullopt;
  };
  // The styles come back one by one in list order, 2 then 1, and are not added up to 3.
  EXPECT_EQ(to_fontstyles(s, s.mk_list({s.s("italic"), s.s("bold")}), style),
            (std::vector<std::int32_t>{2, 1}));
  // One unknown style name fails the whole list, although "italic" is known.
  EXPECT_FALSE(to_fontstyles(s, s.mk_list({s.s("italic"), s.s("big")}), style));
}

}  // namespace
}  // namespace kq::lexicon
