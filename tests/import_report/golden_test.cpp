// A whole import, the five report modes and the export, byte for byte
// against the files of golden/.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/temp_dir.h"

namespace {

namespace fsys = std::filesystem;

const fsys::path kGolden = fsys::path(KQ_SOURCE_DIR) / "tests/import_report/golden";

std::string slurp(const fsys::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string run(const kq::test::TempDir& dir, const std::string& args) {
  const std::string cmd = "cd '" + dir.dir() + "' && " + std::string(KQ_BINARY_DIR) +
                          "/tools/kqtool/kqtool records " + args + " 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// The golden files hold line feeds; the written files CR LF.
std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(Golden, ImportReportsAndExport) {
  kq::test::TempDir dir;
  for (const char* f : {"lib.cfg", "f_syn.thr", "in.txt"}) fsys::copy_file(kGolden / f, dir.file(f));
  const std::string imported = run(dir, "import lib.dba in.txt");
  EXPECT_EQ(imported.substr(0, imported.find('\n') + 1), "imported(\"in.txt\",3,0)\n");
  EXPECT_EQ(run(dir, "terms lib.dba general"), slurp(kGolden / "terms.txt"));
  EXPECT_EQ(run(dir, "mark lib.dba all"), "");
  for (int mode = 1; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    const std::string name = "report" + std::to_string(mode) + ".txt";
    EXPECT_EQ(run(dir, "report lib.dba " + std::to_string(mode) + " " + name), "");
    EXPECT_EQ(slurp(dir.file(name)), crlf(slurp(kGolden / name)));
  }
  EXPECT_EQ(run(dir, "export lib.dba export.txt ~1 ~2 ~3"), "");
  EXPECT_EQ(slurp(dir.file("export.txt")), crlf(slurp(kGolden / "export.txt")));
  // No marked record: every mode writes an empty file and says why.
  EXPECT_EQ(run(dir, "mark lib.dba none"), "");
  for (const char* mode : {"1", "2", "4"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(run(dir, std::string("report lib.dba ") + mode + " empty.txt"),
              "\nNo record is marked: the report is empty.");
    EXPECT_EQ(slurp(dir.file("empty.txt")), "");
  }
}

// Records marked in a database with no report field: the heads and texts
// are written as before, and the message names the settings file.
TEST(Golden, ReportWithoutReportFieldsSaysWhy) {
  kq::test::TempDir dir;
  for (const char* f : {"f_syn.thr", "in.txt"}) fsys::copy_file(kGolden / f, dir.file(f));
  std::string cfg = slurp(kGolden / "lib.cfg"), kept;
  for (std::size_t at = 0, nl; at < cfg.size(); at = nl + 1) {
    nl = cfg.find('\n', at);
    const std::string line = cfg.substr(at, nl - at + 1);
    if (line.rfind("repfield(", 0) != 0) kept += line;
  }
  std::ofstream(dir.file("lib.cfg"), std::ios::binary) << kept;
  const std::string imported = run(dir, "import lib.dba in.txt");
  EXPECT_EQ(imported.substr(0, imported.find('\n') + 1), "imported(\"in.txt\",3,0)\n");
  EXPECT_EQ(run(dir, "mark lib.dba all"), "");
  EXPECT_EQ(run(dir, "report lib.dba 2 fields.txt"),
            "\nNo report field is set: add lines such as repfield(\"title\") to \"lib.cfg\" "
            "(Settings > Report sets how the fields are written).");
  EXPECT_EQ(slurp(dir.file("fields.txt")).substr(0, 20), "*** Record 1 ***Text");
}

// A report field the table writes nowhere is named: year, month and day
// fill the date column only.
TEST(Golden, TableNamesTheReportFieldsItWritesNowhere) {
  kq::test::TempDir dir;
  for (const char* f : {"f_syn.thr", "in.txt"}) fsys::copy_file(kGolden / f, dir.file(f));
  const std::string common = "imp_fldnst_val(\"#\")\nimp_vsl_flag\nrepfield(\"title\")\n";
  std::ofstream(dir.file("lib.cfg"), std::ios::binary) << common << "repfield(\"year\")\nrepfield(\"day\")\n";
  run(dir, "import lib.dba in.txt");
  EXPECT_EQ(run(dir, "mark lib.dba all"), "");
  EXPECT_EQ(run(dir, "report lib.dba 4 table.txt"),
            "\nThe table has no column for repfield(\"year\"), repfield(\"day\"): year, month and day fill "
            "the date column, made by repfield(\"date\").");
  EXPECT_EQ(run(dir, "report lib.dba 3 plain.txt"), "");  // the field list writes them
  std::ofstream(dir.file("lib.cfg"), std::ios::binary) << common << "repfield(\"year\")\nrepfield(\"date\")\n";
  EXPECT_EQ(run(dir, "report lib.dba 4 table.txt"), "");
}

}  // namespace
