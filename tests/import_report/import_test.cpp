// Whole imports of small files under rules, read back from the database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "context/context.h"
#include "import_report/command.h"
#include "import_report/import.h"
#include "import_report/report.h"
#include "platform/facts/fact_table.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "records/records.h"
#include "state/settings.h"
#include "state/state.h"

namespace {
using namespace std::string_literals;

using namespace kq;
using import_report::ImportResult;

// Runs imports into a database file in a temporary folder and reads the records back. A test sets
// the rules with rules(), then calls run(), or writes its inputs with put() and calls import_files
// itself when it needs several files or the totals. Rules, message text and the current record
// live in ctx and ui, so they last from one import to the next within a test until something
// clears or replaces them.
class ImportTest : public ::testing::Test {
 protected:
  ImportTest() {
    ctx.ui = &ui;
    ctx.db = &db;
    ctx.records.place = db_place::in_file;
    ctx.state.main.add(state::exe_dir{tmp.dir()});
    // This only names the database. The file does not exist yet, and an import works without it,
    // which is why tests can delete t.dba to start afresh.
    ctx.state.main.add(state::db_name{tmp.file("t.dba")});
  }
  void put(const std::string& name, const std::string& bytes) {
    // Binary mode keeps CR and LF as given, and writing a std::string also keeps zero bytes. The
    // temporary stream closes at the end of the statement, so the file is complete before an
    // import reads it.
    std::ofstream(tmp.file(name), std::ios::binary) << bytes;
  }
  void rules(const std::string& text) {
    // Without the clearing, the rules of one case would add to those of the next. The text goes
    // straight into the facts and no t.cfg is written. The entities are kept apart and are not
    // cleared here.
    ctx.state.dbcfg.clear();
    facts::consult_fact_text(ctx.state.dbcfg, text, "t.cfg");
  }
  // Imports `bytes` as one file; the records stored, one line each:
  // "field=value|..." and, when there is one, "#" and the text.
  std::vector<std::string> run(const std::string& bytes, ImportResult* res = nullptr) {
    put("in.txt", bytes);
    std::vector<std::string> out;
    ImportResult r;
    // The callback gets the result of a file. With one file in the list, r ends up as that file's
    // result, and the caller receives it if it passed a pointer.
    import_report::import_files(ctx, {tmp.file("in.txt")}, entities,
                                [&](const std::string&, const ImportResult& x) { r = x; });
    if (res) *res = r;
    records::open_db(ctx);
    records::for_each_record(ctx, [&](Ref, const records::dbrecord&) { return false; });
    std::vector<Ref> refs;
    // Returning false lets the walk go on to the next record. The references are gathered first,
    // and the records are read after the walk has ended.
    records::for_each_record(ctx, [&](Ref ref, const records::dbrecord&) {
      refs.push_back(ref);
      return false;
    });
    for (Ref ref : refs) {
      // read_value makes the record the current one, from which the type, the values and the text
      // are then taken. A record of type text with the title A and one line of text, b, becomes
      // "text:title=A|#b" and a line feed. A record with no values and no text becomes "text:".
      records::read_value(ctx, ref);
      std::string line = records::get_type(ctx.state) + ":";
      for (const auto& v : ctx.state.currec.all<state::value>()) line += v.field + "=" + v.text + "|";
      const std::string text = records::obj_text(records::get_obj(ctx.state));
      if (!text.empty()) line += "#" + text;
      out.push_back(line);
    }
    records::close_db(ctx);
    // The database is closed before its file is deleted, so the next run() in the same test starts
    // with no records. Other files, such as f_syn.thr and kq.log, stay in the folder.
    std::remove(tmp.file("t.dba").c_str());
    return out;
  }

