// Time per question of query_kb over a growing knowledge base.
//
// Workload: statements "the <noun> <verb>s the <noun>." made of nouns and
// verbs of the default dictionary (words with only that one class, chosen
// with a fixed seed), parsed and stored as facts of the chain "general" in
// a knowledge base in memory with indexing on; 10,000 questions parsed
// beforehand, in turn:
//   yes/no  "does the <noun> <verb> the <noun>?", half of them about a
//           stored statement (proved), half about one never stored
//   who     "who <verb>s the <noun>?" about a stored statement (one reply
//           line, written by the sentence writer)
// Each benchmark asks the 5,000 questions of its kind against the base
// filled to 1,000, 10,000 or 100,000 facts (the base grows between the
// sizes; questions only ask about the first 1,000 facts, so every size
// answers the same questions). Replies go to a channel that counts lines,
// so the figures are those of the answering, not of the answer file.
//
//   bench_questions [--benchmark_repetitions=5]
//
// Runs in the folder of the default data the build made (data/out).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "context/context.h"
#include "inference/engine.h"
#include "kb/answer.h"
#include "kb/answer_facts.h"
#include "kb/kb.h"
#include "lexicon/analysis.h"
#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "lexicon/word_table.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "parser/relations.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "questions/answer.h"
#include "questions/answer_writer.h"
#include "state/state.h"
#include "terms/convert.h"
#include "bench_main.h"

namespace {

namespace fsys = std::filesystem;
using namespace kq;

constexpr std::size_t kQuestions = 10'000;
constexpr std::size_t kAsked = 1'000;  // the facts the questions are about

class CountingChannel final : public kb::AnswerChannel {
 public:
  std::size_t lines = 0;
  bool add_flag(const Context&) const override { return false; }
  bool short_answers(const Context&) const override { return false; }
  bool get_tell_flag(const Context&) const override { return false; }
  void tell_sent3(Context&, std::string_view) override {}
  void open_ansstream(Context&) override {}
  void close_ansstream(Context&) override {}
  bool write_stream(Context&, std::string_view) override {
    ++lines;
    return true;
  }
  void clear_txt(Context&) override {}
};

struct Base {
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
  parser::RelationFacts rel;
  CountingChannel channel;
  std::unique_ptr<questions::SentenceText> text;
  std::vector<std::string> nouns, verbs;  // verbs as (base, form 5) pairs below
  std::vector<std::string> verbs5;
  std::mt19937 rng{11};
  std::size_t stored = 0;
  std::vector<parser::sent> yes_no, who;

  Base() {
    fsys::current_path(fsys::path(KQ_BINARY_DIR) / "data" / "out");
    ctx.db = &db;
    ctx.ui = &ui;
    lexicon::begin_dic(ctx);
    ctx.state.screencfg.add(state::indexing_flag{});
    kb::open_kb1(ctx, db_selector::kb, "bench_questions.kbo", db_place::in_memory);
    text = std::make_unique<questions::SentenceText>(ctx);
    ctx.answers.channel = &channel;
    ctx.answers.writer = text.get();
    pick_words();
  }

  // Words with one class only, so that every statement has one reading.
  // The entries are looked at in a shuffled order (fixed seed) until there
  // are enough nouns and verbs, at most kLookups of them: looking up every
  // entry of the default dictionary (ddic) takes minutes.
  void pick_words() {
    constexpr std::size_t kNouns = 2000, kVerbs = 300, kLookups = 30'000;
    auto t = lexicon::dic_trees(ctx);
    std::vector<std::pair<std::string, Ref>> entries;
    for (auto r = db.key_first(t->ndic); r; r = db.key_next(t->ndic))
      entries.emplace_back(db.key_current(t->ndic)->key, *r);
    std::shuffle(entries.begin(), entries.end(), rng);
    auto plain = [](const std::string& w) {
      return w.size() >= 3 && w.size() <= 10 &&
             std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    };
    std::set<std::string> seen;
    std::size_t lookups = 0;
    for (const auto& [key, ref] : entries) {
      if (nouns.size() >= kNouns && verbs.size() >= kVerbs) break;
      if (lookups == kLookups) break;
      const auto start = key.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      std::string base = key.substr(start);
      if (!plain(base) || !seen.insert(base).second) continue;
      ++lookups;
      std::set<int> classes;
      lexicon::ddic(ctx, base, [&](const std::string&, const lexicon::part& p, int) {
        classes.insert(static_cast<int>(p.index()));
        return false;
      });
      if (classes.size() != 1) continue;
      const lexicon::part p = lexicon::part_at(ctx, ref);
      if (p.is<lexicon::part_n>()) {
        if (nouns.size() < kNouns && lexicon::check_forms(ctx, base, p, 1) == base)
          nouns.push_back(base);
      } else if (p.is<lexicon::part_v>() && verbs.size() < kVerbs) {
        if (auto f5 = lexicon::check_forms(ctx, base, p, 5)) {
          verbs.push_back(base);
          verbs5.push_back(*f5);
        }
      }
    }
    if (nouns.empty() || verbs.empty()) give_up("no one-class nouns or verbs in the dictionary");
    std::fprintf(stderr, "bench_questions: %zu nouns, %zu verbs from %zu look-ups\n", nouns.size(),
                 verbs.size(), lookups);
  }

