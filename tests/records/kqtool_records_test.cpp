// Runs the built kqtool's records forms on a database in a fresh folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/temp_dir.h"

namespace {

// rc stays -1 when the shell could not be started or did not exit normally, so such a run can't
// pass for one of the exit codes 0, 1 and 2 that the tests expect.
struct ToolRun {
  int rc = -1;
  std::string out;
};

// Runs one records form through the shell and waits for its end. The args text is pasted in
// unquoted, so the shell splits it and removes its quoting: "" gives an empty argument, and a
// backslash before a blank keeps the blank inside one argument. As every call is a new process,
// state passes from one call to the next through the files in the folder.
ToolRun kqtool(const kq::test::TempDir& dir, const std::string& args) {
  // The cd makes plain names such as lib.dba land in the test's folder, and && keeps the tool from
  // running elsewhere when cd fails. With 2>&1 error lines join the normal output, so one string
  // is compared for both.
  const std::string cmd =
      "cd '" + dir.dir() + "' && " + std::string(KQ_BINARY_DIR) + "/tools/kqtool/kqtool records " + args + " 2>&1";
  ToolRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  // The pipe is read to its end before pclose; a tool that writes more than the pipe holds would
  // otherwise block. Passing n to append keeps zero bytes in the text.
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = ::pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Binary mode keeps \r\n and bytes above 7F as given. The temporary stream closes at the end of
// the statement, so the file is complete before the next run of the tool.
void put(const kq::test::TempDir& dir, const std::string& name, const std::string& bytes) {
  std::ofstream(dir.file(name), std::ios::binary) << bytes;
}

// The program's error messages in the folder, as the run folder has them.
void put_error_messages(const kq::test::TempDir& dir) {
  // This form of copy_file throws when the source is missing or the target exists, so it can be
  // called once per folder.
  std::filesystem::copy_file(std::string(KQ_BINARY_DIR) + "/data/out/quadel.err", dir.file("quadel.err"));
}

// One database is taken through the forms in turn. The order counts: later forms print what the
// add stored, and the sorting keys exist only after the mark form.
TEST(KqtoolRecords, FormsPrintAsStated) {
  kq::test::TempDir dir;
  put_error_messages(dir);
  put(dir, "lib.cfg",
      "prop_type(\"authors\",\"list\")\r\nhas_dic(\"authors\")\r\nhas_dic(\"title\")\r\n"
      "ident(\"title\")\r\nimp_chk_double_flag\r\nimp_out_log_flag\r\n"
      "comparison(\"year\",\"re\",\"interval\")\r\n");
  put(dir, "recs.txt",
      "type(\"Book\")\nvalue(\"authors\",\"Smith, J.; Jones, K.\")\nvalue(\"title\",\"C# primer\")\n"
      "value(\"year\",\"1995\")\nobj($[61,00])\n\n"
      "type(\"Article\")\nvalue(\"title\",\"Other\")\nvalue(\"year\",\"2005\")\n\n"
      "type(\"Bad\")\nvalue(\"title\" \"x\")\n\n"
      "type(\"Book\")\nvalue(\"title\",\"C# primer\")\n\n"
      "type(\"Never\")\n");
  put(dir, "answers.txt", "ask 3\n");  // Break
  put(dir, "q.txt", "#authors: smith*\n#year: 1990<1999\n");

  EXPECT_EQ(kqtool(dir, "create lib.dba").rc, 0);
  // Right after create the list has no tree for authors or title, although lib.cfg has a has_dic
  // line for both.
  EXPECT_EQ(kqtool(dir, "trees lib.dba").out, "type 200\nselection 10\nsorting 10\nobjects 72\n");
  // The syntax error does not end the run: the record after it is still tried and leads to the
  // break. The exit code is 1 even though two records were stored.
  ToolRun add = kqtool(dir, "add lib.dba recs.txt --answers answers.txt");
  EXPECT_EQ(add.rc, 1);
  EXPECT_EQ(add.out,
            "~1\n~2\nline 12: Syntax error in a fact file: \",\" or \")\" expected between the "
            "arguments.\nbreak\n");
  // The duplicate title is told in the log and not in the tool's output, which has just the word
  // break.
  std::ifstream log(dir.file("kq.log"));
  std::string log_text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log_text, "This title already exists: C# primer\r\nBreak.\r\n");

  // The list of authors is held in the reverse of its text order, and the read form below turns it
  // back to "Smith, J.; Jones, K.". The second record was given no obj and gets $[00].
  EXPECT_EQ(kqtool(dir, "terms lib.dba general").out,
            "~1 r(\"Book\",[[pr(\"authors\",sl([\"Jones, K.\",\"Smith, J.\"]),\"list\"),"
            "pr(\"title\",s(\"C# primer\"),\"string\"),pr(\"year\",s(\"1995\"),\"string\")]],$[61,00])\n"
            "~2 r(\"Article\",[[pr(\"title\",s(\"Other\"),\"string\"),pr(\"year\",s(\"2005\"),\"string\")]],$[00])\n");
  EXPECT_EQ(kqtool(dir, "keys lib.dba authors").out, "\"Jones, K.\" ~1\n\"Smith, J.\" ~1\n");
  EXPECT_EQ(kqtool(dir, "read lib.dba ~1").out,
            "type(\"Book\")\nprevtype(\"\")\nmark(\"0\")\nvalue(\"authors\",\"Smith, J.; Jones, K.\")\n"
            "value(\"title\",\"C# primer\")\nvalue(\"year\",\"1995\")\nobj($[61,00])\n");
  EXPECT_EQ(kqtool(dir, "descr lib.dba ~1").out,
            "#authors: Smith, J.; Jones, K.\n#title: C# primer\n#year: 1995\n");
  // The template made from q.txt is printed first, then the matches. ~1 fits because one of its
  // authors fits smith* and 1995 lies in 1990<1999; ~2 has no authors and its year is 2005.
  EXPECT_EQ(kqtool(dir, "match lib.dba \"\" q.txt").out,
            "tmpl(\"\",[[pr(\"authors\",sl([\"smith*\"]),\"list\"),pr(\"year\",s(\"1990<1999\"),\"string\")]])\n~1\n");
  EXPECT_EQ(kqtool(dir, "mark lib.dba all").rc, 0);
  // Order numbers start at 2 and are padded on the left to ten characters, so that the text order
  // of the keys is the order of the numbers.
  EXPECT_EQ(kqtool(dir, "keys lib.dba sorting").out, "\"         2\" ~1\n\"         3\" ~2\n");
  EXPECT_EQ(kqtool(dir, "dics lib.dba").rc, 0);
  EXPECT_EQ(kqtool(dir, "check lib.dba").out, "ok\n");
  EXPECT_EQ(kqtool(dir, "parse q.txt").out, "value(\"authors\",\"smith*\")\nvalue(\"year\",\"1990<1999\")\n");

  // The exit codes differ by kind: 1 for a form that could not do its work, whether the file is
  // damaged or missing, and 2 for a form name that the tool does not know.
  put(dir, "junk.dba", "not a database at all, only text of ours");
  ToolRun junk = kqtool(dir, "check junk.dba");
  EXPECT_EQ(junk.rc, 1);
  EXPECT_EQ(junk.out,
            "records: The file is not a database, or it is damaged. (junk.dba is not a record database)\n");
  EXPECT_EQ(kqtool(dir, "check missing.dba").rc, 1);
  EXPECT_EQ(kqtool(dir, "frobnicate lib.dba").rc, 2);
}

// The rules file that is there but does not read (a bad line, a folder, a
// link that loops) is named and refuses the import, in the words the
// window's error box gives; nothing is stored under default rules. Once it
// reads, its rules are those of the import.
TEST(KqtoolRecords, RulesThatDoNotReadAreNamedAndRefuseTheImport) {
  namespace fs = std::filesystem;
  // make is a plain function pointer, so its lambdas can't capture; they get the path of t.cfg
  // instead. said is the whole expected output, not a part of it.
  struct Case {
    const char* name;
    void (*make)(const std::string& cfg);
    const char* said;
  };
  // The folder case also makes a child x, so t.cfg is a folder that is not empty. The link's
  // target is relative to the link's own folder, so t.cfg points to itself.
  const Case cases[] = {
      {"a bad line", [](const std::string& f) { std::ofstream(f, std::ios::binary) << "frob(1)\r\n"; },
       "records: Syntax error in a fact file: unknown fact name. (t.cfg:1)\n"},
      {"a folder", [](const std::string& f) { fs::create_directories(f + "/x"); },
       "records: The name is that of a folder, not of a file. (t.cfg)\n"},
      {"a link that loops", [](const std::string& f) { fs::create_symlink("t.cfg", f); },
       "records: Too many levels of symbolic links in the path. (t.cfg)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kq::test::TempDir dir;
    put_error_messages(dir);
    put(dir, "in.txt", "#record\n#title: Intro\n#year: 1990\n#record\n#title: Two\n#year: 1991\n");
    c.make(dir.file("t.cfg"));
    // Both forms can share one folder because a refusal leaves no t.dba behind, as is checked
    // after the loop.
    for (const char* form : {"import t.dba in.txt", "create t.dba"}) {
      const ToolRun r = kqtool(dir, form);
      EXPECT_EQ(r.rc, 1) << form;
      EXPECT_EQ(r.out, c.said) << form;
    }
    EXPECT_FALSE(fs::exists(dir.file("t.dba")));
    // remove_all serves the three cases alike: it deletes the file, the folder with its child, or
    // the link itself without following it. The same import then has to succeed with rules that
    // read.
    fs::remove_all(dir.file("t.cfg"));
    put(dir, "t.cfg", "imp_fldnst_val(\"#\")\r\nimp_vsl_flag\r\n");
    EXPECT_EQ(kqtool(dir, "import t.dba in.txt").out,
              "imported(\"in.txt\",2,0)\nImport: 2 records stored.\n");
  }
}

TEST(KqtoolRecords, AddConvertsUtf8AsTheImportDoes) {
  kq::test::TempDir dir;
  // "Мир Müller" in UTF-8: the Cyrillic has a Windows-1251 form, ü none.
  put(dir, "recs.txt", "type(\"Book\")\nvalue(\"title\",\"\xD0\x9C\xD0\xB8\xD1\x80 M\xC3\xBCller\")\n");
  // The three Cyrillic letters become CC E8 F0, and ü becomes a question mark, which is the one
  // replacement counted in replaced(1).
  EXPECT_EQ(kqtool(dir, "add u.dba recs.txt").out, "~1\nreplaced(1)\n");
  put(dir, "in.txt", "#title\n\xD0\x9C\xD0\xB8\xD1\x80 M\xC3\xBCller\n");
  put(dir, "u.cfg", "imp_fldnst_val(\"#\")\n");
  EXPECT_EQ(kqtool(dir, "import u.dba in.txt").rc, 0);
  // Both records must hold the same title bytes, whether they came by add or by import. The types
  // differ because in.txt names none and the imported record gets "text".
  const std::string terms = kqtool(dir, "terms u.dba general").out;
  EXPECT_EQ(terms, "~1 r(\"Book\",[[pr(\"title\",s(\"\xCC\xE8\xF0 M?ller\"),\"string\")]],$[00])\n"
                   "~2 r(\"text\",[[pr(\"title\",s(\"\xCC\xE8\xF0 M?ller\"),\"string\")]],$[00])\n");
}

}  // namespace

namespace {

// Alpha is ~1, Beta ~2 and Alps ~3, so al* finds ~1 and ~3. Marks and edits last from run to run,
// and the later expectations build on them.
TEST(KqtoolRecords, SearchAndBrowseForms) {
  kq::test::TempDir dir;
  put(dir, "recs.txt",
      "type(\"book\")\nvalue(\"title\",\"Alpha\")\n\ntype(\"book\")\nvalue(\"title\",\"Beta\")\n\n"
      "type(\"book\")\nvalue(\"title\",\"Alps\")\n");
  put(dir, "al.txt", "#title: al*\n");
  put(dir, "zz.txt", "#title: zz\n");
  put(dir, "yes.txt", "ask 1\n");
  ASSERT_EQ(kqtool(dir, "add t.dba recs.txt").out, "~1\n~2\n~3\n");
  EXPECT_EQ(kqtool(dir, "search t.dba search book al.txt").out, "browse(~1)\n");
  EXPECT_EQ(kqtool(dir, "search t.dba search book zz.txt").out, "beep\ntemplate\n");
  // The second number is the order number given with the mark. ~1 gets 2 and ~3 gets 3, as in an
  // empty sorting tree.
  EXPECT_EQ(kqtool(dir, "search t.dba mark book al.txt").out, "marked(~1,2)\nmarked(~3,3)\n");
  EXPECT_EQ(kqtool(dir, "search t.dba mark book al.txt").out, "");  // marked already
  EXPECT_EQ(kqtool(dir, "search t.dba export book al.txt --out e.txt").out, "");
  std::ifstream e(dir.file("e.txt"));
  std::string exported((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
  EXPECT_EQ(exported, "#record: ~1\r\n#title:\r\nAlpha\r\n#text:\r\n\r\n#record: ~3\r\n#title:\r\nAlps\r\n#text:\r\n\r\n");
  EXPECT_EQ(kqtool(dir, "search t.dba export book al.txt").out, "failed\n");  // save dialog cancelled
  ToolRun fail = kqtool(dir, "search t.dba report book al.txt");
  EXPECT_EQ(fail.out, "failed\n");
  EXPECT_EQ(fail.rc, 1);
  // After the first record, each step shows its result: down goes to ~3, a second down beeps and
  // stays there, up returns to ~1, mark turns its mark from 1 to 0, and delete, confirmed by
  // yes.txt, leaves an empty record. The last down still finds ~3.
  EXPECT_EQ(kqtool(dir, "browse t.dba book al.txt down down up mark delete down --answers yes.txt").out,
            "browse(~1)\n"
            "shown(\"~1\",\"book\",\"1\")\n"
            "shown(\"~3\",\"book\",\"1\")\n"
            "beep\nshown(\"~3\",\"book\",\"1\")\n"
            "shown(\"~1\",\"book\",\"1\")\n"
            "shown(\"~1\",\"book\",\"0\")\n"
            "shown(\"\",\"\",\"0\")\n"
            "shown(\"~3\",\"book\",\"1\")\n");
  // ~1 is deleted by now, so browsing starts at ~3. Two edits, each followed by an update, act on
  // the same record, which stays current although its new title Zed no longer fits al*.
  EXPECT_EQ(kqtool(dir, "browse t.dba book al.txt descr=#title:\\ Zed update type=paper update").out,
            "browse(~3)\nshown(\"~3\",\"book\",\"1\")\nshown(\"~3\",\"book\",\"1\")\n"
            "shown(\"~3\",\"book\",\"1\")\nshown(\"~3\",\"paper\",\"1\")\nshown(\"~3\",\"paper\",\"1\")\n");
  EXPECT_EQ(kqtool(dir, "terms t.dba general").out,
            "~2 r(\"book\",[[pr(\"title\",s(\"Beta\"),\"string\")]],$[00])\n"
            "~3 r(\"paper\",[[pr(\"title\",s(\"Zed\"),\"string\")]],$[00])\n");
  EXPECT_EQ(kqtool(dir, "check t.dba").out, "ok\n");
}

// Browse > Update with nothing edited stores each imported record as it was,
// whatever the names of its fields: a digit, "_", "#" or a blank first, the
// empty name of an empty field-name line.
TEST(KqtoolRecords, BrowseUpdateKeepsImportedRecordsByteForByte) {
  kq::test::TempDir dir;
  put(dir, "t.cfg", "imp_fldnst_val(\"#\")\r\nimp_vsl_flag\r\nimp_emplin_flag\r\n");
  // Only the first # of a line marks a field: "##h" names the field "#h" and "# sp" the field "
  // sp", while the "##b:" inside the note stays part of its value.
  put(dir, "in.txt",
      "#record\n#title: Intro\n#1st: x\n#2nd edition: y\n#_id: 42\n"
      "#record\n#title: Two\n##h: z\n# sp: w\n#note: a ##b: c\n\nempty named\n");
  put(dir, "empty.txt", "");
  ASSERT_EQ(kqtool(dir, "create t.dba").rc, 0);
  ASSERT_EQ(kqtool(dir, "import t.dba in.txt").rc, 0);
  const std::string before = kqtool(dir, "terms t.dba general").out;
  // The stored form is pinned here, so the comparison after the update can't pass on two equally
  // wrong texts.
  EXPECT_EQ(before,
            "~1 r(\"text\",[[pr(\"title\",s(\"Intro\"),\"string\"),pr(\"1st\",s(\"x\"),\"string\"),"
            "pr(\"2nd edition\",s(\"y\"),\"string\"),pr(\"_id\",s(\"42\"),\"string\")]],$[00])\n"
            "~2 r(\"text\",[[pr(\"title\",s(\"Two\"),\"string\"),pr(\"#h\",s(\"z\"),\"string\"),"
            "pr(\" sp\",s(\"w\"),\"string\"),pr(\"note\",s(\"a ##b: c\"),\"string\"),"
            "pr(\"\",s(\"empty named\"),\"string\")]],$[00])\n");
  // empty.txt sets no condition, so both records are browsed; update, down, update stores the one
  // and then the other.
  EXPECT_EQ(kqtool(dir, "browse t.dba text empty.txt update down update").rc, 0);
  EXPECT_EQ(kqtool(dir, "terms t.dba general").out, before);
}

TEST(KqtoolRecords, PickerForm) {
  kq::test::TempDir dir;
  put(dir, "t.cfg", "has_dic(\"authors\")\r\n");
  std::string recs;
  // The zero in front of one-digit numbers makes the text order of the eleven keys equal their
  // number order: a09 comes before a10.
  for (int i = 1; i <= 11; ++i)
    recs += "type(\"b\")\nvalue(\"authors\",\"a" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\")\n\n";
  put(dir, "recs.txt", recs);
  ASSERT_EQ(kqtool(dir, "add t.dba recs.txt").rc, 0);
  // The numbers after a page are the index of the chosen key in it and its position among all
  // keys, from 1. select=8 picks a09; the page moves on by one, so a09 is at index 7 and position
  // 9. thumb=1000 goes past the end and lands on the last key, position 11. ok=Zed returns a value
  // that is not among the keys.
  EXPECT_EQ(kqtool(dir, "picker t.dba authors down select=8 thumb=1000 up select=0 ok=Zed").out,
            "page([\"a01\",\"a02\",\"a03\",\"a04\",\"a05\",\"a06\",\"a07\",\"a08\",\"a09\"],0,1)\n"
            "page([\"a01\",\"a02\",\"a03\",\"a04\",\"a05\",\"a06\",\"a07\",\"a08\",\"a09\"],1,2)\n"
            "page([\"a02\",\"a03\",\"a04\",\"a05\",\"a06\",\"a07\",\"a08\",\"a09\",\"a10\"],7,9)\n"
            "page([\"a10\",\"a11\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"],1,11)\n"
            "page([\"a09\",\"a10\",\"a11\",\"\",\"\",\"\",\"\",\"\",\"\"],1,10)\n"
            "page([\"a08\",\"a09\",\"a10\",\"a11\",\"\",\"\",\"\",\"\",\"\"],1,9)\n"
            "value(\"authors\",\"Zed\")\n");
  ToolRun none = kqtool(dir, "picker t.dba title");
  EXPECT_EQ(none.out, "failed\n");
  EXPECT_EQ(none.rc, 1);
}

}  // namespace

namespace {

TEST(KqtoolRecords, DisplayFormsPrintRectanglesPlotsAndLinks) {
  kq::test::TempDir dir;
  // A picture of 200 by 100 is put in an area of 400 by 300. With 0 it takes the full width and
  // leaves strips above and below (51 to 249); with 1 it takes the full height and runs over both
  // sides (-99 to 499). A width of 0 is refused.
  EXPECT_EQ(kqtool(dir, "fit 400 300 200 100 0").out, "rects(rct(0,0,199,99),rct(0,51,400,249))\n");
  EXPECT_EQ(kqtool(dir, "fit 400 300 200 100 1").out, "rects(rct(0,0,199,99),rct(-99,0,499,300))\n");
  EXPECT_EQ(kqtool(dir, "fit 400 300 0 100 1").rc, 1);
  // The first number is how many values are kept: of 1, 2, 3, 4 the last three remain. In the next
  // run clear drops the 1 before 2.5 is added.
  EXPECT_EQ(kqtool(dir, "plot 3 1 2 3 4").out, "\"2\\n3\\n4\\n\"\nobj_n(3)\n");
  EXPECT_EQ(kqtool(dir, "plot 3 1 clear 2.5").out, "\"2.5\\n\"\nobj_n(1)\n");
  EXPECT_EQ(kqtool(dir, "plot 0 x").rc, 1);

  // persons.dba: names lead to record lists; books.cfg links authors to it.
  put(dir, "persons.cfg", "has_dic(\"name\")\r\ndb_format(3)\r\n");
  put(dir, "persons.txt",
      "type(\"person\")\nvalue(\"name\",\"SMITH\")\nvalue(\"born\",\"1900\")\n\n"
      "type(\"person\")\nvalue(\"name\",\"SMITH\")\nvalue(\"born\",\"1950\")\n");
  ASSERT_EQ(kqtool(dir, "add persons.dba persons.txt").rc, 0);
  put(dir, "books.cfg", "link(\"author\",\"persons.dba\",\"name\",\"up\")\r\n");
  put(dir, "smith.txt", "#title: T\n#author: Smith\n");
  put(dir, "nobody.txt", "#author: Nobody\n");
  // The rule's "up" turns Smith into SMITH, a name two persons share; the note shows the first of
  // them. The other two runs find no person or no rule, show no note and still exit the link with
  // bib1 closed.
  EXPECT_EQ(kqtool(dir, "link books.dba author smith.txt").out,
            "note(\"#name: SMITH\\n#born: 1900\\n\")\nbib1_open(false)\n");
  EXPECT_EQ(kqtool(dir, "link books.dba author nobody.txt").out, "bib1_open(false)\n");
  EXPECT_EQ(kqtool(dir, "link books.dba title smith.txt").out, "bib1_open(false)\n");
}

}  // namespace