  // Members are destroyed in reverse order: ctx goes before the ui and db it points to, and the
  // folder goes last, after the engine that worked in it.
  test::TempDir tmp;
  ui::HeadlessUi ui;
  termdb::Engine db;
  Context ctx;
  import_report::importcfg_facts entities;
};

using Recs = std::vector<std::string>;

// One import in a table: the rules and the thesaurus as file text, the input, and the lines that
// run() should return for it, in the order of the records.
struct Case {
  const char* name;
  const char* rules;
  const char* thesaurus;
  const char* input;
  Recs want;
};

TEST_F(ImportTest, LineRulesGiveTheirValuesAndText) {
  // With this rule alone, a line starting with # names a field, and the next line is its whole
  // value. In the first case the x after the name is ignored, "A study" becomes the title and
  // "lost" is dropped. The cases that add imp_vsl_flag take the value from the line of the name.
  const char* std_rules = "imp_fldnst_val(\"#\")\n";
  // In the multi-field line the separator ", " gives the pieces "Smith", "In: Journal X", "12" and
  // "p. 5". A piece goes to a field whose prefix it starts with, and the prefix is cut off: pages
  // becomes 5, while 12 fits none and is left out. In the prefix case, "25-30" does not start with
  // "Vol ", so volume is passed over and pages takes it. With the check on title, author runs on
  // over further pieces until one starts with <I>; if none does, it takes the whole line and title
  // stays empty.
  const Case cases[] = {
      {"no mark: one record at the end", std_rules, "", "#title: x\nA study\nlost\n", {"text:title=A study|"}},
      {"before the first mark is discarded", std_rules, "", "#title\nOld\n#record\n#title\nNew\n",
       {"text:title=New|"}},
      {"marks store typed records", std_rules, "", "#record\n#title\nA\n#record\n#title\nB\n",
       {"text:title=A|", "text:title=B|"}},
      {"two marks in a row: an empty record", std_rules, "", "#record\n#title\nA\n#record\n#record\n",
       {"text:title=A|", "text:", "text:"}},
      {"colon name kept with blank, token name", std_rules, "", "#Title : x\nv1\n#Author x\nv2\n",
       {"text:title =v1|author=v2|"}},
      {"value on the same line", "imp_fldnst_val(\"#\")\nimp_vsl_flag\n", "", "#Title:  Some title  \n",
       {"text:title=Some title|"}},
      {"no start mark stored: no field names", "", "", "#title\nx\n", {"text:"}},
      {"empty start mark: every line", "imp_fldnst_val(\"\")\nimp_vsl_flag\n", "",
       "title: T\nyear: 1999\n", {"text:title=T|year=1999|"}},
      {"not: mark", "imp_fldnst_val(\"#\")\nimp_fldnstn_val(\"#\")\n", "", "#title\nx\n", {"text:"}},
      {"multiline with listsep",
       "imp_fldnst_val(\"#\")\nprop_type(\"keywords\",\"multiline\")\nlistsep(\";\")\n", "",
       "#keywords\n alpha\nbeta\n", {"text:keywords=alpha; beta|"}},
      {"bib source", "imp_fldnst_val(\"#\")\nprop_type(\"source\",\"bib source\")\n", "",
       "#source\nJ. Chem. 12|pp. 1-10\n#source\nno bar\n", {"text:source1=no bar|source2=|"}},
      {"thesaurus maps lower-cased names", std_rules,
       "field_syn(\"ti\",\"title\")\nfield_syn(\"Au\",\"author\")\nfield_syn(\"rec\",\"record\")\n",
       "#rec\n#TI\nT\n#AU\nA\n", {"text:title=T|au=A|"}},
      {"text field and separator", "imp_fldnst_val(\"#\")\nimp_addtxtsep_flag\n", "",
       "#text extra\nline 1\nline 2\n", {"text:##text extra\nline 1\nline 2\n"}},
      {"skip and cut fields", "imp_fldnst_val(\"#\")\nskipfield(\"note\")\ncutfield(\"abstract\")\n"
       "imp_addtotxt(\"cut\")\n", "", "#note\ndropped\n#abstract\nabs\n#title\nkept in text\n",
       {"text:#abs\nkept in text\n"}},
      {"separate fields: impfield, footers, nonrcg",
       "imp_fldnst_val(\"#\")\nimp_sepflds_flag\nimpfield(\"title\")\nfooter(\"pages\")\n"
       "imp_addtotxt(\"nonrcg\")\n", "", "#record\n#title\nT\n#author\n12 p.\nrest\n",
       {"text:title=T|pages=#author|#12 p.\nrest\n"}},
      {"headers, addfield, skiplines",
       "imp_fldnst_val(\"#\")\nskiplines(1)\naddfield(\"src\",\"  J X \")\nheader(\"title\")\n"
       "header(\"author\")\nskiplines(5)\n", "", "#record\nskipped\n\nA study  \n  Smith\n",
       {"text:src=J X|title=A study|author=Smith|"}},
      {"recend: fixed layout",
       "header(\"a\")\nheader(\"b\")\nheader(\"end\")\nheader_type(\"end\",\"recend\")\n", "",
       "1\n2\n\n3\n4\n\n5\n6\n", {"text:a=1|b=2|", "text:a=3|b=4|", "text:a=5|b=6|"}},
      {"date conversion", "imp_fldnst_val(\"#\")\nconversion(\"date\",\"date\")\n"
       "conv_date_par(8,7,2,5,2,1,4,\"%.%.%\")\nconv_date_par(8,1,1,1,1,1,1,\"%%%\")\n", "",
       "#date\n20240315XYZ\n#year\n1999\n", {"text:date=15.03.2024|year=1999|"}},
      {"empty line as field name", "imp_fldnst_val(\"#\")\nimp_emplin_flag\n", "field_syn(\"\",\"text\")\n",
       "\nx\n#title: y\n", {"text:#x\n#title: y\n"}},
      {"multi-field line", "imp_fldnst_val(\"#\")\nmultifield(1,\", \")\nmf(1,\"\",\"authors\")\n"
       "mf(1,\"In: \",\"source\")\nmf(1,\"p. \",\"pages\")\n", "",
       "#record\nSmith, In: Journal X, 12, p. 5\n", {"text:authors=Smith|source=Journal X|"}},
      {"multi-field prefixes", "imp_fldnst_val(\"#\")\nmultifield(1,\". \")\nmf(1,\"\",\"author\")\n"
       "mf(1,\"Vol \",\"volume\")\nmf(1,\"\",\"pages\")\n", "",
       "#record\nSmith. 25-30\n#record\nSmith. Vol 5. 25-30\n",
       {"text:author=Smith|pages=25-30|", "text:author=Smith|volume=5|pages=25-30|"}},
      {"multi-field check text cannot follow", "imp_fldnst_val(\"#\")\nmultifield(1,\". \")\n"
       "mf(1,\"\",\"author\")\nmf(1,\"\",\"title\")\nmf(1,\"\",\"source\")\n"
       "mf_action(1,\"title\",\"check\",\"<I>\")\n", "",
       "#record\nSmith J. Jones K. Ab\n#record\nSmith. Ab\n#record\nA. B. <I>T. S\n#record\nA. B. C\n",
       {"text:author=Smith J. Jones K. Ab|title=|", "text:author=Smith. Ab|title=|",
        "text:author=A. B|title=T|source=S|", "text:author=A. B. C|title=|"}},
      {"multi-field line at the end stores nothing", "imp_fldnst_val(\"#\")\nmultifield(1,\". \")\n"
       "mf(1,\"\",\"author\")\n", "", "#record\n", {"text:"}},
      {"records in separate files", "imp_fldnst_val(\"#\")\nimp_sepfilrec_flag\n", "",
       "#text\na\n#title\nb\n", {"text:#a\n#title\nb\n"}},
  };
  // Two more cases traced. The date rule reads start and length pairs counted from 1: from
  // 20240315XYZ, (7, 2) gives 15, (5, 2) gives 03 and (1, 4) gives 2024, hence 15.03.2024. The
  // thesaurus is asked with the name in small letters: TI is found as ti and becomes title, while
  // AU, looked up as au, does not match the entry Au and stays au.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rules(c.rules);
    // Written even for a case without a thesaurus, so that the entries of an earlier case do not
    // carry over.
    put("f_syn.thr", c.thesaurus);
    ImportResult r;
    EXPECT_EQ(run(c.input, &r), c.want);
    EXPECT_EQ(r.error, "");
  }
}

