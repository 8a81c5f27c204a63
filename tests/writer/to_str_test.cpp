// Stored phrases held by the engine back to text.

#include "writer/to_str.h"

#include "fixture.h"
#include "terms/convert.h"

namespace kq::writer::testing {
namespace {

using terms::sterm;
namespace st = terms::st;

// An engine term with no unbound parts, or a compound whose tag is still
// unbound (`tag_unbound`): the tag is bound to each kind tried and put back
// when the case fails.
class HeldPhrase final : public EnginePhrase {
 public:
  // The tag_unbound argument matters for compounds only: other terms are turned away by as_kind
  // and handed out by as_stored whatever its value.
  explicit HeldPhrase(sterm t, bool tag_unbound = false) : t_(std::move(t)), tag_unbound_(tag_unbound) {}
  std::vector<std::string> tried;

  // The tag is recorded before any test, so the list also holds the kinds that did not fit. True
  // means that the tag fits and the callback accepted the term.
  bool as_kind(std::string_view tag, FnRef<bool(const sterm&)> use) override {
    tried.emplace_back(tag);
    auto* c = t_.get_if<terms::sterm_c>();
    if (!c) return false;
    if (tag_unbound_) {
      // The callback sees a copy with the tag filled in. The held term is replaced only after the
      // callback accepts, so a refused kind leaves the tag unbound for the next attempt.
      sterm bound = st::c(std::string(tag), c->elems);
      if (!use(bound)) return false;
      t_ = bound;
      tag_unbound_ = false;
      return true;
    }
    // With a bound tag the callback runs only when the tags are equal, so a phrase is never
    // offered under a foreign kind.
    return c->tag == tag && use(t_);
  }
  std::optional<sterm> as_stored() override {
    if (tag_unbound_ && t_.is<terms::sterm_c>()) throw RunError(1040);
    return t_;
  }
  const sterm& term() const { return t_; }

 private:
  sterm t_;
  bool tag_unbound_;
};

// Each call wraps its term in a new holder, so a tag bound during one write cannot reach the next.
std::optional<std::string> write(const Services& s, sterm t) {
  HeldPhrase h(std::move(t));
  return to_str(s, h);
}

// Unlike the phrase writers, to_str gives text without a leading blank: "the cat", not " the cat".
// The rows from "reads" onward hold single words instead of phrases.
TEST_F(WriterTest, StoredPhrasesOfEachKind) {
  const nounp the_table = NP(N("table"), Det(N("the")));
  const nounp the_cat = NP(N("cat"), Det(N("the")));
  const verbp1 reads{VP(V("reads", "read", 5), Obj(NP(N("books"))))};
  const predp pred = Pred(reads);
  const adv_m mods = Mods({{AdvAp(Adv("often")), ""}, {AdvA(Adv("quickly")), ""}});
  const std::pair<std::optional<sterm>, std::string> cases[] = {
      {terms::prepp_list(PP("on", the_table)), "on the table"},
      {terms::subjp_list(Subj(the_cat)), "the cat"},
      {terms::nounp_list(the_cat), "the cat"},
      {terms::nounp1_list(NP1(N("cat"), Det(N("the")))), "the cat"},
      {terms::predp_list(pred), "reads books"},
      {terms::verbp_list(*pred.as<predp_p>().vp), "reads books"},
      {terms::verbp1_list(reads), "reads books"},
      {terms::dirobj_list(Obj(the_cat)), "the cat"},
      {terms::adv_m_list(mods), "often, quickly"},
      {terms::adv_m1_list(AdvA(Adv("quickly"))), "quickly"},
      {terms::indirobj_list(IObj({{PP("to", NP(N("Mary"))), ""}})), "to Mary"},
      {terms::determ_list(Det(N("the"))), "the"},
      {st::w("reads", "read", verb_cls(), 5), "reads"},
      {st::i(42), "42"},
      {st::s("x"), "\"x\""},
      {st::p({"SMITH", "JOHN"}), "JOHN SMITH"},
  };
  for (const auto& [t, want] : cases) {
    // The conversions to terms can fail, so the optional is checked with ASSERT_TRUE before it is
    // dereferenced below.
    ASSERT_TRUE(t) << want;
    EXPECT_EQ(write(s, *t), want);
  }
}

TEST_F(WriterTest, StoredPhrasesThatGiveNoText) {
  const sterm empty_mods = st::c("am", {st::ml(0, st::n())});
  // The tag "am" fits, but an empty list of modifiers has nothing to write. The answer is then no
  // text, not an empty string.
  EXPECT_EQ(write(s, empty_mods), std::nullopt);
  EXPECT_EQ(write(s, st::c("xx", {st::a("n")})), std::nullopt);
  // Tags compare whole and case-sensitively.
  auto np = terms::nounp_list(NP(N("cat")));
  ASSERT_TRUE(np);
  // A changed copy, so that the second variant below starts again from the good "np" term.
  sterm upper = *np;
  upper.as<terms::sterm_c>().tag = "NP";
  EXPECT_EQ(write(s, upper), std::nullopt);
  sterm trailing = *np;
  trailing.as<terms::sterm_c>().tag = "np ";
  EXPECT_EQ(write(s, trailing), std::nullopt);
  // A kind whose parts do not convert fails in every case.
  EXPECT_EQ(write(s, st::c("sp", {st::i(1)})), std::nullopt);
  EXPECT_EQ(write(s, st::fun("sum", {})), std::nullopt);
}

TEST_F(WriterTest, KindsAreTriedInOrderAndAnUnboundTagIsBoundToTheFirstThatWrites) {
  auto sp = terms::subjp_list(Subj(NP(N("cat"))));
  ASSERT_TRUE(sp);
  HeldPhrase h(st::c("?", sp->as<terms::sterm_c>().elems), true);
  EXPECT_EQ(to_str(s, h), "cat");
  // The first kind tried already writes the parts, so the search stops after a single entry.
  EXPECT_EQ(h.tried, std::vector<std::string>{"sp"});
  // The binding outlasts the call: the "?" has been replaced for good by the kind that succeeded.
  EXPECT_EQ(h.term().as<terms::sterm_c>().tag, "sp");

  // Parts that fit no kind: every case is tried, then the word case stops
  // the run.
  HeldPhrase odd(st::c("?", {st::i(1), st::i(2), st::i(3)}), true);
  try {
    to_str(s, odd);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 1040);
  }
  // Twelve kinds are refused, ending with "d". The word case then asks for the whole term through
  // as_stored, which raises 1040 because the tag is still unbound.
  EXPECT_EQ(odd.tried.size(), 12u);
  EXPECT_EQ(odd.tried.back(), "d");
}

TEST_F(WriterTest, StoredPhraseKeepsQuestionModeOfTheWriters) {
  flags.write_q = 1;
  // The variable in the subject slot writes nothing in question mode, and to_str reports that as
  // no text. A subject with real words is written as usual in the same mode.
  EXPECT_EQ(write(s, st::c("sp", {st::v("X")})), std::nullopt);
  auto np = terms::subjp_list(Subj(NP(N("cat"))));
  EXPECT_EQ(write(s, *np), "cat");
}

}  // namespace
}  // namespace kq::writer::testing
