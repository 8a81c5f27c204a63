// The start path that the window, `kqtool shell` and `kqtool dialogue`
// share: each damaged, empty, cut or missing start file (or a folder in
// its place) is named, with what is wrong with it in words, never a bare
// error number; a damaged settings file is set aside as NAME.bad, and the
// start goes on (the question after it is answered).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kq::startup::start_path_testing {
namespace {

namespace fs = std::filesystem;

// Both paths hang on KQ_BINARY_DIR, so the tool and the data folder must be built before these
// tests run. The tests only read from here; each run works on a copy.
const fs::path kTool = fs::path(KQ_BINARY_DIR) / "tools/kqtool/kqtool";
const fs::path kData = fs::path(KQ_BINARY_DIR) / "data/out";

// Binary mode keeps the \r\n line ends as they are. A file that does not open gives an empty
// string, not a failure.
std::string bytes_of(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The redirection belongs to the last command of `command`, which is the tool in both tests, so
// its error output is caught too. The exit status is dropped and a failed popen gives an empty
// string: callers must judge by text they expect to find, not only by text that must be absent. A
// single quote in the folder's path would break the quoting.
std::string output_of(const fs::path& dir, const std::string& command) {
  const std::string cmd = "cd '" + dir.string() + "' && " + command + " 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

struct Case {
  const char* name;
  const char* file;
  // How the file is spoiled before the start: other text in its place, no bytes, about half its
  // bytes, no file, or a folder of that name.
  enum { damaged, empty, cut, missing, folder } how;
  const char* box;      // what the error box (or the message window) says
  bool set_aside;       // NAME.bad made
};

// Each row runs once for each entry of kEntries, so its text must appear in the output of both
// commands.
const Case kCases[] = {
    {"damaged screen.cfg", "screen.cfg", Case::damaged,
     "--- Error: Syntax error in a fact file", true},
    {"missing sem.kbo", "sem.kbo", Case::missing, "sem.kbo)", false},
    {"empty quadel.err", "quadel.err", Case::empty, "--- Error: The file quadel.err is empty or cut short",
     false},
    {"cut quadel.err", "quadel.err", Case::cut, "--- Error: The file quadel.err is empty or cut short",
     false},
    {"empty alphab.dic", "alphab.dic", Case::empty, "--- Error: The file alphab.dic is empty or cut short",
     false},
    {"cut alphab.dic", "alphab.dic", Case::cut, "--- Error: The file alphab.dic is empty or cut short",
     false},
    {"damaged alphab.dic", "alphab.dic", Case::damaged,
     "it does not read (line 1: Syntax error in a fact file: unknown fact name", false},
    {"missing alphab.dic", "alphab.dic", Case::missing, "--- Error: The file alphab.dic does not exist:",
     false},
    {"missing quadel.err", "quadel.err", Case::missing,
     "--- Error: The file quadel.err does not exist: some errors are shown by their number only.", false},
    {"a folder as quadel.err", "quadel.err", Case::folder,
     "--- Error: The file quadel.err is a folder, not a file: some errors are shown by their number",
     false},
    {"damaged conv.dic", "conv.dic", Case::damaged,
     "\nThe file conv.dic does not read (line 2: Syntax error in a fact file: malformed character): "
     "it is left out.",
     false},
    {"a folder as conv.dic", "conv.dic", Case::folder,
     "\nThe file conv.dic is a folder, not a file: it is left out.", false},
    {"a folder as sem.kbo", "sem.kbo", Case::folder,
     "--- Error: The name is that of a folder, not of a file. (", false},
};

struct Entry {
  const char* name;
  const char* command;  // run in the folder
  // Must be text that comes after the start files are read, such as the answer to the question, or
  // it proves nothing about going on.
  const char* goes_on;  // printed when the start went on
};

// %TOOL% must stand exactly once in each command, since one occurrence is replaced. The doubled
// backslash leaves \n for the shell's printf to turn into a line end.
const Entry kEntries[] = {
    {"kqtool dialogue", "printf 'John likes Mary. does John like Mary?\\n' | '%TOOL%' dialogue -",
     " Yes."},
    {"kqtool shell", "printf 'start\\nfacts\\nend\\n' > run.shl && '%TOOL%' shell run.shl",
     "--- kb: ./inf.kbo"},
};

TEST(StartPath, EveryEntryPointNamesTheStartFileAndGoesOn) {
  for (const Entry& entry : kEntries) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(entry.name) + ": " + c.name);
      // The process id keeps test processes running at once apart. Within one process the name
      // repeats, so the folder is emptied before each case.
      const fs::path dir = fs::path(::testing::TempDir()) / ("start_path_" + std::to_string(::getpid()));
      fs::remove_all(dir);
      fs::create_directories(dir);
      for (const auto& e : fs::directory_iterator(kData)) {
        const std::string n = e.path().filename().string();
        // SQLite's side files belong to a connection that may be open on the source; they can
        // vanish during the copy or not match the copied database.
        if (!n.ends_with("-wal") && !n.ends_with("-shm")) fs::copy_file(e.path(), dir / n);
      }
      const fs::path f = dir / c.file;
      std::string bytes = bytes_of(f);
      switch (c.how) {
        case Case::damaged:
          bytes = std::string(c.file) == "conv.dic"
                      ? "wd('a','b')\r\nwd('ab','c')\r\n"
                      : "indexing_flag\r\nrect\"editor\",~5,rct(1,2,3,4))\r\n";
          break;
        case Case::empty:
          bytes.clear();
          break;
        case Case::cut:
          // A file of 100 bytes keeps 53. One of 6 bytes or fewer would not get shorter, so a cut
          // case needs a longer file.
          bytes.resize(bytes.size() / 2 + 3);  // in the middle of a line
          break;
        case Case::missing:
        case Case::folder:
          break;
      }
      // The old file must go first: a folder cannot be made where a file stands. For a missing
      // file this is the whole change.
      fs::remove(f);
      if (c.how == Case::folder) fs::create_directories(f / "x");
      // The temporary stream closes at the end of the statement, so the bytes are on disk before
      // the tool starts.
      if (c.how != Case::missing && c.how != Case::folder) std::ofstream(f, std::ios::binary) << bytes;

      std::string command = entry.command;
      command.replace(command.find("%TOOL%"), 6, kTool.string());
      const std::string out = output_of(dir, command);
      EXPECT_NE(out.find(c.box), std::string::npos) << out;
      EXPECT_EQ(out.find("run-time error"), std::string::npos) << out;
      EXPECT_NE(out.find(entry.goes_on), std::string::npos) << out;
      // Checked both ways: a file not meant to be set aside must leave no .bad file either.
      EXPECT_EQ(fs::exists(dir / (std::string(c.file) + ".bad")), c.set_aside) << out;
      if (c.set_aside) {
        EXPECT_NE(out.find("set aside as " + std::string(c.file) + ".bad"), std::string::npos) << out;
      }
      fs::remove_all(dir);
    }
  }
}