TEST_F(ImportTest, HtmlLinesLoseTheirMarkup) {
  // These stay in force for the whole table, because rules() clears only the settings of the
  // database.
  facts::consult_fact_text(entities,
                           "html_symb(\"&lt;\",\"<\")\nhtml_symb(\"&gt;\",\">\")\nhtml_symb(\"&nbsp;\",\" \")\n",
                           "import.cfg");
  // Tags are removed before entities are replaced, so &lt;B&gt; ends up as a visible <B> in the
  // title. Text in a rejected colour is replaced by as many blanks: the three letters xyz leave "a
  // b". In the background case, #000000 hides "hid" on the line of header a, but the next line
  // shows "vis" in the same colour, so a background counts for its own header line. Blanks left at
  // the end of a value are trimmed.
  const Case cases[] = {
      {"tags and entities", "", "", "#title: <B>Smith</B> &lt;B&gt;x&nbsp;y\n", {"text:title=Smith <B>x y|"}},
      {"tag over two lines", "", "", "#title\nName: <B\n>Smith</B>\n", {"text:title=Name: Smith|"}},
      {"head and empty lines", "html_skip_empty_lines\nhtml_skip_spaces\n", "",
       "<HEAD><TITLE>t</TITLE>\n<META>\n</HEAD>\n#title\n<TR>\n<TD>   x\n", {"text:title=x|"}},
      {"rejected colour", "reject_color(\"#FFFFFF\")\n", "",
       "#title\na<FONT COLOR=\"#FFFFFF\">xyz</FONT>b\n", {"text:title=a   b|"}},
      {"multi-field check keeps its tag", "multifield(1,\". \")\nmf(1,\"\",\"author\")\n"
       "mf(1,\"\",\"title\")\nmf(1,\"\",\"source\")\nmf_action(1,\"title\",\"check\",\"<I>\")\n", "",
       "#record\nSmith J. Jones K. <I>A study.</I> Journal\n#title: x<I>y\n",
       {"text:author=Smith J. Jones K|source=Journal|title=xy|"}},
      {"background colour of a header line",
       "header(\"a\")\nheader_action(\"a\",\"get_bgcolor\")\nheader(\"b\")\nreject_color(\"#FFFFFF\")\n", "",
       "#record\n<BODY BGCOLOR=\"#000000\">x<FONT COLOR=\"#000000\">hid</FONT>y<FONT COLOR=\"#FFFFFF\">w</FONT>\n"
       "z<FONT COLOR=\"#000000\">vis</FONT><FONT COLOR=\"#FFFFFF\">w</FONT>\n",
       {"text:a=x   y|b=zvis|"}},
      {"blank last record left out", "", "", "#record\n#title\nA\n#record\n<P>\n", {"text:title=A|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three shared rules come first and the case adds its own, so the input of each case is
    // read as HTML with values on the line of the name.
    rules(std::string("imp_fldnst_val(\"#\")\nimp_vsl_flag\ninp_format(\"html\")\n") + c.rules);
    EXPECT_EQ(run(c.input), c.want);
  }
}

TEST_F(ImportTest, BadInputEndsTheFileAndKeepsEarlierRecords) {
  // The first date piece starts at character 3 and is 4 long, so it runs past the end of 1999. The
  // conversion then raises an error in the middle of the import.
  rules("imp_fldnst_val(\"#\")\nconversion(\"date\",\"date\")\nconv_date_par(4,3,4,1,1,1,1,\"%.%.%\")\n"
        "inp_format(\"html\")\n");
  const std::string ok = "#record\n#title\nA\n#record\n#title\nB\n";
  struct Bad {
    std::string input;
    int line;
    std::string error;
    int stored;
    Recs want;
  } bad[] = {
      {ok + "#record\nx\0y\n"s, 8, "binary data", 2, {"text:title=A|", "text:title=B|"}},
      {ok + "#record\n" + std::string(import_report::kMaxLine + 1, 'a') + "\n", 8, "line too long", 2,
       {"text:title=A|", "text:title=B|"}},
      {ok + "#record\n#title\nC\n<B Name\nrest", 10, "unterminated tag from line 10", 3,
       {"text:title=A|", "text:title=B|", "text:title=C|"}},
      {ok + "<HEAD>\n", 7, "unterminated tag from line 7", 2, {"text:title=A|", "text:title=B|"}},
      // A run-time error in the error box's words (no message file here).
      {ok + "#record\n#date\n1999\n", 9, "Error 1010. (date piece 1 out of range)", 2,
       {"text:title=A|", "text:title=B|"}},
      {"\xFF\xFE#\0r\0", 1, "UTF-16 text; save the file as 8-bit text", 0, {}},
      {"#\0r\0e\0c\0o\0r\0d\0"s, 1, "UTF-16 text; save the file as 8-bit text", 0, {}},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.error);
    ImportResult r;
    EXPECT_EQ(run(b.input, &r), b.want);
    EXPECT_EQ(r.line, b.line);
    EXPECT_EQ(r.error, b.error);
    EXPECT_EQ(r.stored, b.stored);
  }
  // A missing file still reaches the callback, with its error set. Without the callback r would
  // keep its empty error and the check below would fail.
  ImportResult r;
  import_report::import_files(ctx, {tmp.file("missing.txt")}, entities,
                              [&](const std::string&, const ImportResult& x) { r = x; });
  EXPECT_EQ(r.error, "no such file");
  EXPECT_EQ(ui.message_text().find("could not be kept"), std::string::npos) << ui.message_text();
  // The error is logged although these rules have no imp_out_log_flag: a file that fails is named
  // in kq.log in any case. Its line number is 0, as nothing was read.
  std::ifstream log(tmp.file("kq.log"));
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("missing.txt(0): no such file"), std::string::npos);
}

