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
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("damaged_dic_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(kDamagedData)) {
      const std::string n = e.path().filename().string();
      if (n.ends_with("-wal") || n.ends_with("-shm")) continue;
      fs::copy_file(e.path(), dir / n);
    }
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

}  // namespace
}  // namespace kq::startup::testing
