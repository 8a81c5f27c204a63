// kill -9 in the middle of an import loses at most the batch being written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../support/temp_dir.h"

namespace {

std::string kqtool() { return std::string(KQ_BINARY_DIR) + "/tools/kqtool/kqtool"; }

std::string kill_run(const kq::test::TempDir& dir, const std::string& args) {
  const std::string cmd = "cd '" + dir.dir() + "' && " + kqtool() + " records " + args + " 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

TEST(ImportKill, DatabaseStaysSoundAfterSigkillAndTheImportRunsAgainWithoutDuplicates) {
  kq::test::TempDir dir;
  std::ofstream(dir.file("lib.cfg"))
      << "imp_fldnst_val(\"#\")\nhas_dic(\"title\")\nident(\"title\")\nimp_chk_double_flag\nimp_nonstop_flag\n";
  constexpr int kRecords = 50000;
  {
    std::ofstream in(dir.file("big.txt"));
    for (int i = 0; i < kRecords; ++i) in << "#record\n#title\nTitle number " << i << "\n#text\nbody\n";
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(dir.dir().c_str()) != 0) ::_exit(2);
    std::freopen("/dev/null", "w", stdout);
    ::execl(kqtool().c_str(), "kqtool", "records", "import", "lib.dba", "big.txt", static_cast<char*>(nullptr));
    ::_exit(3);
  }
  // Wait until the log says some batches are in, then kill.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto log = [&] {
    std::ifstream f(dir.file("kq.log"));
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  while (std::chrono::steady_clock::now() < deadline &&
         log().find(" records stored, line ") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";
  // The log tells how far the import came: "big.txt: N records stored, line L read."
  const std::string progress = log();
  const std::size_t at = progress.rfind("big.txt: ");
  ASSERT_NE(at, std::string::npos) << progress;
  const int told = std::atoi(progress.c_str() + at + 9);
  EXPECT_GT(told, 0);
  EXPECT_LT(told, kRecords);
  EXPECT_EQ(kill_run(dir, "check lib.dba"), "ok\n");
  const auto stored = [&] {
    const std::string keys = kill_run(dir, "keys lib.dba title");
    return static_cast<int>(std::count(keys.begin(), keys.end(), '\n'));
  };
  const int before = stored();
  EXPECT_GE(before, told);  // a commit is written before the log line that tells of it
  // Running the import again adds the rest and nothing twice.
  const std::string again = kill_run(dir, "import lib.dba big.txt");
  EXPECT_EQ(again.substr(0, again.find('\n')),
            "imported(\"big.txt\"," + std::to_string(kRecords - before) + "," + std::to_string(before) + ")")
      << again;
  EXPECT_EQ(stored(), kRecords);
  EXPECT_EQ(kill_run(dir, "check lib.dba"), "ok\n");
}

}  // namespace