// Start files that cannot be read (no right to them): named with that in
// words; the start goes on, but for the dictionary. The knowledge base
// that cannot be written is not called damaged. Run as a user other than
// root (root reads every file): as "nobody" when the tests run as root.
TEST(StartPath, AStartFileThatCannotBeReadIsSaidSo) {
  const bool root = ::geteuid() == 0;
  const std::string as_nobody = "su nobody -s /bin/sh -c ";
  const std::string can_run = as_nobody + "'test -x " + kTool.string() + " && echo runs'";
  // The comparison is exact and error output is included, so a missing su, a path "nobody" cannot
  // enter or an extra warning all lead to a skip.
  if (root && output_of("/", can_run) != "runs\n")
    GTEST_SKIP() << "\"nobody\" cannot run kqtool here";
  struct Unreadable {
    const char* file;
    const char* mode;  // chmod's
    const char* said;  // "%PATH%" the file's path
    enum { stops, goes_on, either } start;
  };
  const Unreadable cases[] = {
      {"quadel.err", "000",
       "--- Error: The file quadel.err cannot be read: some errors are shown by their number only.",
       Unreadable::goes_on},
      {"alphab.dic", "000", "--- Error: The file alphab.dic cannot be read: the letters",
       Unreadable::goes_on},
      {"conv.dic", "000",
       "\nThe file conv.dic does not read (Access to the file or folder is denied): it is left out.",
       Unreadable::goes_on},
      {"sem.kbo", "000", "--- Error: Access to the file or folder is denied. (%PATH%)",
       Unreadable::goes_on},
      {"fdic.prt", "000",
       "the core did not start: The dictionary parts file %PATH% cannot be read (Access to the file "
       "or folder is denied): the program cannot start.",
       Unreadable::stops},
      {"inf.kbo", "444", "", Unreadable::either},
  };
  for (const Unreadable& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("start_unreadable_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(kData)) {
      const std::string n = e.path().filename().string();
      if (!n.ends_with("-wal") && !n.ends_with("-shm")) fs::copy_file(e.path(), dir / n);
    }
    const std::string run = "printf 'John likes Mary. does John like Mary?\\n' | '" +
                            kTool.string() + "' dialogue -";
    // The command holds single quotes of its own, so it goes into a script that can be named
    // inside the quotes of su -c.
    std::ofstream(dir / "run.sh") << run << "\n";
    // This run comes before the rights change, as chmod on inf.kbo needs the file to exist.
    output_of(dir, "sh run.sh");  // makes inf.kbo
    // Follows the first run so that inf.kbo changes owner as well; "nobody" then owns the folder
    // and can write in it.
    if (root) output_of(dir, "chown -R nobody .");
    output_of(dir, std::string("chmod ") + c.mode + " " + c.file);
    const std::string out = output_of(dir, root ? as_nobody + "'sh run.sh'" : "sh run.sh");
    std::string said = c.said;
    if (const auto at = said.find("%PATH%"); at != std::string::npos)
      said.replace(at, 6, (dir / c.file).string());
    EXPECT_NE(out.find(said), std::string::npos) << out;
    if (c.start != Unreadable::either) {
      // Compares two truths: an answer must appear when the start goes on, and must not when it
      // stops.
      EXPECT_EQ(out.find(" Yes.") != std::string::npos, c.start == Unreadable::goes_on) << out;
    }
    EXPECT_EQ(out.find("run-time error"), std::string::npos) << out;
    EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
    output_of(dir, "chmod 644 " + std::string(c.file));
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace kq::startup::start_path_testing