TEST_F(ImportTest, Utf8BecomesWindows1251WithReplacementsCounted) {
  rules("imp_fldnst_val(\"#\")\n");
  ImportResult r;
  // "Café Мир €" plus a CJK character: é and the CJK character have no form.
  EXPECT_EQ(run("#title\nCaf\xC3\xA9 \xD0\x9C\xD0\xB8\xD1\x80 \xE2\x82\xAC\xE4\xB8\x80\n", &r),
            Recs{"text:title=Caf? \xCC\xE8\xF0 \x88?|"});
  // Characters are counted, not bytes: é takes two bytes and the CJK character three, yet each
  // adds one. The euro sign has a place in Windows-1251, 0x88, and is not counted.
  EXPECT_EQ(r.replaced, 2);
  // The three bytes of the UTF-8 mark are dropped. If they stayed, the line would not start with #
  // and the title would be lost.
  EXPECT_EQ(run("\xEF\xBB\xBF#title\nx\n", &r), Recs{"text:title=x|"});
  // Windows-1251 bytes that are no UTF-8 stay as they are.
  EXPECT_EQ(run("#title\n\xCC\xE8\xF0\n", &r), Recs{"text:title=\xCC\xE8\xF0|"});
  // run() hands over a new result, so this 0 belongs to the last input and is not what the first
  // one left.
  EXPECT_EQ(r.replaced, 0);
  // An empty file stores nothing, whereas a file with lines but no record mark gives one record at
  // its end.
  EXPECT_EQ(run("", &r), Recs{});
}

