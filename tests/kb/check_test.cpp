// The consistency check: a randomized run of inserts and deletes leaves a
// sound knowledge base, kqtool says so of its file, and the check finds a
// planted fault.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "fixture.h"
#include "kb/kb_facts.h"

namespace kq::kb::testing {
namespace {

using Check = KbTest;

// Draws straight from mt19937, whose sequence the standard fixes for a given seed, and reduces it
// by modulo rather than through a library distribution, whose results may differ between
// implementations.
class Random {
 public:
  explicit Random(unsigned seed) : rng_(seed) {}
  // Gives 0 to n - 1. n must be positive, since 0 would divide by zero.
  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  // Returns a reference into v, so v must be non-empty and outlive the result; the test binds one
  // to an element of kChains.
  const std::string& pick(const std::vector<std::string>& v) { return v[below(static_cast<int>(v.size()))]; }
  // Gives 0 to max words, repeats possible: max 2 yields none, one or two.
  std::vector<std::string> some(const std::vector<std::string>& v, int max) {
    std::vector<std::string> out;
    for (int i = below(max + 1); i > 0; --i) out.push_back(pick(v));
    return out;
  }

 private:
  std::mt19937 rng_;
};

const std::vector<std::string> kNouns = {"john", "mary", "dog", "?X", "abcdefghijklmnopq", "cat"};
const std::vector<std::string> kVerbs = {"like", "run", "?V", "see"};
// The last two names agree in their first 34 characters and differ only in the 35th, so a
// comparison of a shorter prefix would mix the two chains up.
const std::vector<std::string> kChains = {"general", "work1", "chapter",
                                          std::string(34, 'c') + "1", std::string(34, 'c') + "2"};

TEST_F(Check, RandomInsertsAndDeletesKeepTheIndexesInStep) {
  Random r(20240611);
  auto any = [](const sterm&, const sterm&) { return true; };
  // Accepts only clauses whose body is the atom "true", so del_kb_sent leaves rules alone when it
  // gets this filter.
  auto facts_only = [](const sterm&, const sterm& body) { return body == st::a("true"); };
  for (int i = 0; i < 1500; ++i) {
    sent s = statement(r.some(kNouns, 2), r.pick(kVerbs), r.some(kNouns, 2));
    const std::string& chain = r.pick(kChains);
    // Twelve equally likely kinds, four of them plain stores, so the base tends to grow between
    // deletions.
    int kind = r.below(12);
    switch (kind) {
      case 0: case 1: case 2: case 3:
        store(chain, s);
        break;
      case 4:
        store(chain, s, rule_body());
        break;
      case 5:
        insert_kb1(ctx, r.below(2), chain, s);
        break;
      case 6:
        insert_kb(ctx, 0, chain, clause_of(s));
        break;
      case 7:
        // Both lambdas capture nothing and share a signature, so the conditional can turn them
        // into one function pointer type; a capture in either would stop this compiling.
        del_kb_sent(ctx, s, r.below(2) ? any : facts_only);
        break;
      case 8: {
        // Delete some candidates while the search runs, and search within.
        int k = 0;
        // The callback returns false throughout, which keeps the search going past entries it has
        // just deleted. Candidates 1, 3, 5 and so on are deleted, the even ones stay.
        ind_clause(ctx, s, [&](const sterm& head, const sterm&, Ref ref) {
          candidates(statement({}, r.pick(kVerbs)));
          if (++k % 2 == 0) return false;
          // The chain name is read while the entry still exists, because delete_ind1 needs it
          // after term_delete has removed the term.
          auto c = ref_chain(ctx, ref);
          if (!c) return false;
          engine.term_delete(db_selector::kb, ref);
          delete_ind1(ctx, 1, *c, *terms::sent_list(head), ref);
          return false;
        });
        break;
      }
      case 9:
        // Whole chains go in about one step of 48 (1/12 times 1/4), which leaves them time to fill
        // up.
        if (r.below(4) == 0) del_chain(ctx, 1, chain);
        break;
      case 10:
        // The answer is queued before the call that asks: 0 is OK and 1 is Cancel, so both
        // outcomes occur.
        ui.answer_ask(r.below(2));
        del_rules1(ctx, chain);
        break;
      case 11:
        // The setting lasts until this kind is drawn again, so the other kinds also run with
        // indexing off.
        indexing(r.below(3) != 0);
        if (r.below(4) == 0) adj_ind_ins(ctx, 2, chain);
        break;
    }
    // Checks after steps 249, 499 and so on up to 1499, six times in all, which narrows a fault
    // down to 250 steps.
    if (i % 250 == 249) {
      auto faults = check_kb(ctx);
      // The message is built only when the assertion fails, so front() is not called on an empty
      // list.
      ASSERT_TRUE(faults.empty()) << "after step " << i << " (" << kind << "): " << faults.front();
    }
  }
  indexing(true);
  EXPECT_TRUE(check_kb(ctx).empty());
  // No search, nested ones included, may leave its marks on the index stack.
  EXPECT_TRUE(ctx.kb.indstack.records.empty());

  // The same base as a file, checked by kqtool.
  std::string tool = std::string(KQ_BINARY_DIR) + "/tools/kqtool/kqtool";
  // A skip ends the test here, but the checks in memory above have already run.
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "kqtool is not built";
  // The process id keeps runs going on at the same time from sharing a file.
  std::string file = (std::filesystem::temp_directory_path() /
                      ("kb_check_" + std::to_string(getpid()) + ".kbo")).string();
  engine.db_copy(db_selector::kb, file, db_place::in_file);
  std::string out = file + ".out";
  auto read_out = [&] {
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // Asks the tool for its help first, so that a build without the kb command leads to a skip and
  // not to a failure.
  std::system((tool + " help > " + out + " 2>&1").c_str());
  if (read_out().find("kb check") == std::string::npos) GTEST_SKIP() << "kqtool has no kb command";
  int rc = std::system((tool + " kb check " + file + " > " + out).c_str());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(read_out(), "ok\n");
  // And a fault planted in the file is found.
  {
    // A second engine edits the file and closes it before the tool reads it; the base held by the
    // fixture is not touched.
    termdb::Engine other;
    other.db_open(db_selector::tmp, file, db_place::in_file);
    other.chain_delete(db_selector::tmp, "duplicate_numbers");
    other.db_close(db_selector::tmp);
  }
  rc = std::system((tool + " kb check " + file + " > " + out).c_str());
  EXPECT_NE(rc, 0);
  std::filesystem::remove(file);
  std::filesystem::remove(out);
}

TEST_F(Check, FindsEntriesAndKeysOutOfStep) {
  Ref a = fact("general", {"john"}, "like");
  Ref b = fact("general", {"mary"}, "like");
  ASSERT_TRUE(check_kb(ctx).empty());
  // An entry deleted without its index entries, and a key taken from one.
  engine.term_delete(db_selector::kb, a);
  // Takes only mary's key out of "subjs"; the entry b itself and its other keys stay.
  engine.key_delete(tree("subjs"), word_key(word_field("mary"), 1), b);
  auto faults = check_kb(ctx);
  // A lower bound, so the check may report one fault in several ways; the loop then requires that
  // b is named by its reference.
  EXPECT_GE(faults.size(), 4u);
  bool names_b = false;
  for (const std::string& f : faults)
    if (f.find("entry " + ref_text(b)) != std::string::npos) names_b = true;
  EXPECT_TRUE(names_b);
}

}  // namespace
}  // namespace kq::kb::testing
