// kill -9 in the middle of an import loses at most the batch being written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
      << "imp_fldnst_val(\"#\")\nhas_dic(\"title\")\nident(\"title\")\nimp_chk_double_flag\nimp_nonstop_flag\n"
         "imp_out_log_flag\n";
  constexpr int kRecords = 50000;
  {
    std::ofstream in(dir.file("big.txt"));
    for (int i = 0; i < kRecords; ++i) in << "#record\n#title\nTitle number " << i << "\n#text\nbody\n";
  }
  // The log is a pipe held open here, with room for one progress line and
  // not two: once the first line is in, the import is killed, and it cannot
  // end first (its second line waits for room).
  const std::string log_path = dir.file("kq.log");
  ASSERT_EQ(::mkfifo(log_path.c_str(), 0600), 0);
  const int log_fd = ::open(log_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(log_fd, 0);
  const long page = ::sysconf(_SC_PAGESIZE);
  ASSERT_EQ(::fcntl(log_fd, F_SETPIPE_SZ, static_cast<int>(page)), page);
  // A progress line is under 60 bytes ("big.txt: 50000 records stored, line
  // 250001 read." and its line end), and over 40.
  const std::string filler(static_cast<std::size_t>(page) - 64, '.');
  ASSERT_EQ(::write(log_fd, filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  auto in_log = [&] {
    int n = 0;
    return ::ioctl(log_fd, FIONREAD, &n) == 0 ? static_cast<std::size_t>(n) : 0;
  };

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(dir.dir().c_str()) != 0) ::_exit(2);
    std::freopen("/dev/null", "w", stdout);
    ::execl(kqtool().c_str(), "kqtool", "records", "import", "lib.dba", "big.txt", static_cast<char*>(nullptr));
    ::_exit(3);
  }
  // Wait until the log says a batch is in, then kill; a bound against a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool ended = false;
  while (in_log() <= filler.size() && std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  std::string progress;
  char buf[4096];
  for (ssize_t n; (n = ::read(log_fd, buf, sizeof buf)) > 0;) progress.append(buf, static_cast<std::size_t>(n));
  ::close(log_fd);
  std::filesystem::remove(log_path);
  progress.erase(0, filler.size());
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed: " << progress;
  // The log tells how far the import came: "big.txt: N records stored, line L read."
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
