// Parse trees are values; their lists are chains of boxed links.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "syntax/tree.h"

namespace kq::parser {
namespace {

using Link = ll<words1, llwords>;

llwords chain_of(int n) {
  llwords c{nil{}};
  for (int i = 0; i < n; ++i) c = llwords{Link{",", words1{words1_i{i}}, std::move(c)}};
  return c;
}

int length(const llwords& c) {
  int n = 0;
  for (const llwords* p = &c; const auto* l = p->get_if<Link>(); p = &*l->rest) ++n;
  return n;
}

TEST(Tree, LongListsAreFreedInConstantStack) {
  // One nested destructor per link would need far more than the 8 MiB of
  // a main thread for a million links.
  words w{ml<llwords>{0, chain_of(1'000'000)}};
}

TEST(Tree, MovedAndCopiedListsKeepTheirLinks) {
  llwords a = chain_of(5);
  llwords b = a;                 // deep copy
  llwords c = std::move(a);      // a's links move to c
  a = chain_of(2);               // a moved-from list can be reused
  EXPECT_EQ(length(b), 5);
  EXPECT_EQ(length(c), 5);
  EXPECT_EQ(length(a), 2);
  EXPECT_EQ(b, c);
  Link l = std::move(c.as<Link>());  // a moved-from link is freed safely
  EXPECT_EQ(length(llwords{std::move(l)}), 5);
}

}  // namespace
}  // namespace kq::parser
