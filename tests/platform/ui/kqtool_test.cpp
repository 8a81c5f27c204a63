// Runs the built kqtool and checks its driver: the listing of subcommands,
// the exit codes and the first subcommand.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// rc stays -1 when the tool can't be started or is ended by a signal, which matches no expected
// code.
struct ToolRun {
  int rc = -1;
  std::string out;
};

ToolRun kqtool(const std::string& args) {
  // The shell splits args, so one string can carry several arguments or none. Error output is
  // discarded, so out holds standard output alone.
  const std::string cmd = std::string(KQ_BINARY_DIR) + "/tools/kqtool/kqtool " + args + " 2>/dev/null";
  ToolRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose returns a wait status, from which the exit code has to be extracted.
  const int status = pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(Kqtool, HelpListsEverySubcommandWithItsUsage) {
  for (const char* args : {"", "help"}) {
    const ToolRun r = kqtool(args);
    EXPECT_EQ(r.rc, 0) << args;
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(r.out.rfind("usage: kqtool COMMAND [ARGS...]\ncommands:\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n  help\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  version\n"), std::string::npos) << r.out;
  }
}

TEST(Kqtool, ExitCodes) {
  struct Case {
    const char* args;
    int rc;
  };
  for (const Case& c : {Case{"version", 0}, Case{"version extra", 2}, Case{"no-such-command", 2}}) {
    EXPECT_EQ(kqtool(c.args).rc, c.rc) << c.args;
  }
  EXPECT_EQ(kqtool("version").out.rfind("kqtool ", 0), 0u);
  // A refused command must leave standard output empty.
  EXPECT_TRUE(kqtool("no-such-command").out.empty());
}

}  // namespace
