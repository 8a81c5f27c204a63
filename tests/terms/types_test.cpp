// The declared term types: defaults end, copies are deep, equality is by value.
#include <gtest/gtest.h>

#include "syntax/part.h"
#include "syntax/token.h"
#include "syntax/tree.h"
#include "terms/kbentry.h"
#include "syntax/sterm.h"

namespace kq {
namespace {

using namespace parser;
using terms::sterm;
namespace st = terms::st;

TEST(TermTypes, DefaultsOfRecursiveTypesEndAtOnce) {
  nounps list;
  EXPECT_TRUE(list.chain->is<nil>());
  ll<nounp1, llnounps> link;
  EXPECT_TRUE(link.rest->is<nil>());
  sent s;
  EXPECT_TRUE(s.is<sent_n>());
  cla c;
  EXPECT_TRUE(c.is<cla_s>());
  terms::kbentry e;
  EXPECT_TRUE(e.is<terms::kbentry_c>());
}

TEST(TermTypes, CopiesAreDeepAndCompareByValue) {
  nounp1 noun = nounp1_n{determ{nil{}}, words1{words1_s{"cat"}}, relcl{nil{}}};
  nounps list{0, llnounps{ll<nounp1, llnounps>{"", noun, llnounps{nil{}}}}};
  nounps copy = list;
  EXPECT_EQ(copy, list);
  copy.chain->as<ll<nounp1, llnounps>>().item->as<nounp1_n>().noun = words1{words1_s{"dog"}};
  EXPECT_NE(copy, list);

  sterm a = st::c("np1", {st::a("n"), st::s("cat"), st::a("n")});
  sterm b = st::c("np1", {st::a("n"), st::s("cat"), st::a("n")});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, st::c("NP1", {st::a("n"), st::s("cat"), st::a("n")}));
  EXPECT_NE(st::a("n"), st::s("n"));

  lexicon::part v1 = lexicon::part_v{{258, 259}};
  EXPECT_NE(v1, lexicon::part(lexicon::part_v{{259, 258}}));
  EXPECT_NE(v1, lexicon::part(lexicon::part_n{{258, 259}}));

  lexicon::onetokl toks{lexicon::onetok_t{"cat"}, lexicon::onetok_comma{},
                        lexicon::onetok_fun{"add", {st::i(1), st::v("@X")}}};
  EXPECT_EQ(toks.size(), 3u);
  EXPECT_EQ(toks[2], lexicon::onetok(lexicon::onetok_fun{"add", {st::i(1), st::v("@X")}}));
}

}  // namespace
}  // namespace kq
