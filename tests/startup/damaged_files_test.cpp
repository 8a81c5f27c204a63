// `kqtool dialogue` started in folders whose dictionary files are empty,
// missing or damaged: the start stops with an error naming the file, and
// the file is left as it was (the program only reads the dictionary).

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kq::startup::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kDamagedTool = fs::path(KQ_BINARY_DIR) / "tools/kqtool/kqtool";
const fs::path kDamagedData = fs::path(KQ_BINARY_DIR) / "data/out";

std::string file_bytes(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder holding the default data files.
fs::path data_copy(const std::string& prefix) {
  const fs::path dir = fs::path(::testing::TempDir()) / (prefix + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(kDamagedData)) {
    const std::string n = e.path().filename().string();
    if (!n.ends_with("-wal") && !n.ends_with("-shm")) fs::copy_file(e.path(), dir / n);
  }
  return dir;
}

// What `kqtool dialogue -` prints for `text`, run in `dir`.
std::string dialogue_in(const fs::path& dir, const std::string& text) {
  const std::string cmd = "cd '" + dir.string() + "' && printf '%s\\n' '" + text + "' | '" +
                          kDamagedTool.string() + "' dialogue - 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

TEST(DamagedDictionary, StopsTheStartNamingTheFileAndLeavesIt) {
  struct Case {
    const char* name;
    const char* file;
    const char* content;  // nullptr: the file is missing
    const char* error;
  };
  const Case cases[] = {
      {"empty forms", "fdic.dic", "", "run-time error 1325"},
      {"empty parts", "fdic.prt", "", "run-time error 1325"},
      {"damaged forms", "fdic.dic", "random bytes, not a database at all", "run-time error 1325"},
      {"missing parts", "fdic.prt", nullptr, "run-time error 1322"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = data_copy("damaged_dic_");
    const fs::path f = dir / c.file;
    fs::remove(f);
    if (c.content) std::ofstream(f, std::ios::binary) << c.content;

    const std::string out = dialogue_in(dir, "does John like Mary?");
    EXPECT_NE(out.find(std::string("the core did not start: ") + c.error + ": " + f.string()),
              std::string::npos)
        << out;
    EXPECT_EQ(fs::exists(f), c.content != nullptr);
    if (c.content) {
      EXPECT_EQ(file_bytes(f), c.content);
    }
    EXPECT_FALSE(fs::exists(f.string() + "-wal"));
    fs::remove_all(dir);
  }
}

// A save of the pair cut short after its mark, whose new files do not
// open as a pair of the dictionary's kinds (the forms file cut short,
// empty, a page overwritten; the knowledge base in its place; the two new
// files swapped): the start keeps the old pair whole, sets the new files
// aside and says so; the next start is plain.
TEST(DamagedDictionary, ANewPairThatDoesNotOpenIsSetAsideAtTheStart) {
  struct Case {
    const char* name;
    const char* parts_from;  // the file whose bytes the new parts file takes
    const char* forms_from;  // the same for the new forms file
    std::string (*damage)(std::string);
  };
  const auto whole = [](std::string b) { return b; };
  const Case cases[] = {
      {"cut short", "fdic.prt", "fdic.dic", [](std::string b) { return b.substr(0, b.size() - 5000); }},
      {"empty", "fdic.prt", "fdic.dic", [](std::string) { return std::string(); }},
      {"a page overwritten", "fdic.prt", "fdic.dic",
       [](std::string b) {
         for (std::size_t i = 0; i < 4096; ++i) b[40 * 4096 + i] = static_cast<char>(0xff ^ (i * 7));
         return b;
       }},
      {"the knowledge base as the new forms", "fdic.prt", "inf.kbo", whole},
      {"the two new files swapped", "fdic.dic", "fdic.prt", whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = data_copy("new_pair_");
    const std::string made = dialogue_in(dir, "John likes Mary.");
    ASSERT_TRUE(fs::exists(dir / "inf.kbo")) << made;
    const std::string parts = file_bytes(dir / "fdic.prt"), forms = file_bytes(dir / "fdic.dic");
    std::ofstream(dir / "fdic.prt.kqnew", std::ios::binary) << file_bytes(dir / c.parts_from);
    std::ofstream(dir / "fdic.dic.kqnew", std::ios::binary) << c.damage(file_bytes(dir / c.forms_from));
    std::ofstream(dir / "fdic.dic.kqpair", std::ios::binary) << "";

    const std::string out = dialogue_in(dir, "does John like Mary?");
    EXPECT_NE(out.find("set aside as fdic.prt.kqnew.bad, fdic.dic.kqnew.bad"), std::string::npos)
        << out;
    EXPECT_NE(out.find(" Yes."), std::string::npos) << out;
    EXPECT_TRUE(file_bytes(dir / "fdic.dic") == forms);
    EXPECT_TRUE(file_bytes(dir / "fdic.prt") == parts);
    EXPECT_FALSE(fs::exists(dir / "fdic.dic.kqpair"));
    EXPECT_FALSE(fs::exists(dir / "fdic.dic.kqnew"));
    EXPECT_TRUE(fs::exists(dir / "fdic.dic.kqnew.bad"));
    const std::string again = dialogue_in(dir, "does John like Mary?");
    EXPECT_EQ(again.find("set aside"), std::string::npos) << again;
    EXPECT_NE(again.find(" Yes."), std::string::npos) << again;
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace kq::startup::testing
