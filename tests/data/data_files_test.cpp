// The default data files: the run-time error messages cover every error
// number the program raises, the export character table loads and converts,
// and the build gathers every default file for the run folder.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/facts/text_codec.h"
#include "state/state.h"
#include "state/strings.h"

namespace {

namespace fsys = std::filesystem;

const fsys::path kSource = KQ_SOURCE_DIR;
const fsys::path kFiles = kSource / "data" / "files";

// Error numbers the program raises that no source names as a literal or an
// error constant yet: the processor and floating-point faults, the user
// files, the clock, the record database, the peer connection, and the
// commonest refusals of the file system (7000 + errno).
const std::set<int> kRaisedElsewhere = {
    1009, 1033, 1050, 1101, 1104, 1113, 1114, 1302,
    8930, 8932, 8933, 8934, 8935, 8936,
    7000 + EPERM, 7000 + ENOENT, 7000 + EIO, 7000 + EACCES, 7000 + EBUSY,
    7000 + EEXIST, 7000 + EXDEV, 7000 + ENOTDIR, 7000 + EISDIR, 7000 + EINVAL,
    7000 + EMFILE, 7000 + ENOSPC, 7000 + EROFS, 7000 + ENAMETOOLONG,
    7000 + ENOTEMPTY};

std::string read_file(const fsys::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Number -> message of "quadel.err"; malformed lines and repeated numbers
// are collected in `bad`.
std::map<int, std::string> read_messages(std::string& bad) {
  std::map<int, std::string> out;
  std::istringstream in(read_file(kFiles / "quadel.err"));
  static const std::regex line_re(R"(([0-9]+) ([^ ].*[.]))");
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '%') continue;
    std::smatch m;
    if (!std::regex_match(line, m, line_re)) {
      bad += "line " + std::to_string(no) + ": " + line + "\n";
      continue;
    }
    if (!out.emplace(std::stoi(m[1]), m[2]).second) bad += "line " + std::to_string(no) + " repeats " + m[1].str() + "\n";
  }
  return out;
}

// Every error number the sources raise: literals in RunError(...) and
// RunError{...}, and the integer constants named as error numbers.
std::map<int, std::string> raised_in_sources() {
  std::map<int, std::string> out;
  static const std::regex literal(R"(RunError\s*[({]\s*([0-9]+))");
  static const std::regex constant(R"(constexpr\s+int\s+(k\w*(?:Err|Error|Unbound|Range)\w*)\s*=\s*([0-9]+)\s*;)");
  for (const auto& e : fsys::recursive_directory_iterator(kSource / "src")) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string text = read_file(e.path());
    const std::string where = fsys::relative(e.path(), kSource).string();
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
      out.emplace(std::stoi((*it)[1]), where);
    for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it)
      out.emplace(std::stoi((*it)[2]), where + " " + (*it)[1].str());
  }
  return out;
}

TEST(QuadelErr, LinesAreNumberAndOneLineMessageEachNumberOnce) {
  std::string bad;
  const auto messages = read_messages(bad);
  EXPECT_EQ(bad, "");
  EXPECT_FALSE(messages.contains(0)) << "a user break is shown as \" Break.\", not from the file";
  for (const auto& [n, text] : messages)
    for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << n << ": " << text;
}

TEST(QuadelErr, EveryRaisedNumberHasAMessage) {
  std::string bad;
  const auto messages = read_messages(bad);
  const auto raised = raised_in_sources();
  ASSERT_TRUE(raised.contains(1040)) << "the source scan finds nothing";
  for (const auto& [n, where] : raised)
    if (n != 0) {
      EXPECT_TRUE(messages.contains(n)) << n << " raised in " << where;
    }
  for (int n : kRaisedElsewhere) EXPECT_TRUE(messages.contains(n)) << n;
}

TEST(ConvDic, LoadsAndTurnsTypographicCharactersIntoAscii) {
  kq::state::State s;
  kq::facts::consult_fact_file(s.convdic, (kFiles / "conv.dic").string());
  ASSERT_FALSE(s.convdic.all<kq::state::wd>().empty());
  std::string ascii;
  for (int c = 0x20; c < 0x7f; ++c) ascii += static_cast<char>(c);
  EXPECT_EQ(kq::state::conv_str(s, ascii), ascii);
  for (const auto& p : s.convdic.all<kq::state::wd>())
    EXPECT_LT(static_cast<unsigned char>(p.to), 0x80) << static_cast<int>(static_cast<unsigned char>(p.from));
  // Windows-1251: quotes 0x93/0x94 and 0xAB/0xBB, en dash 0x96, ellipsis
  // 0x85, no-break space 0xA0, apostrophe 0x92, Cyrillic letters kept.
  EXPECT_EQ(kq::state::conv_str(s, "\x93Go\x94 \x96 \xAB\xE4\xE0\xBB\xA0it\x92s\x85"),
            "\"Go\" - \"\xE4\xE0\"\x20it's.");
}

