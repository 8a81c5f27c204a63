// Runs the built kqtool: `facts TABLE FILE` writes a settings file back byte
// for byte, and reports where a bad file stops.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../support/temp_dir.h"

namespace {

// rc stays -1 when the pipe cannot be opened or the tool does not exit normally, so such a run
// matches none of the exit codes expected below.
struct ToolRun {
  int rc = -1;
  std::string out;
};

// The command goes through the shell, so args is split at its spaces. Only the tool's standard
// output lands in out.
ToolRun kqtool(const std::string& args) {
  const std::string cmd = std::string(KQ_BINARY_DIR) + "/tools/kqtool/kqtool " + args;
  ToolRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose waits for the tool and returns a wait status, not the exit code, so the macros must
  // unpack it. It comes after the read loop has met end of file, so that the tool can finish
  // writing first.
  int status = ::pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The temporary stream closes at the end of its statement, so the bytes are in the file before a
// caller starts the tool. Binary mode keeps each \r\n as given.
std::string put(const kq::test::TempDir& tmp, const std::string& name, const std::string& bytes) {
  std::ofstream(tmp.file(name), std::ios::binary) << bytes;
  return tmp.file(name);
}

TEST(KqtoolFacts, RoundTripsSettingsFilesByteForByte) {
  kq::test::TempDir tmp;
  struct Case {
    const char* table;
    std::string text;
  } cases[] = {
      {"dbcfg_facts",
       "repfield(\"title\")\r\n"
       "repfield(\"a \\\"q\\\" \\\\ \\n\\r\t\xC0\xFF\")\r\n"
       "multifield(1,\"authors\")\r\n"
       "mf(2,\"a\",\"b\")\r\n"
       "conv_date_par(1,2,3,4,5,6,4294967295,\"d\")\r\n"
       "imp_chk_double_flag\r\n"
       "imp_nonstop_flag\r\n"
       "header_cut(\"x\",-2147483648)\r\n"
       "listsep(\"//\")\r\n"
       "html_skip_spaces\r\n"
       "link(\"a\",\"b\",\"c\",\"d\")\r\n"},
      {"tml_facts",
       "r_template(tmpl(\"book\",[[pr(\"author\",s(\"\"),\"string\"),"
       "pr(\"keywords\",sl([]),\"list\"),prr(~1A,rf(~FF))]]))\r\n"
       "template(tmpl(\"book\",[[]]))\r\n"},
      {"screencfg_facts",
       "commrect(\"editor\",~3,rct(1,2,300,-4))\r\n"
       "rect(\"graphics\",~0,rct(0,0,640,480))\r\n"
       "simpl_start(\"/home/u/a.scp\")\r\n"
       "indexing_flag\r\n"
       "interr_flag\r\n"},
      {"convdic_facts", "wd('a','b')\r\nwd(''','\\n')\r\n"},
  };
  for (const auto& c : cases) {
    const std::string file = put(tmp, std::string(c.table) + ".txt", c.text);
    ToolRun r = kqtool(std::string("facts ") + c.table + " " + file);
    EXPECT_EQ(r.rc, 0) << c.table;
    EXPECT_EQ(r.out, c.text) << c.table;
  }
}

TEST(KqtoolFacts, ReportsTheErrorAndTheLineWhereReadingStopped) {
  kq::test::TempDir tmp;
  const std::string file = put(tmp, "bad.cfg",
                               "repfield(\"a\")\r\n"
                               "repfield (\"b\")\r\n");
  ToolRun r = kqtool("facts dbcfg_facts " + file);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "error 1407 at line 2\n");
  // A tab between the bracket and the quote stops the reading too, with a different code.
  r = kqtool("facts dbcfg_facts " + put(tmp, "tab.cfg", "repfield(\t\"a\")\n"));
  EXPECT_EQ(r.out, "error 1403 at line 1\n");
  // An unknown table gives exit code 2, apart from the 1 of a file that does not read.
  r = kqtool("facts no_such_table " + file);
  EXPECT_EQ(r.rc, 2);
}

}  // namespace