  [[noreturn]] static void give_up(const char* why) {
    std::fprintf(stderr, "bench_questions: %s\n", why);
    std::exit(1);
  }

  // Lower-case first words: a capitalised one is read as a proper name.
  std::optional<parser::sent> parse(const std::string& line) {
    lexicon::ScanFacts scan;
    scan.pos = 0;
    ctx.words.clear_tw();
    auto toks = lexicon::tokl(ctx, scan, 0, line);
    if (!toks) return std::nullopt;
    parser::TableWords words(ctx.words);
    parser::DictionaryForms forms(ctx);
    parser::Grammar g(words, rel, forms);
    parser::RecordingReport report;
    return parser::parse(g, *toks, report);
  }

  struct Fact {
    std::size_t subj, verb, obj;
  };
  std::vector<Fact> facts;

  void fill_to(std::size_t n) {
    std::uniform_int_distribution<std::size_t> noun(0, nouns.size() - 1), verb(0, verbs.size() - 1);
    std::size_t tries = 0;
    while (stored < n) {
      if (++tries > 4 * n) give_up("the statements do not parse");
      Fact f{noun(rng), verb(rng), noun(rng)};
      auto s = parse("the " + nouns[f.subj] + " " + verbs5[f.verb] + " the " + nouns[f.obj] + ".");
      if (!s) continue;
      auto head = terms::sent_list(*s);
      if (!head) continue;
      kb::insert_kb(ctx, 1, "general", terms::kbentry_c{*head, terms::st::a("true")});
      facts.push_back(f);
      ++stored;
      if (stored == kAsked) make_questions();
    }
    if (tries) std::fprintf(stderr, "bench_questions: %zu facts stored\n", stored);
    db.db_flush(db_selector::kb);
  }

  void make_questions() {
    std::uniform_int_distribution<std::size_t> pick(0, kAsked - 1), noun(0, nouns.size() - 1);
    std::size_t tries = 0;
    while (yes_no.size() < kQuestions / 2 || who.size() < kQuestions / 2) {
      if (++tries > 4 * kQuestions) give_up("the questions do not parse");
      const Fact& f = facts[pick(rng)];
      if (yes_no.size() < kQuestions / 2) {
        // Every second one about a subject that never does this.
        std::size_t subj = yes_no.size() % 2 ? noun(rng) : f.subj;
        if (auto q = parse("does the " + nouns[subj] + " " + verbs[f.verb] + " the " +
                           nouns[f.obj] + "?"))
          yes_no.push_back(*q);
      }
      if (who.size() < kQuestions / 2) {
        if (auto q = parse("who " + verbs5[f.verb] + " the " + nouns[f.obj] + "?")) who.push_back(*q);
      }
    }
  }
};

Base& base() {
  static Base b;
  return b;
}

void run(benchmark::State& state, const std::vector<parser::sent> Base::*questions) {
  Base& b = base();
  b.fill_to(static_cast<std::size_t>(state.range(0)));
  const auto& qs = b.*questions;
  std::size_t proved = 0;
  for (auto _ : state) {
    proved = 0;
    b.channel.lines = 0;
    for (const auto& q : qs) proved += questions::query_kb(b.ctx, q);
    b.ctx.inference.store().reset();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * qs.size()));
  state.counters["per_question"] =
      benchmark::Counter(static_cast<double>(state.iterations() * qs.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["true"] = static_cast<double>(proved);
  state.counters["lines"] = static_cast<double>(b.channel.lines);
}

void BM_yes_no(benchmark::State& state) { run(state, &Base::yes_no); }
void BM_who(benchmark::State& state) { run(state, &Base::who); }

}  // namespace

// Registered size by size: the base only grows.
BENCHMARK(BM_yes_no)->Name("yes_no")->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_who)->Name("who")->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_yes_no)->Name("yes_no")->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_who)->Name("who")->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_yes_no)->Name("yes_no")->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_who)->Name("who")->Arg(100'000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return kq::bench::run(argc, argv); }