TEST_F(ImportTest, ValueOnTheSameLineKeepsValuesOverBlankAndWrappedLines) {
  // With imp_vsl_flag a value starts on the line of its name and goes on over the following lines
  // until a blank line or the next name. The plain rules lack the flag: the first line after the
  // name is the value, even when it is blank, so year stays empty there and 2000 is lost.
  const char* vsl = "imp_fldnst_val(\"#\")\nimp_vsl_flag\nprop_type(\"keywords\",\"multiline\")\nlistsep(\";\")\n"
                    "prop_type(\"source\",\"bib source\")\n";
  const char* plain = "imp_fldnst_val(\"#\")\nprop_type(\"keywords\",\"multiline\")\nlistsep(\";\")\n";
  // The wrapped title is trimmed line by line and joined with single blanks. A multiline field
  // joins with "; " instead, and under the flag a blank line ends it without adding a separator;
  // without the flag the blank line counts as an empty item and leaves "alpha; ". The second,
  // empty source replaces the parts J and P of the first, so both end up empty.
  const Case cases[] = {
      {"a blank line ends the field and keeps its value", vsl, "", "#record\n#title: A\n#year: 1999\n\n",
       {"text:title=A|year=1999|"}},
      {"blanks and tabs only", vsl, "", "#record\n#year: 1999\n \t \nto the text\n#title: A\n",
       {"text:year=1999|title=A|#to the text\n"}},
      {"continuation lines joined with one blank", vsl, "",
       "#title: An approach to the\n   classroom  \nof today\n\n#year: 2001\n",
       {"text:title=An approach to the classroom of today|year=2001|"}},
      {"an empty same-line value takes the next line", vsl, "", "#title:\nA study\n#author\nSmith\n",
       {"text:title=A study|author=Smith|"}},
      {"the text keeps its empty lines", vsl, "", "#text\na\n\n \nb\n#title: T\n",
       {"text:title=T|#a\n\n \nb\n"}},
      {"a multiline field ends at a blank line", vsl, "", "#keywords: alpha\nbeta\n\nto the text\n",
       {"text:keywords=alpha; beta|#to the text\n"}},
      {"an empty multiline value takes no separator", vsl, "", "#keywords:\nalpha; beta\n",
       {"text:keywords=alpha; beta|"}},
      {"an empty source gives way to its parts", vsl, "", "#source:\nJ|P\n\n#source:\n\n",
       {"text:source1=|source2=|"}},
      {"the empty line before a record mark is no text", vsl, "", "#record\n#text\na\n\n#record\n#text:\n\n",
       {"text:#a\n", "text:"}},
      {"the empty-named field of an empty line starts a value of its own",
       "imp_fldnst_val(\"#\")\nimp_vsl_flag\nimp_emplin_flag\n", "", "#title: A\n\nempty named\n",
       {"text:title=A|=empty named|"}},
      {"setting off: the line after the name is the value", plain, "", "#title: x\nA\nlost\n#year\n\n2000\n",
       {"text:title=A|year=|"}},
      {"setting off: multiline field", plain, "", "#keywords\nalpha\n\n", {"text:keywords=alpha; |"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rules(c.rules);
    put("f_syn.thr", c.thesaurus);
    EXPECT_EQ(run(c.input), c.want);
  }
  // Wrapped HTML lines: every fragment is kept.
  rules(std::string(vsl) + "inp_format(\"html\")\n");
  // The <BR> and the <I> tags go, and the three lines are joined with one blank between them. The
  // last line is empty once its tag is removed, so it adds nothing to the title or the text.
  EXPECT_EQ(run("#record\n<P>#title: Teaching reading in the<BR>\n<I>primary</I>\nclassroom</P>\n<P>\n"),
            Recs{"text:title=Teaching reading in the primary classroom|"});
}

// No line is lost without a word: under "Value on the same line" a line
// that no field takes goes to the record's text; without it such a line is
// left out, counted in the closing message and named in kq.log.
TEST_F(ImportTest, LinesThatNoFieldTakesGoToTheTextOrAreCountedAndNamed) {
  rules("imp_fldnst_val(\"#\")\nimp_vsl_flag\n");
  ImportResult r;
  // The blank line ends the title, so the line after it belongs to no field and goes to the text
  // instead of being joined to the title. That is why nothing counts as dropped.
  EXPECT_EQ(run("#record\n#title: Coffee and logic\n\ncontinued after a blank line\n#year: 1999\n", &r),
            Recs{"text:title=Coffee and logic|year=1999|#continued after a blank line\n"});
  EXPECT_EQ(r.dropped, 0);
  EXPECT_EQ(ui.message_text().find("left out"), std::string::npos) << ui.message_text();

  rules("imp_fldnst_val(\"#\")\n");
  // Cleared so that the search below cannot find a message of the first import.
  ui.message_clear();
  EXPECT_EQ(run("#record\n#Title: Some title\nA study\ndropped line\n\n#record\n#note\nx\nalso dropped\n", &r),
            (Recs{"text:title=A study|", "text:note=x|"}));
  EXPECT_EQ(r.dropped, 2);  // the empty line between them separates records
  EXPECT_NE(ui.message_text().find("Import: 2 records stored. 2 lines that belong to no field were left out; "
                                   "kq.log names them.\n"),
            std::string::npos)
      << ui.message_text();
  std::ifstream log(tmp.file("kq.log"));
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  const std::string in = tmp.file("in.txt");
  // The numbers count lines of the file from 1, with blank lines and record marks included:
  // "dropped line" is the fourth and "also dropped" the ninth. The whole log is compared, so the
  // blank fifth line must not be named and nothing may be left from the first import.
  EXPECT_EQ(text, in + "(4): left out, no field: \"dropped line\"\r\n" + in +
                      "(9): left out, no field: \"also dropped\"\r\n");
}

// LF, CR LF and a lone CR (old Mac text) each end a line.
TEST_F(ImportTest, EveryLineEndEndsALine) {
  rules("imp_fldnst_val(\"#\")\nimp_vsl_flag\n");
  const Recs want{"text:title=Mac study|year=1999|#a\n\nb\n"};
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(eol[0] == '\r' && eol[1] ? "CR LF" : eol[0] == '\r' ? "CR" : "LF");
    // The bar stands for a line end and is replaced by the one under test. "a||b|" therefore holds
    // an empty line, which must survive in the text. The expected text has plain line feeds for
    // all three kinds, so the line end of the file is not stored.
    std::string in = "#record|#title: Mac study|#year: 1999|#text|a||b|";
    std::string bytes;
    for (char c : in) c == '|' ? bytes += eol : bytes += c;
    ImportResult r;
    EXPECT_EQ(run(bytes, &r), want);
    EXPECT_EQ(r.line, 0);
  }
  // Mixed within one file, and a line number counted per line end.
  ImportResult r;
  EXPECT_EQ(run("#record\r#title: A\r\n#year: 1\n#record\r#title: B\r\r#x\0\n"s, &r),
            Recs{"text:title=A|year=1|"});
  EXPECT_EQ(r.line, 7);
  EXPECT_EQ(r.error, "binary data");
}

TEST_F(ImportTest, CharactersOutsideWindows1251AreCountedOverTheFilesAndNamed) {
  rules("imp_fldnst_val(\"#\")\nimp_vsl_flag\nimp_out_log_flag\nprop_type(\"authors\",\"multiline\")\n"
        "listsep(\";\")\n");
  // Müller, Dvořák, Poincaré; Ça: ü ř á é Ç have no Windows-1251 form, the
  // Cyrillic Мир has.
  put("a.txt", "#record\n#authors: M\xC3\xBCller, K.\nDvo\xC5\x99\xC3\xA1k, A.\n#title: Poincar\xC3\xA9 \xD0\x9C\xD0\xB8\xD1\x80\n"
               "#record\n#title: plain\n#text\nAbout M\xC3\xBCller\n");
  // The literal is split after \x87 because a hexadecimal escape takes in all hex digits that
  // follow, and the a of "a va" is one.
  put("b.txt", "#record\n#title: \xC3\x87" "a va\n#record\n#title: clean\n");
  std::vector<ImportResult> each;
  const auto totals = import_report::import_files(ctx, {tmp.file("a.txt"), tmp.file("b.txt")}, entities,
                                                  [&](const std::string&, const ImportResult& r) { each.push_back(r); });
  ASSERT_EQ(each.size(), 2u);
  // ü in the first author, ř and á in the second, é in the title and ü in the text make 5. They
  // fall into two records, since the first three lines belong to record 1. With the Ç of b.txt the
  // totals are 6 characters in 3 records.
  EXPECT_EQ(each[0].replaced, 5);
  EXPECT_EQ(each[0].lost_records, 2);
  EXPECT_EQ(each[1].replaced, 1);
  EXPECT_EQ(totals.replaced, 6);
  EXPECT_EQ(totals.lost_records, 3);
  EXPECT_NE(ui.message_text().find("Import: 4 records stored. 6 characters in 3 records could not be kept in "
                                   "Windows-1251 (stored as \"?\")"),
            std::string::npos)
      << ui.message_text();
  std::ifstream log(tmp.file("kq.log"));
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  const std::string a = tmp.file("a.txt"), b = tmp.file("b.txt");
  // A line with a lost character is named once, however many it has: Dvořák has two. It is quoted
  // as it stood in the file, in UTF-8, not with the question marks that were stored. Record and
  // line numbers start again at 1 for b.txt, and the closing line of a file follows its own
  // entries.
  EXPECT_EQ(text, a + ": record 1 (line 2), authors: \"M\xC3\xBCller, K.\"\r\n" +
                      a + ": record 1 (line 3), authors: \"Dvo\xC5\x99\xC3\xA1k, A.\"\r\n" +
                      a + ": record 1 (line 4), title: \"Poincar\xC3\xA9 \xD0\x9C\xD0\xB8\xD1\x80\"\r\n" +
                      a + ": record 2 (line 8), text: \"About M\xC3\xBCller\"\r\n" +
                      a + ": 2 records stored, line 8 read.\r\n" +
                      b + ": record 1 (line 2), title: \"\xC3\x87" "a va\"\r\n" +
                      b + ": 2 records stored, line 4 read.\r\n");
  // The records hold "?" in their places.
  records::open_db(ctx);
  // The first record stored is the one with both authors. Its two lines are joined with "; " as
  // listsep asks, and ř and á give one question mark each.
  records::read_value(ctx, Ref{1});
  EXPECT_EQ(records::get_value1(ctx.state, "authors").value_or(""), "M?ller, K.; Dvo??k, A.");
  records::close_db(ctx);

  // Without Output LOG the count still reaches the message window.
  rules("imp_fldnst_val(\"#\")\nimp_vsl_flag\n");
  ui.message_clear();
  std::remove(tmp.file("t.dba").c_str());
  import_report::import_files(ctx, {b}, entities, [&](const std::string&, const ImportResult&) {});
  EXPECT_NE(ui.message_text().find("1 character in 1 record could not be kept"), std::string::npos);
  std::ifstream log2(tmp.file("kq.log"));
  // The previous import left entries in the log, so the empty text also shows that they do not
  // survive into the next import.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(log2)), std::istreambuf_iterator<char>()), "");
}

TEST_F(ImportTest, FilesThatCannotBeReadAreSkippedAndCounted) {
  rules("imp_fldnst_val(\"#\")\n");
  put("a.txt", "#title\nA\n");
  put("b.txt", "#title\nB\n");
  std::filesystem::create_directory(tmp.file("sub"));
  std::vector<std::string> seen;
  const auto totals = import_report::import_files(
      ctx, {tmp.file("a.txt"), tmp.file("missing.txt"), tmp.file("sub"), tmp.file("b.txt")}, entities,
      [&](const std::string& f, const ImportResult& r) {
        // Keeps the name, the count and the state of a file in one string, so that the comparison
        // below also checks the order. The callback comes for files that cannot be read too, and
        // b.txt is still imported after two of them.
        seen.push_back(std::filesystem::path(f).filename().string() + ":" + std::to_string(r.stored) +
                       (r.not_read ? ":not read" : ""));
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"a.txt:1", "missing.txt:0:not read", "sub:0:not read", "b.txt:1"}));
  EXPECT_EQ(totals.not_read, 2);
  const std::string m = ui.message_text();
  EXPECT_NE(m.find("Cannot read " + tmp.file("missing.txt") + ": no such file; the file is skipped.\n"),
            std::string::npos) << m;
  EXPECT_NE(m.find("Cannot read " + tmp.file("sub") + ": a folder, not a file; the file is skipped.\n"),
            std::string::npos) << m;
  EXPECT_NE(m.find("Import: 2 records stored."), std::string::npos) << m;
  EXPECT_NE(m.find("2 files of 4 could not be read.\n"), std::string::npos) << m;
}

