// The calculate command's side of the amounts: calc_amount in mode "o" with
// the kind named by the function, over the clauses after the first, as the
// reactions call it; and the folds of add_amount.
#include "answer_fixture.h"
#include "inference/engine.h"
#include "kb/answer_facts.h"
#include "parser/csynt.h"
#include "terms/accessors.h"

namespace kq::questions::testing {
namespace {

using namespace parser;

class CalculateTest : public AnswerTest {
 protected:
  // "calculate #Kind(@X); Clauses." through calc_amount: its result and the
  // answer file.
  // `kind` replaces the function's name when given.
  Reply calculate(std::string_view text, std::string_view mode = "o", std::string_view kind = "") {
    auto s = parse(text);
    if (!s) return {};
    const auto* b = s->get_if<sent_b>();
    EXPECT_TRUE(b && b->clauses.size() >= 2) << text;
    if (!b || b->clauses.size() < 2) return {};
    auto fun = terms::get_calc_fun(cla_sent(b->clauses.front()));
    EXPECT_TRUE(fun) << text;
    if (!fun) return {};
    sent rest = sent_b{clal(b->clauses.begin() + 1, b->clauses.end())};
    std::filesystem::remove(work / "answer.txt");
    Reply r;
    stream.open_ansstream(ctx);
    r.ok = calc_amount(ctx, mode, kind.empty() ? std::string_view(fun->name) : kind, fun->var, rest,
                       ctx.inference.new_env());
    stream.close_ansstream(ctx);
    r.file = answer_file();
    return r;
  }

  std::vector<double> amounts() {
    std::vector<double> out;
    for (const auto& a : ctx.answers.facts.all<amount>()) out.push_back(a.value);
    return out;
  }
};

TEST_F(CalculateTest, KindsFoldTheValuesOfEveryProof) {
  tell({"the boy has 5 apples.", "the man has 9 apples.", "the boy has 2 apples.",
        "the boy has 9 apples."});
  struct Case {
    const char* kind;
    const char* file;
    std::vector<double> amounts;
  } cases[] = {
      {"amount", " boy has 16 apples.\n", {16}},
      {"min", " boy has 2 apples.\n", {2}},
      {"max", " boy has 9 apples.\n", {9}},
      {"mean", " boy has 5.33333 apples.\n", {16.0 / 3}},
      // any other name keeps every value and answers with the first
      {"sum", " boy has 5 apples.\n", {5, 2, 9}},
  };
  for (const auto& c : cases) {
    auto r = calculate(std::string("calculate #") + c.kind + "(@X); the boy has @X apples.");
    EXPECT_TRUE(r.ok) << c.kind;
    EXPECT_EQ(r.file, c.file) << c.kind;
    EXPECT_EQ(amounts(), c.amounts) << c.kind;
  }
}

TEST_F(CalculateTest, MeanKeepsItsCount) {
  tell({"the boy has 2 apples.", "the boy has 3 apples.", "the boy has 7 apples."});
  auto r = calculate("calculate #mean(@X); the boy has @X apples.");
  EXPECT_EQ(r.file, " boy has 4 apples.\n");
  EXPECT_EQ(amounts(), (std::vector<double>{4}));
  EXPECT_EQ(ctx.answers.facts.all<num_a>(), (std::deque<num_a>{{3.0}}));
}

TEST_F(CalculateTest, NumCountsEachProofOnce) {
  // The counted variable holds a number in every proof: still one a proof.
  tell({"the boy has 2 apples.", "the boy has 3 apples.", "the boy has 7 apples.",
        "the man has 4 apples."});
  auto r = calculate("calculate #amount(@X); the boy has @X apples.", "o", "num");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(amounts(), (std::vector<double>{3}));
  EXPECT_EQ(r.file, " 3.\n");  // the count as the determiner of a noun with no text
  // A count with no proof: the empty line.
  r = calculate("calculate #amount(@X); the dog has @X apples.", "o", "num");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.file, "\n");
}

TEST_F(CalculateTest, NoValueOrAnUnknownModeGivesTheEmptyLine) {
  tell({"the boy has 2 apples."});
  EXPECT_EQ(calculate("calculate #amount(@X); the dog has @X apples.").file, "\n");
  EXPECT_TRUE(amounts().empty());
  auto r = calculate("calculate #amount(@X); the boy has @X apples.", "x");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.file, "\n");
  EXPECT_EQ(amounts(), (std::vector<double>{2}));  // the value was found all the same
}

TEST_F(CalculateTest, DeterminerWithoutNumbersCountsOne) {
  // d(ml(0, [d1(ml(0, [any]), many)])): words, no number.
  words adv{0, llwords{ll<words1, llwords>{"", words1{words1_w{"any", "any", lexicon::part_pro{"indef"}, 1}},
                                            llwords{nil{}}}}};
  determ1 d1 = determ1_d1{adv, words1{words1_w{"many", "many", lexicon::part_adj{{}}, 1}}};
  determ d = determ_d{determs{0, lldeterms{ll<determ1, lldeterms>{"", d1, lldeterms{nil{}}}}}};
  auto stored = terms::determ_list(d);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(check_num2(ctx, "amount", *stored, ctx.inference.new_env()));
  EXPECT_EQ(amounts(), (std::vector<double>{1}));
  // A word that is no number and no determiner adds nothing.
  EXPECT_FALSE(check_num2(ctx, "amount", terms::st::s("text"), ctx.inference.new_env()));
}

TEST(AddAmount, FoldsByKind) {
  struct Case {
    const char* kind;
    std::vector<double> values;
    std::vector<double> amounts;
    std::vector<double> counts;
  } cases[] = {
      {"amount", {5, 2, 9}, {16}, {}},
      {"min", {5, 2, 9}, {2}, {}},
      {"max", {5, 2, 9}, {9}, {}},
      {"num", {5, 2, 9}, {3}, {}},
      {"mean", {2, 3, 7}, {12}, {3}},
      {"sum", {5, 2, 9}, {5, 2, 9}, {}},
  };
  for (const auto& c : cases) {
    Context ctx;
    for (double v : c.values) add_amount(ctx, c.kind, v);
    std::vector<double> a, n;
    for (const auto& x : ctx.answers.facts.all<amount>()) a.push_back(x.value);
    for (const auto& x : ctx.answers.facts.all<num_a>()) n.push_back(x.value);
    EXPECT_EQ(a, c.amounts) << c.kind;
    EXPECT_EQ(n, c.counts) << c.kind;
  }
  Context ctx;
  EXPECT_FALSE(put_mean(ctx));
  for (double v : {2.0, 3.0, 7.0}) add_amount(ctx, "mean", v);
  EXPECT_TRUE(put_mean(ctx));
  EXPECT_EQ(ctx.answers.facts.first<amount>()->value, 4.0);
}

}  // namespace
}  // namespace kq::questions::testing
