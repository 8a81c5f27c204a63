#pragma once
// What the tests of the sentence pipeline share: a Context over a small
// dictionary in memory (../lexicon/fixture.h) with the headless UI; lines
// scanned and parsed the way the dialogue reads a sentence; the knowledge
// base in memory; a work folder of the test's own; the neighbours installed
// for the test's lifetime (startup/wiring.h); the verbs with irregular forms
// the fixture dictionaries take their entries from.
//
// A line that does not scan is a test failure (recorded, not thrown); one
// that does not parse is the caller's to judge.
// A test program that uses Installed links kq_startup.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "../lexicon/fixture.h"
#include "context/context.h"
#include "kb/kb.h"
#include "lexicon/scanner.h"
#include "lexicon/word_table.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "platform/fs/fs.h"
#include "platform/ui/headless_ui.h"
#include "startup/wiring.h"
#include "state/state.h"

// The word classes and the entry type of the fixture dictionaries, for a
// fixture's `using namespace support::words;`.
namespace kq::support::words {
using lexicon::part_adj;
using lexicon::part_adv;
using lexicon::part_art;
using lexicon::part_c;
using lexicon::part_n;
using lexicon::part_pre;
using lexicon::part_pro;
using lexicon::part_pt;
using lexicon::part_v;
using lexicon::testing::Word;
}  // namespace kq::support::words

namespace kq::support {

using lexicon::testing::Word;

// The dictionary entry of a verb several fixtures share: "be" with its
// eight records, the auxiliaries, the modals (their infinitive only) and
// the irregular verbs. Throws std::out_of_range for another base.
inline Word verb(std::string_view base) {
  using lexicon::part_v;
  // A verb with only its infinitive: forms 2 to 5 do not exist.
  const lexicon::intlist only1 = {2, 3, 4, 5};
  static const std::vector<Word> verbs = {
      {"be", part_v{lexicon::testing::kBe},
       {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"},
        {9, "were"}}},
      {"have", part_v{{258, 260, 261}}, {{2, "had"}, {4, "had"}, {5, "has"}}},
      {"do", part_v{{258, 260, 261}}, {{2, "did"}, {4, "done"}, {5, "does"}}},
      {"will", part_v{only1}, {}},
      {"can", part_v{only1}, {}},
      {"must", part_v{only1}, {}},
      {"should", part_v{only1}, {}},
      {"go", part_v{{258, 260}}, {{2, "went"}, {4, "gone"}}},
      {"come", part_v{{258, 260}}, {{2, "came"}, {4, "come"}}},
      {"run", part_v{{258, 260, 512}}, {{2, "ran"}, {4, "run"}}},
      {"read", part_v{{258, 260}}, {{2, "read"}, {4, "read"}}},
      {"know", part_v{{258, 260}}, {{2, "knew"}, {4, "known"}}},
      {"write", part_v{{258, 260}}, {{2, "wrote"}, {4, "written"}}},
  };
  for (const Word& w : verbs)
    if (w.base == base) return w;
  throw std::out_of_range("no shared verb " + std::string(base));
}

// One line as the dialogue reads a sentence.
struct Reading {
  lexicon::ScanFacts scan;                 // the scanner's state after the line
  parser::RecordingReport report;          // the parser's messages
  std::optional<lexicon::onetokl> tokens;  // nullopt: the line did not scan
  std::optional<parser::sent> sent;        // nullopt: not scanned or not parsed
};

// Scans `line` from position 0 with the word table cleared and parses the
// tokens over the open dictionary with `semantics`.
inline Reading read_line(Context& ctx, std::string_view line, const parser::Semantics& semantics) {
  Reading r;
  r.scan.pos = 0;
  ctx.words.clear_tw();
  r.tokens = lexicon::tokl(ctx, r.scan, 0, line);
  EXPECT_TRUE(r.tokens) << "scan: " << line;
  if (!r.tokens) return r;
  parser::TableWords words(ctx.words);
  parser::DictionaryForms forms(ctx);
  parser::Grammar g(words, semantics, forms);
  r.sent = parser::parse(g, *r.tokens, r.report);
  return r;
}

// Indexing on and the knowledge base "test.kbo" opened in memory.
inline void open_kb(Context& ctx) {
  ctx.state.screencfg.add(state::indexing_flag{});
  kb::open_kb1(ctx, db_selector::kb, "test.kbo", db_place::in_memory);
}

// A fresh folder "kq_TAG_PID_N" under the temporary folder, the Context's
// work folder; removed with everything in it at the end.
class WorkFolder : public std::filesystem::path {
 public:
  WorkFolder(Context& ctx, std::string_view tag)
      : std::filesystem::path(std::filesystem::temp_directory_path() /
                              ("kq_" + std::string(tag) + "_" + std::to_string(::getpid()) + "_" +
                               std::to_string(++counter()))) {
    std::filesystem::create_directories(*this);
    ctx.state.main.add(state::work_dir{string() + "/"});
  }
  ~WorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(*this, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // The content of the file `name` in the folder; `none` when there is none.
  std::string read(std::string_view name, std::string_view none) const {
    const std::filesystem::path p = *this / name;
    return std::filesystem::exists(p) ? fs::read_text(p.string()) : std::string(none);
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
};

// The neighbours of `w` installed from construction to destruction. Declared
// after the objects it names, so that it goes first.
class Installed {
 public:
  Installed(Context& ctx, const startup::Wiring& w) : ctx_(ctx) { startup::install(ctx, w); }
  ~Installed() { startup::uninstall(ctx_); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  Context& ctx_;
};

// A test over the dictionary `words` with the headless UI as ctx.ui.
class PipelineTest : public ::testing::Test {
 public:
  explicit PipelineTest(const std::vector<Word>& words) : f(words) { ctx.ui = &ui; }

  lexicon::testing::Fixture f;
  Context& ctx = f.ctx;
  ui::HeadlessUi ui;
};

}  // namespace kq::support