// Every message of an import and of a report starts a line of its own,
// whatever the message window's text ended with.
TEST_F(ImportTest, ItsMessagesStartLinesOfTheirOwn) {
  rules("imp_fldnst_val(\"#\")\n");
  put("a.txt", "#title\nA\n");
  const std::string missing = tmp.file("missing.txt");
  // This line has no line feed at its end, so the import has to add one before its own message.
  ui.message_append("\nSet cursor in front of the sentence.");  // a dialogue's last line
  import_report::import_files(ctx, {missing, tmp.file("a.txt")}, entities,
                              [](const std::string&, const ImportResult&) {});
  // Searching backwards from position 0 can match only at the start of the text, so rfind here
  // tests what the text begins with.
  EXPECT_EQ(ui.message_text().rfind("\nSet cursor in front of the sentence.\nCannot read " + missing, 0), 0u)
      << ui.message_text();
  EXPECT_NE(ui.message_text().find("skipped.\nImport: 1 record stored."), std::string::npos) << ui.message_text();

  // A report of no marked record says so; the next import's line follows
  // on a line of its own.
  ui.message_clear();
  import_report::write_report(ctx, 1, tmp.file("report.txt"));
  const auto note = ui.message_text();
  // Without this check an empty note would make the comparison below test nothing about the
  // report's message.
  ASSERT_NE(note, "");
  import_report::import_files(ctx, {tmp.file("a.txt")}, entities,
                              [](const std::string&, const ImportResult&) {});
  EXPECT_EQ(ui.message_text().rfind(note + "\nImport: 1 record stored.", 0), 0u) << ui.message_text();
}

