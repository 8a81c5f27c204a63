// kill -9 in the middle of an import loses at most the record being written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

TEST(ImportKill, DatabaseStaysSoundAfterSigkill) {
  kq::test::TempDir dir;
  std::ofstream(dir.file("lib.cfg")) << "imp_fldnst_val(\"#\")\nhas_dic(\"title\")\n";
  {
    std::ofstream in(dir.file("big.txt"));
    for (int i = 0; i < 200000; ++i) in << "#record\n#title\nTitle number " << i << "\n#text\nbody\n";
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(dir.dir().c_str()) != 0) ::_exit(2);
    std::freopen("/dev/null", "w", stdout);
    ::execl(kqtool().c_str(), "kqtool", "records", "import", "lib.dba", "big.txt", static_cast<char*>(nullptr));
    ::_exit(3);
  }
  // Wait until some records are in, then kill.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code ec;
  while (std::chrono::steady_clock::now() < deadline &&
         (std::filesystem::file_size(dir.file("lib.dba"), ec) < 200000 || ec))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";
  EXPECT_EQ(kill_run(dir, "check lib.dba"), "ok\n");
  // The file takes further imports.
  std::ofstream(dir.file("one.txt")) << "#record\n#title\nLast\n";
  EXPECT_EQ(kill_run(dir, "import lib.dba one.txt"), "imported(\"one.txt\",1,0)\n");
  EXPECT_EQ(kill_run(dir, "check lib.dba"), "ok\n");
}

}  // namespace
