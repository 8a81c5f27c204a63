// The declared term types: defaults end, copies are deep, equality is by value.
#include <gtest/gtest.h>

#include "syntax/part.h"
#include "syntax/token.h"
#include "syntax/tree.h"
#include "terms/kbentry.h"
#include "syntax/sterm.h"
#include "../support/thread_stack.h"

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

// A left-deep tree of `depth` levels through every kind of link a term has
// (a list of arguments, two boxes, one box), built without a deep copy.
sterm deep_term(int depth) {
  sterm t = st::i(0);
  for (int k = 1; k <= depth; ++k) {
    switch (k % 3) {
      case 0: {
        terms::sterml args;
        args.reserve(2);
        args.push_back(std::move(t));
        args.push_back(st::i(k));
        t = st::c("+", std::move(args));
        break;
      }
      case 1:
        t = st::l(std::move(t), st::i(k));
        break;
      default:
        t = st::e(std::move(t));
    }
  }
  return t;
}

// The levels and the sum of the integers along the left spine, walked in a loop.
std::pair<int, long> spine(const sterm& top) {
  int levels = 0;
  long sum = 0;
  for (const sterm* t = &top;; ++levels) {
    if (auto* c = t->get_if<terms::sterm_c>()) {
      sum += c->elems[1].as<terms::sterm_i>().value;
      t = &c->elems[0];
    } else if (auto* l = t->get_if<terms::sterm_l>()) {
      sum += l->second->as<terms::sterm_i>().value;
      t = &*l->first;
    } else if (auto* e = t->get_if<terms::sterm_e>()) {
      t = &*e->exp;
    } else {
      return {levels, sum};
    }
  }
}

TEST(TermTypes, DeepTermsAreCopiedAndFreedOnASmallStack) {
  constexpr int kDepth = 100000;
  test::on_thread_stack(std::size_t{128} << 10, [&] {
    sterm t = deep_term(kDepth);
    const auto shape = spine(t);
    EXPECT_EQ(shape.first, kDepth);
    {
      sterm copy = t;  // NOLINT(performance-unnecessary-copy-initialization)
      EXPECT_EQ(spine(copy), shape);
      sterm assigned = st::a("x");
      assigned = copy;
      EXPECT_EQ(spine(assigned), shape);
      // A copy's parts are its own.
      copy.as<terms::sterm_l>().second = st::i(-1);
      EXPECT_EQ(spine(t), shape);
    }
    // A deep list of phrases, a vector of deep terms and a box of one.
    llnounps list{nil{}};
    for (int k = 0; k < kDepth; ++k) {
      nounp1 n = nounp1_n{determ{nil{}}, words1{words1_s{"cat"}}, relcl{nil{}}};
      list = llnounps{ll<nounp1, llnounps>{"", std::move(n), std::move(list)}};
    }
    llnounps list_copy = list;
    std::vector<sterm> terms_copy(3, t);
    facts::Box<sterm> boxed(t);
    EXPECT_EQ(spine(*boxed), shape);
  });
}

}  // namespace
}  // namespace kq
