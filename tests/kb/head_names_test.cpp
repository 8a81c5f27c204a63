// The leaves of a stored head read straight from its binary form agree with
// those found in the entry decoded, for every shape a head takes and for
// bytes that are no entry.
#include <gtest/gtest.h>

#include "kb/head_names.h"
#include "platform/facts/binary_codec.h"
#include "terms/kbentry.h"

namespace kq::kb {
namespace {

using namespace terms;

sterm hn_noun(const std::string& w) { return st::w(w + "s", w, lexicon::part_n{{1, 2}}, 2); }
sterm hn_pronoun(const std::string& w) { return st::w(w, w, lexicon::part_pro{"p"}, 1); }
sterm hn_verb(const std::string& w) { return st::w(w, w, lexicon::part_v{{3}}, 1); }
sterm hn_fact(sterml args) { return st::c("s", std::move(args)); }

std::string hn_entry(sterm head, sterm body = st::a("true")) {
  return facts::to_binary(kbentry{kbentry_c{std::move(head), std::move(body)}});
}

// What the decoded entry gives: whether head_name_leaves goes by its
// leaves, and the leaves.
std::pair<bool, sterml> hn_decoded(std::string_view bytes) {
  try {
    const auto e = facts::from_binary<kbentry>(bytes);
    const auto* c = e.get_if<kbentry_c>();
    const auto* hc = c ? c->head.get_if<sterm_c>() : nullptr;
    std::vector<const sterm*> leaves;
    if (!hc || !head_name_leaves(hc->elems, leaves)) return {false, {}};
    sterml out;
    for (const sterm* l : leaves) out.push_back(*l);
    return {true, out};
  } catch (const RunError&) {
    return {false, {}};
  }
}

sterm hn_nested(int levels, sterm inner) {
  for (int i = 0; i < levels; ++i) inner = st::c("s", {std::move(inner)});
  return inner;
}

TEST(HeadNames, LeavesReadFromTheStoredFormAreThoseOfTheDecodedEntry) {
  const sterm john = st::p({"JOHN"}), mary = st::p({"SMITH", "MARY"});
  const std::string plain = hn_entry(hn_fact({john, hn_noun("dog"), st::s("a text")}));
  struct Case {
    const char* name;
    std::string bytes;
    bool named;
  };
  std::vector<Case> cases = {
      {"names, nouns and a text", plain, true},
      {"pronoun kept, verb left out",
       hn_entry(hn_fact({hn_pronoun("he"), hn_verb("see"), st::i(3), st::r(2.5), st::ch('x')})),
       true},
      {"every kind of nesting",
       hn_entry(hn_fact({st::l(john, st::ll(",", mary, st::ml(1, st::e(hn_noun("cat"))))),
                         st::le(st::s("t")), st::fun("f", {john}), st::pred("p", {mary}),
                         st::comm("c", {hn_noun("fox")}), st::no("n", st::s("u")),
                         st::c("x", {st::n(), st::n1(), st::sck(4), st::col(2)})})),
       true},
      {"a variable", hn_entry(hn_fact({john, st::v("X")})), false},
      {"a variable deep down", hn_entry(hn_fact({st::l(john, st::e(st::v("X")))})), false},
      {"a labelled phrase", hn_entry(hn_fact({st::c("f1", {john})})), false},
      {"a rule's body is not looked at",
       hn_entry(hn_fact({john}), st::c("and", {st::v("X"), hn_fact({mary})})), true},
      {"a head that is no c term", hn_entry(john), false},
      {"a sentence entry", facts::to_binary(kbentry{kbentry_s{}}), false},
      {"nested to the limit", hn_entry(hn_fact({hn_nested(200, john)})), true},
      {"nested too deep", hn_entry(hn_fact({hn_nested(201, john)})), false},
      {"an empty head", hn_entry(hn_fact({})), true},
      {"cut short", plain.substr(0, plain.size() - 3), false},
      {"a byte left over", plain + "x", false},
      {"no bytes", "", false},
      {"an alternative that does not exist",
       std::string("\x00\x01\x00\x00\x00\x00\x01\x00\x00\x00\x7f", 11), false},
  };
  // A count larger than the block: refused as the decoder refuses it.
  std::string big = plain;
  big[10] = '\x7f';  // the high byte of the head's element count
  cases.push_back({"a count past the block", big, false});
  std::string long_tag = plain;
  long_tag[5] = '\x7f';  // the high byte of the head's tag length
  cases.push_back({"a text past the block", long_tag, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [named, want] = hn_decoded(c.bytes);
    ASSERT_EQ(named, c.named) << "the decoded entry is not the case it is meant to be";
    sterml got;
    EXPECT_EQ(head_name_leaves_of_entry(c.bytes, got), named);
    if (named) {
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
}  // namespace kq::kb
