// The mechanism: readings on request, commits, stopping, and the guard on
// the work of one sentence.

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <vector>

#include "phrase_fixture.h"
#include "platform/thread_stack.h"

namespace kq::parser::testing::phrases {
namespace {

using V = std::vector<std::string>;

std::string repeat(std::string_view piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

class GuardTest : public PhraseTest {
 protected:
  // Runs s_nounp over `text` with a continuation that rejects every
  // reading, so that every reading is tried.
  bool exhaust(Parse& q, std::string_view text, long* readings = nullptr) {
    tokens = toks(text);
    long n = 0;
    bool r = q.run([&] {
      return s_nounp(q, 0, Toks(tokens), [&](Toks, const nounp&) {
        ++n;
        return false;
      });
    });
    if (readings) *readings = n;
    return r;
  }
};

TEST_F(GuardTest, StopAtTheFirstAcceptedReading) {
  tokens = toks("dog and cat");
  int calls = 0;
  bool r = p.run([&] {
    return s_nounp(p, 0, Toks(tokens), [&](Toks, const nounp&) {
      ++calls;
      return true;
    });
  });
  EXPECT_TRUE(r);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(p.depth(), 0);
}

TEST_F(GuardTest, ARunInsideARunKeepsCounting) {
  // The work of one exhaustive search, then a budget of one and a half.
  EXPECT_FALSE(exhaust(p, "dog and cat"));
  Limits lim;
  lim.max_steps = p.steps() + p.steps() / 2;
  Parse q(words, sem, lim);
  tokens = toks("dog and cat");
  // A nested run inside each reading must not reset the counters.
  EXPECT_FALSE(q.run([&] {
    return s_nounp(q, 0, Toks(tokens), [&](Toks, const nounp&) {
      q.run([&] { return s_nounp(q, 0, Toks(tokens), [&](Toks, const nounp&) { return false; }); });
      return false;
    });
  }));
  EXPECT_TRUE(q.limit_hit());
}

TEST_F(GuardTest, CommittingRulesGiveNoSecondReading) {
  // The inner list has several readings; the named phrase takes the first
  // followed by ")".
  EXPECT_EQ(all<nounp>("@np:X ( dog and cat ) and cat",
                       [&](Toks t, Out<nounp> k) { return s_nounp(p, 0, t, k); }),
            V{"fn(\"X\",ml(0,ll(\"and\",n(n,dog:1,n),ll(\"\",n(n,cat:1,n),n)))) @2"});
  // "not" before a prepositional phrase commits to the first phrase after it.
  EXPECT_EQ(all<prepp1>("not to dog and cat",
                        [&](Toks t, Out<prepp1> k) { return s_oneindirobj(p, t, k); })
                .size(),
            1u);
  // One manner modifier gives at most one reading.
  EXPECT_EQ(all<adv_m1>("swimming fish",
                        [&](Toks t, Out<adv_m1> k) { return s_oneadv_mm(p, "", t, k); })
                .size(),
            1u);
}

TEST_F(GuardTest, DeepNestingIsRejected) {
  Parse q(words, sem);
  q.rules.s_stat3 = stat3_stand_in;
  auto start = std::chrono::steady_clock::now();
  for (const std::string& text :
       {repeat("not ", 100000) + "to dog", repeat("@np1:X ( ", 50000) + "dog",
        repeat("that ", 50000) + "dog sleeps", repeat("dog , ", 50000) + "dog"}) {
    tokens = toks(text);
    bool r = q.run([&] {
      return s_indirobj(q, Toks(tokens), [&](Toks, const indirobj&) { return false; }) ||
             s_nounp(q, 0, Toks(tokens), [&](Toks, const nounp&) { return true; });
    });
    EXPECT_FALSE(r);
    EXPECT_TRUE(q.limit_hit());
    EXPECT_EQ(q.depth(), 0);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(GuardTest, TheParseRunsWhereItsDepthLimitFits) {
  // Deep inputs end in the guard, never a signal, on the main thread's stack
  // and on small ones: a parse runs on a stack that holds its depth limit (the
  // thread's side stack when its own is too small), so how deep a rule may
  // reach does not depend on the thread's stack.
  const std::vector<std::string> texts = {
      repeat("dog , ", 20000) + "dog", repeat("that ", 20000) + "dog sleeps",
      repeat("slowly can ", 20000) + "swim", repeat("dog who likes ", 20000) + "dog",
      repeat("dog and ", 2000) + "dog"};
  // `elsewhere`: the deepest rule of every text ran outside the thread's own
  // stack.
  auto deep = [&](std::uintptr_t* used, std::size_t* needed, bool* elsewhere) {
    Limits lim;  // the depth limit as the program has it
    Parse q(words, sem, lim);
    q.rules.s_stat3 = stat3_stand_in;
    *needed = q.stack_needed();
    const StackBounds own = thread_stack();
    *elsewhere = true;
    for (const std::string& text : texts) {
      onetokl tk = toks(text);
      std::uintptr_t top = 0;
      q.run([&] {
        char base;
        top = reinterpret_cast<std::uintptr_t>(&base);
        return s_predp(q, Toks(tk), [&](Toks, const predp&) { return false; }) ||
               s_subjp(q, Toks(tk), [&](Toks, const subjp&) { return false; });
      });
      EXPECT_TRUE(q.limit_hit()) << text.substr(0, 20);
      EXPECT_EQ(q.depth(), 0);
      *used = std::max(*used, top - q.stack_low());
      if (q.stack_low() >= own.low && q.stack_low() < own.low + own.size) *elsewhere = false;
    }
  };
  std::uintptr_t main_used = 0;
  std::size_t needed = 0;
  bool main_elsewhere = false;
  deep(&main_used, &needed, &main_elsewhere);
  std::cout << "stack at the guard on the main thread: " << main_used << " bytes\n";
  EXPECT_LT(main_used, needed);
  for (std::size_t size : {std::size_t{1} << 20, std::size_t{4} << 20}) {
    std::uintptr_t used = 0;
    bool elsewhere = false;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size);
    pthread_t th;
    struct Arg {
      decltype(deep)* f;
      std::uintptr_t* used;
      std::size_t* needed;
      bool* elsewhere;
    } arg{&deep, &used, &needed, &elsewhere};
    ASSERT_EQ(pthread_create(
                  &th, &attr,
                  [](void* a) -> void* {
                    auto* x = static_cast<Arg*>(a);
                    (*x->f)(x->used, x->needed, x->elsewhere);
                    return nullptr;
                  },
                  &arg),
              0);
    pthread_join(th, nullptr);
    pthread_attr_destroy(&attr);
    std::cout << "on a stack of " << size << " bytes: " << used << " bytes\n";
    // As deep as on the main thread.
    EXPECT_LT(used, needed) << size;
    EXPECT_EQ(used / 1024, main_used / 1024) << size;
    // A stack smaller than the depth limit needs leaves the rules to the
    // side stack (whatever the frame sizes of the build).
    if (size < needed) {
      EXPECT_TRUE(elsewhere) << size;
    }
  }
}

TEST_F(GuardTest, StepLimitEndsAnExhaustiveSearch) {
  // Every reading of a long list is tried and rejected: the work grows with
  // the square of the length, and the step limit ends it.
  std::string text = repeat("dog and ", 1500) + "dog";
  Limits lim;
  lim.max_depth = 1 << 30;
  lim.max_steps = 20000;
  Parse q(words, sem, lim);
  long readings = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(exhaust(q, text, &readings));
  EXPECT_TRUE(q.limit_hit());
  EXPECT_LE(q.steps(), lim.max_steps + static_cast<long>(tokens.size()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The same search on a short list ends by itself with every reading.
  EXPECT_FALSE(exhaust(q, "dog and cat or bird", &readings));
  EXPECT_FALSE(q.limit_hit());
  EXPECT_EQ(readings, 3);
}

}  // namespace
}  // namespace kq::parser::testing::phrases