// Check doubles finds a double of a record stored before the rules asked for
// the check; the log agrees with the closing message and is written only
// with Output LOG on.
TEST_F(ImportTest, DoublesOfEarlierRecordsAreLeftOutAndTheLogAgrees) {
  // The base rules have neither ident nor has_dic. The records of books.txt are therefore stored
  // without them, and the check added later has to find them all the same.
  const std::string base = "imp_fldnst_val(\"#\")\nimp_vsl_flag\n";
  const std::string check = "imp_chk_double_flag\nimp_nonstop_flag\nident(\"title\")\nhas_dic(\"title\")\n";
  put("books.txt", "#record\n#title: Coffee and logic\n#record\n#title: Tea and sets\n");
  // Milk and Bread are new and Tea and sets is already in books.txt, which gives 2 stored and 1
  // double. The file has six lines, the number that the log's closing line reports.
  put("more.txt", "#record\n#title: Milk\n#record\n#title: Tea and sets\n#record\n#title: Bread\n");
  // A file long enough for a commit inside it: 1,001 records, the first a
  // double.
  std::string big = "#record\n#title: Coffee and logic\n";
  // With the first record this makes 1001 records of two lines each, so the last line read is
  // 2002. The first is a double and the other 1000 are stored.
  for (int i = 1; i <= 1000; ++i) big += "#record\n#title: Title " + std::to_string(i) + "\n";
  put("big.txt", big);
  auto log = [&] {
    std::ifstream in(tmp.file("kq.log"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Takes one CR LF off the end and returns what follows the last remaining line feed. A text of a
  // single line comes back whole, and an empty one stays empty.
  auto last_line = [](std::string text) {
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    const std::size_t nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
  };
  struct Case {
    const char* name;
    std::string rules;
    const char* file;
    const char* message;  // the closing message
    std::string log_end;  // the log's last line; "" for an empty log
  };
  const Case cases[] = {
      {"the log off", base + check, "more.txt", "Import: 2 records stored, 1 double left out.\n", ""},
      {"the log on", base + check + "imp_out_log_flag\n", "more.txt",
       "Import: 2 records stored, 1 double left out.\n",
       tmp.file("more.txt") + ": 2 records stored, 1 double left out, line 6 read."},
      {"a commit inside the file, the log off", base + check, "big.txt",
       "Import: 1000 records stored, 1 double left out.\n", ""},
      {"a commit inside the file, the log on", base + check + "imp_out_log_flag\n", "big.txt",
       "Import: 1000 records stored, 1 double left out.\n",
       tmp.file("big.txt") + ": 1000 records stored, 1 double left out, line 2002 read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: the old database goes, books.txt is stored under the base rules, and only
    // then do the rules with the check come in. The messages are cleared last, because the text is
    // compared as a whole and must come from the second import alone.
    std::remove(tmp.file("t.dba").c_str());
    rules(base);  // the first records are stored without the check's lines
    import_report::import_files(ctx, {tmp.file("books.txt")}, entities, [](const std::string&, const ImportResult&) {});
    rules(c.rules);
    ui.message_clear();
    const auto totals = import_report::import_files(ctx, {tmp.file(c.file)}, entities,
                                                    [](const std::string&, const ImportResult&) {});
    EXPECT_EQ(ui.message_text(), c.message);
    EXPECT_EQ(totals.skipped, 1);
    const std::string text = log();
    if (c.log_end.empty()) {
      EXPECT_EQ(text, "");
      continue;
    }
    // The notice of the double opens the log and the totals close it. In big.txt the double is the
    // first record, so its notice must still be there after a commit later in the file.
    EXPECT_EQ(text.rfind("This title already exists: ", 0), 0u) << text;
    EXPECT_EQ(last_line(text), c.log_end) << text;
  }
}

// Rules added to the ".cfg" by hand while the database is in use are the
// rules of the next import; a file unchanged since it was read leaves the
// rules in force as they are.
TEST_F(ImportTest, RulesEditedByHandAreReadBeforeTheImport) {
  put("t.cfg", "imp_fldnst_val(\"#\")\r\n");
  // Reads t.cfg, which lies beside t.dba and shares its name. From here on the rules come from
  // that file and not from rules().
  state::load_cfg(ctx.state);
  const std::string input = "#record\n#source\nJ. Logic 12|pp. 1-10\n";
  EXPECT_EQ(run(input), Recs{"text:source=J. Logic 12|pp. 1-10|"});
  put("t.cfg", "imp_fldnst_val(\"#\")\r\nprop_type(\"source\",\"bib source\")\r\n");
  // Nothing here calls load_cfg again, so the import itself has to notice the changed file. The
  // new prop_type line splits the source at its bar.
  EXPECT_EQ(run(input), Recs{"text:source1=J. Logic 12|source2=pp. 1-10|"});
  // The fact is added in memory only. If the import read the unchanged file again, it would
  // replace the facts and lang would be missing from the record below.
  ctx.state.dbcfg.add(state::addfield{"lang", "en"});  // in force, the file unchanged
  EXPECT_EQ(run(input), Recs{"text:lang=en|source1=J. Logic 12|source2=pp. 1-10|"});
}

TEST(DateFormat, ThreeTextFieldsOnly) {
  const std::string a[3] = {"dd", "mm", "yyyy"};
  EXPECT_EQ(import_report::format3("%.%.%", a), "dd.mm.yyyy");
  // A bare % and %s both put in the next text. %-4s fills mm up to four characters on the right,
  // %6.2s cuts yyyy to yy and fills it up to six on the left, and %% gives one percent sign.
  EXPECT_EQ(import_report::format3("%s/%-4s|%6.2s%%", a), "dd/mm  |    yy%");
  // Refused are a number conversion, two or four pieces instead of three, %n, and a % followed by
  // x, which is read as a conversion and not as a letter to copy.
  for (const char* bad : {"%d.%.%", "%.%", "%.%.%.%", "%n%n%n", "%.%.%x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(import_report::format3(bad, a), RunError);
  }
}

TEST(Thesaurus, BothWaysFirstEntryCounts) {
  state::fieldsyn_facts t;
  facts::consult_fact_text(t, "field_syn(\"Autor\",\"authors\")\nfield_syn(\"Verfasser\",\"authors\")\n"
                              "field_syn(\"Autor\",\"other\")\n", "f_syn.thr");
  // Autor has two entries and the first one, authors, wins over other. The way back has the same
  // rule: Autor and Verfasser both lead to authors, and the name returned is Autor. A name without
  // an entry comes back unchanged in both directions.
  EXPECT_EQ(import_report::get_field_syn(t, "Autor"), "authors");
  EXPECT_EQ(import_report::get_field_syn(t, "Verfasser"), "authors");
  EXPECT_EQ(import_report::get_field_syn(t, "Title"), "Title");
  EXPECT_EQ(import_report::get_field_name(t, "authors"), "Autor");
  EXPECT_EQ(import_report::get_field_name(t, "year"), "year");
}

}  // namespace
