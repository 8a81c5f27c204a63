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

// Overwrites page `page` (1-based, 4 KiB) of `bytes` past its first 100
// bytes with bytes no b-tree page has.
std::string garbled(std::string bytes, std::size_t page) {
  for (std::size_t i = page == 1 ? 100 : 0; i < 4096; ++i)
    bytes[(page - 1) * 4096 + i] = static_cast<char>(0xff ^ (i * 7));
  return bytes;
}

// What `kqtool shell` prints for a start and an end, run in `dir`.
std::string shell_in(const fs::path& dir) {
  std::ofstream(dir / "run.shl", std::ios::binary) << "start\nend\n";
  const std::string cmd =
      "cd '" + dir.string() + "' && '" + kDamagedTool.string() + "' shell run.shl 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

// A store of the start that does not open (the dictionary's two files, the
// knowledge base): the start stops, and the window's error box and kqtool
// say in words which file it is and what is wrong with it, never a bare
// error number. The file is left as it was.
TEST(DamagedDictionary, StopsTheStartNamingTheFileAndLeavesIt) {
  enum How { content, missing, folder, cut, garble, head };
  struct Case {
    const char* name;
    const char* file;
    How how;
    const char* bytes;  // content: what the file holds
    std::size_t page;   // garble: the page overwritten; head: the bytes kept
    const char* role;   // how the text names the file
    const char* what;   // what it says of the file
  };
  const Case cases[] = {
      {"empty forms", "fdic.dic", content, "", 0, "file", "is not a dictionary forms file"},
      {"empty parts", "fdic.prt", content, "", 0, "file", "is not a dictionary parts file"},
      {"random bytes as forms", "fdic.dic", content, "random bytes, not a database at all", 0,
       "file", "is not a dictionary forms file"},
      {"missing parts", "fdic.prt", missing, nullptr, 0, "dictionary parts file", "does not exist"},
      {"a folder as forms", "fdic.dic", folder, nullptr, 0, "dictionary forms file",
       "is a folder, not a file"},
      {"a folder as the knowledge base", "inf.kbo", folder, nullptr, 0, "knowledge base",
       "is a folder, not a file"},
      {"parts cut short", "fdic.prt", cut, nullptr, 0, "dictionary parts file",
       "is damaged or cut short"},
      // Shorter than SQLite's header but begun as one: cut short, as the
      // knowledge base and a record database are.
      {"parts cut to one byte", "fdic.prt", head, nullptr, 1, "dictionary parts file",
       "is damaged or cut short"},
      {"forms cut to 16 bytes", "fdic.dic", head, nullptr, 16, "dictionary forms file",
       "is damaged or cut short"},
      {"forms cut to 99 bytes", "fdic.dic", head, nullptr, 99, "dictionary forms file",
       "is damaged or cut short"},
      {"the forms' first page garbled", "fdic.dic", garble, nullptr, 1, "dictionary forms file",
       "is damaged or cut short"},
      {"a page of the forms garbled", "fdic.dic", garble, nullptr, 3, "dictionary forms file",
       "is damaged or cut short"},
      {"a deep page of the forms garbled", "fdic.dic", garble, nullptr, 200, "dictionary forms file",
       "is damaged or cut short"},
      {"a page of the parts garbled", "fdic.prt", garble, nullptr, 2, "dictionary parts file",
       "is damaged or cut short"},
      {"the knowledge base's first page garbled", "inf.kbo", garble, nullptr, 1, "knowledge base",
       "is damaged or cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = data_copy("damaged_dic_");
    const fs::path f = dir / c.file;
    if (!fs::exists(f)) dialogue_in(dir, "John likes Mary.");  // makes the knowledge base
    const std::string was = file_bytes(f);
    fs::remove(f);
    switch (c.how) {
      case content: std::ofstream(f, std::ios::binary) << c.bytes; break;
      case missing: break;
      case folder: fs::create_directories(f / "x"); break;
      case cut: std::ofstream(f, std::ios::binary) << was.substr(0, was.size() / 2 + 100); break;
      case garble: std::ofstream(f, std::ios::binary) << garbled(was, c.page); break;
      case head: std::ofstream(f, std::ios::binary) << was.substr(0, c.page); break;
    }
    const std::string bytes = c.how == folder ? std::string() : file_bytes(f);

    // "The dictionary parts file PATH does not exist: the program cannot
    // start." (PATH as the entry names it).
    const std::string said = std::string(c.file) + " " + c.what + ": the program cannot start.";
    const std::string out = dialogue_in(dir, "does John like Mary?");
    EXPECT_NE(out.find(std::string("the core did not start: The ") + c.role + " "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(f.string() + " " + c.what + ": the program cannot start."),
              std::string::npos)
        << out;
    const std::string box = shell_in(dir);
    EXPECT_NE(box.find(std::string("--- Error: The ") + c.role + " ./" + said), std::string::npos)
        << box;
    for (const std::string& o : {out, box}) {
      EXPECT_EQ(o.find("run-time error"), std::string::npos) << o;
      EXPECT_EQ(o.find("Error 13"), std::string::npos) << o;
    }
    EXPECT_EQ(fs::exists(f), c.how != missing);
    if (c.how != folder) {
      EXPECT_TRUE(file_bytes(f) == bytes);
    }
    EXPECT_FALSE(fs::exists(f.string() + "-wal"));
    fs::remove_all(dir);
  }
}

// A save of the pair cut short after its mark, whose new files do not
// open as a pair of the dictionary's kinds (the forms file cut short,
// empty, a page overwritten; the knowledge base in its place; the two new
// files swapped; the parts file renamed already): the start keeps the old
// pair whole, sets the new files aside and says so; the next start is
// plain.
TEST(DamagedDictionary, ANewPairThatDoesNotOpenIsSetAsideAtTheStart) {
  struct Case {
    const char* name;
    const char* parts_from;  // the file whose bytes the new parts file takes
    const char* forms_from;  // the same for the new forms file
    std::string (*damage)(std::string);
    bool parts_renamed = false;  // killed between the renames: the new parts in place,
                                 // the old one kept as fdic.prt.kqold
  };
  const auto whole = [](std::string b) { return b; };
  const Case cases[] = {
      {"cut short", "fdic.prt", "fdic.dic",
       [](std::string b) { return b.substr(0, b.size() - 5000); }},
      {"empty", "fdic.prt", "fdic.dic", [](std::string) { return std::string(); }},
      {"a page overwritten", "fdic.prt", "fdic.dic",
       [](std::string b) {
         for (std::size_t i = 0; i < 4096; ++i) b[40 * 4096 + i] = static_cast<char>(0xff ^ (i * 7));
         return b;
       }},
      {"the knowledge base as the new forms", "fdic.prt", "inf.kbo", whole},
      {"the two new files swapped", "fdic.dic", "fdic.prt", whole},
      {"the parts renamed, the knowledge base as the new forms", "fdic.prt", "inf.kbo", whole, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = data_copy("new_pair_");
    const std::string made = dialogue_in(dir, "John likes Mary.");
    ASSERT_TRUE(fs::exists(dir / "inf.kbo")) << made;
    const std::string parts = file_bytes(dir / "fdic.prt"), forms = file_bytes(dir / "fdic.dic");
    if (c.parts_renamed) {
      // Another save's parts file: the same words, other bytes.
      fs::rename(dir / "fdic.prt", dir / "fdic.prt.kqold");
      std::string other = file_bytes(dir / "fdic.prt.kqold");
      other[96] = static_cast<char>(other[96] ^ 1);  // the SQLite version that wrote it
      std::ofstream(dir / "fdic.prt", std::ios::binary) << other;
    } else {
      std::ofstream(dir / "fdic.prt.kqnew", std::ios::binary) << file_bytes(dir / c.parts_from);
    }
    std::ofstream(dir / "fdic.dic.kqnew", std::ios::binary)
        << c.damage(file_bytes(dir / c.forms_from));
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