TEST(ScreenCfg, DefaultTurnsIndexingOnAndNothingElse) {
  kq::state::State s;
  kq::facts::consult_fact_file(s.screencfg, (kFiles / "screen.cfg").string());
  EXPECT_TRUE(s.screencfg.has<kq::state::indexing_flag>());
  EXPECT_FALSE(s.screencfg.has<kq::state::interr_flag>());
  EXPECT_FALSE(s.screencfg.has<kq::state::remember_win_flag>());
}

// The meanings list: one kind per word, manner for the -ly adverbs that say
// how, and none for those that say when, how often or how much.
TEST(Meanings, MannerAdverbsAndTheOthersApart) {
  std::istringstream in(read_file(kSource / "data" / "sem" / "meanings.txt"));
  std::map<std::string, std::string> kind;
  std::string bad;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::string word, k;
    if (!(f >> word) || word[0] == '#' || word == "is0") continue;
    f >> k;
    if (!kind.emplace(word, k).second) bad += word + " ";
  }
  EXPECT_EQ(bad, "") << "listed twice";
  const std::pair<const char*, const char*> cases[] = {
      {"beautifully", "manner"}, {"angrily", "manner"}, {"gently", "manner"},
      {"quickly", "manner"},     {"recently", "time"},  {"usually", nullptr},
      {"probably", nullptr},     {"only", nullptr},     {"completely", nullptr},
      {"really", nullptr}};
  for (const auto& [word, k] : cases) {
    auto it = kind.find(word);
    if (k) {
      EXPECT_TRUE(it != kind.end() && it->second == k) << word;
    } else {
      EXPECT_TRUE(it == kind.end()) << word << " is " << it->second;
    }
  }
}

// The time nouns: WordNet's nouns whose first sense is a time, the proper
// names among them in capitals too, as the built "sem.kbo" holds them; not
// the nouns whose first sense is something else, nor speeds and tempos.
struct is0 {
  std::string word;
  std::string cls;
  KQ_TERM(is0, "is0", word, cls);
};
struct means {
  std::string text;
  std::string meaning;
  KQ_TERM(means, "means", text, meaning);
};

TEST(Meanings, TimeNounsByTheirFirstSense) {
  kq::facts::FactTable<is0, means> sem;
  kq::facts::consult_fact_file(sem, (fsys::path(KQ_BINARY_DIR) / "data" / "out" / "sem.kbo").string());
  std::set<std::string> time;
  std::string bad;
  for (const is0& f : sem.all<is0>()) {
    EXPECT_EQ(f.cls, "time") << f.word;
    if (!time.insert(f.word).second) bad += f.word + " ";
  }
  EXPECT_EQ(bad, "") << "listed twice";
  for (const char* w : {"morning", "evening", "night", "afternoon", "day", "week", "weekend",
                        "noon", "midnight", "spring", "summer", "autumn", "fall", "winter",
                        "monday", "MONDAY", "sunday", "SUNDAY", "january", "JANUARY", "may",
                        "MAY", "CHRISTMAS", "SUNDAYS", "hour", "year", "century", "midmorning"})
    EXPECT_TRUE(time.contains(w)) << w;
  for (const char* w : {"age", "lunch", "breakfast", "teatime", "war", "time", "speed", "tempo",
                        "frequency", "morning time", "Monday", "car", "kitchen"})
    EXPECT_FALSE(time.contains(w)) << w;
  EXPECT_GT(time.size(), 700u);
  // The meanings of the prepositions and adverbs come after them, kept.
  EXPECT_TRUE(sem.first<means>([](const means& m) { return m.text == "in" && m.meaning == "place"; }));
}

TEST(DefaultData, BuildGathersEveryFileOfTheRunFolder) {
  const fsys::path out = fsys::path(KQ_BINARY_DIR) / "data" / "out";
  for (const char* name : {"alphab.dic", "fdic.dic", "fdic.prt", "conv.dic", "quadel.err", "sem.kbo", "screen.cfg"})
    EXPECT_TRUE(fsys::is_regular_file(out / name)) << name;
  EXPECT_EQ(read_file(out / "quadel.err"), read_file(kFiles / "quadel.err"));
}

}  // namespace
