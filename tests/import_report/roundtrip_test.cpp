// The ASCII export read back by the import, and the table report's columns.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/temp_dir.h"
#include "context/context.h"
#include "import_report/command.h"
#include "import_report/report.h"
#include "platform/facts/fact_table.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "records/records.h"
#include "state/state.h"

namespace {

using namespace kq;

using Fields = std::vector<std::pair<std::string, std::string>>;
// Equality is memberwise, so the order of the values counts: the same fields in another order make
// a different record. The expectations below therefore also pin where the import puts each value.
struct Rec {
  Fields values;
  std::string text;
  bool operator==(const Rec&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows fields and text
// instead of a byte dump. It has to stay in the namespace of Rec.
void PrintTo(const Rec& r, std::ostream* os) {
  for (const auto& [f, v] : r.values) *os << f << "=" << v << "|";
  *os << "#" << r.text;
}

class RecordFiles : public ::testing::Test {
 protected:
  RecordFiles() {
    ctx.ui = &ui;
    ctx.db = &db;
    ctx.records.place = db_place::in_file;
    ctx.state.main.add(state::exe_dir{tmp.dir()});
    use("a.dba");
  }
  // Removing the old name first leaves exactly one db_name. This only switches the name and opens
  // nothing: the tests close the open database before calling it and open the next one afterwards.
  void use(const std::string& name) {
    ctx.state.main.remove_all<state::db_name>();
    ctx.state.main.add(state::db_name{tmp.file(name)});
  }
  // Clears first, so rules from an earlier call never add to the new ones; an empty text leaves no
  // rules at all.
  void rules(const std::string& text) {
    ctx.state.dbcfg.clear();
    facts::consult_fact_text(ctx.state.dbcfg, text, "t.cfg");
  }
  // The record travels through the shared currec state, which add_rec stores from, so leftovers of
  // the record before must be cleared. The database has to be open.
  void add(const Rec& r) {
    auto& c = ctx.state.currec;
    c.clear();
    c.add(state::type{"text"});
    for (const auto& [f, v] : r.values) c.add(state::value{f, v});
    c.add(state::obj{records::make_obj(r.text)});
    records::add_rec(ctx);
  }
  // Works in two passes: the walk only collects the refs, returning false to go on to the next
  // record, and the records are loaded afterwards.
  std::vector<Rec> read_all() {
    std::vector<Ref> refs;
    records::for_each_record(ctx, [&](Ref ref, const records::dbrecord&) {
      refs.push_back(ref);
      return false;
    });
    std::vector<Rec> out;
    for (Ref ref : refs) {
      // Each read replaces the current record in the state, so its values and text are copied into
      // a Rec before the next turn.
      records::read_value(ctx, ref);
      Rec r;
      for (const auto& v : ctx.state.currec.all<state::value>()) r.values.emplace_back(v.field, v.text);
      r.text = records::obj_text(records::get_obj(ctx.state));
      out.push_back(std::move(r));
    }
    return out;
  }

  // Members are destroyed in reverse order. ctx holds pointers to ui and db and so must be
  // declared after them; tmp comes first and outlives the database in it.
  test::TempDir tmp;
  ui::HeadlessUi ui;
  termdb::Engine db;
  Context ctx;
  import_report::importcfg_facts entities;
};

// Records as the import makes them: every value trimmed, each text line
// ended by a line feed, "source" as its two parts next to each other.
const std::vector<Rec> kVaried = {
    {{{"authors", "M\xFC" "ller, K.; Smith, J."}, {"title", "A \"quoted\" study: part 1"}, {"year", "1998"},
      {"keywords", "alpha; beta; gamma"}, {"source1", "J. Chem. 12"}, {"source2", "pp. 1-10"}},
     "First line\n\nafter an empty line\n   indented\n"},
    {{{"title", "#tag first"}, {"source1", "no bar"}, {"source2", ""}, {"note", "\xCC\xE8\xF0"}}, ""},
    {{{"source1", ""}, {"source2", "pp. 5"}, {"title", "colon: inside"}}, "ends with an empty line\n\n"},
    {{}, "only text\n"},
    {{{"title", "last"}}, ""},
};

TEST_F(RecordFiles, ExportReadsBackWithTheMatchingRules) {
  // The same rules steer both the export and the import, so each layout is written and read back
  // under its own setting.
  for (const char* vsl : {"", "imp_vsl_flag\n"}) {
    SCOPED_TRACE(*vsl ? "value on the same line" : "value on the next line");
    // The import rules that match the export layout (docs/import_export.md).
    const std::string match = std::string("imp_fldnst_val(\"#\")\nprop_type(\"source\",\"bib source\")\n"
                                          "prop_type(\"keywords\",\"multiline\")\nlistsep(\";\")\n") + vsl;
    rules(match);
    use("a.dba");
    // The second turn uses the same file names, and records left from the first would be counted
    // again. On the first turn there is nothing to remove, and the failure is ignored.
    std::remove(tmp.file("a.dba").c_str());
    records::open_db(ctx);
    for (const Rec& r : kVaried) add(r);
    // Checks the stored records before exporting, so that a later mismatch points to the export or
    // the import.
    ASSERT_EQ(read_all(), kVaried);
    // The template search's export: every value of every record.
    ctx.state.main.remove_all<state::w_mode>();
    ctx.state.main.add(state::w_mode{"export"});
    std::string text;
    std::vector<Ref> refs;
    records::for_each_record(ctx, [&](Ref ref, const records::dbrecord&) {
      refs.push_back(ref);
      return false;
    });
    for (Ref ref : refs) {
      records::read_value(ctx, ref);
      text += import_report::export_rec(ctx, ref);
    }
    records::close_db(ctx);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the import reads it. Binary mode keeps the line feeds and high bytes as they
    // are.
    std::ofstream(tmp.file("export.txt"), std::ios::binary) << text;

    use("b.dba");
    std::remove(tmp.file("b.dba").c_str());
    rules(match);
    import_report::import_files(ctx, {tmp.file("export.txt")}, entities,
                                [](const std::string&, const import_report::ImportResult& r) {
                                  EXPECT_EQ(r.error, "");
                                });
    records::open_db(ctx);
    EXPECT_EQ(read_all(), kVaried) << text;
    records::close_db(ctx);
  }
}

// The two halves of a source are one "#source:" entry whatever order the
// record holds them in, and come back as they were.
TEST_F(RecordFiles, SourceHalvesExportAsOneEntryInEitherOrder) {
  const std::string match = "imp_fldnst_val(\"#\")\nprop_type(\"source\",\"bib source\")\n";
  const Rec reversed{{{"title", "Reverse"}, {"source2", "P"}, {"source1", "J"}}, ""};
  const Rec apart{{{"source2", "pp. 5"}, {"title", "Apart"}, {"source1", "Jour"}}, ""};
  const Rec only2{{{"source2", "P2"}}, ""};
  for (const char* vsl : {"", "imp_vsl_flag\n"}) {
    SCOPED_TRACE(*vsl ? "value on the same line" : "value on the next line");
    rules(match + vsl);
    use("a.dba");
    std::remove(tmp.file("a.dba").c_str());
    records::open_db(ctx);
    for (const Rec* r : {&reversed, &apart, &only2}) add(*r);
    ctx.state.main.remove_all<state::w_mode>();
    ctx.state.main.add(state::w_mode{"export"});
    std::string text;
    // The refs can be written out because the file is new: three records added in order get 1, 2
    // and 3, the numbers seen in the "#record: ~1" lines.
    for (Ref ref : {Ref{1}, Ref{2}, Ref{3}}) {
      records::read_value(ctx, ref);
      text += import_report::export_rec(ctx, ref);
    }
    records::close_db(ctx);
    // The entry stands where the first half met in the record stood: after the title in "Reverse",
    // before it in "Apart". A missing first half leaves its side of the bar empty, as in "|P2".
    EXPECT_EQ(text, "#record: ~1\n#title:\nReverse\n#source:\nJ|P\n\n#text:\n\n"
                    "#record: ~2\n#source:\nJour|pp. 5\n\n#title:\nApart\n#text:\n\n"
                    "#record: ~3\n#source:\n|P2\n\n#text:\n\n");
    std::ofstream(tmp.file("export.txt"), std::ios::binary) << text;
    use("b.dba");
    std::remove(tmp.file("b.dba").c_str());
    import_report::import_files(ctx, {tmp.file("export.txt")}, entities,
                                [](const std::string&, const import_report::ImportResult&) {});
    records::open_db(ctx);
    // Whatever the order before, source1 now comes directly ahead of source2. The third record
    // also gains an empty source1, read from the empty side of "|P2".
    EXPECT_EQ(read_all(), (std::vector<Rec>{{{{"title", "Reverse"}, {"source1", "J"}, {"source2", "P"}}, ""},
                                            {{{"source1", "Jour"}, {"source2", "pp. 5"}, {"title", "Apart"}}, ""},
                                            {{{"source1", ""}, {"source2", "P2"}}, ""}}));
    records::close_db(ctx);
  }
}

// The date column holds the record's year, month and day whatever other
// report fields there are.
TEST_F(RecordFiles, TableJoinsYearMonthAndDayInTheDateColumn) {
  records::open_db(ctx);
  add({{{"title", "A study"}, {"year", "1998"}, {"month", "5"}, {"day", "17"}}, ""});
  add({{{"title", "Short"}, {"year", "98"}, {"month", "12"}, {"day", "1"}}, ""});
  add({{{"title", "Dated"}, {"date", "04.07.1995"}}, ""});
  add({{{"title", "Tea and sets"}, {"year", "2001"}}, ""});
  records::close_db(ctx);
  records::set_selection(ctx);
  records::open_db(ctx);
  // The year is right-aligned to four places, month and day to two, with a space between: 98, 12
  // and 1 give "  98 12  1". A year alone gets no trailing blanks, and a record with its own date
  // value shows that unchanged.
  const std::string rows =
      "\"A study\",\"1998  5 17\"\n\"Short\",\"  98 12  1\"\n\"Dated\",\"04.07.1995\"\n\"Tea and sets\",\"2001\"\n";
  // All four lists must give the same table: year, month and day get no column of their own beside
  // date, wherever they stand.
  for (const char* fields : {"title date year month day", "title date", "title date year", "title year date"}) {
    SCOPED_TRACE(fields);
    std::string cfg;
    std::istringstream in(fields);
    for (std::string f; in >> f;) cfg += "repfield(\"" + f + "\")\n";
    rules(cfg);
    EXPECT_EQ(import_report::rep_g(ctx, 4), "\"title\",\"date\"\n" + rows);
    EXPECT_EQ(import_report::table_gap(ctx.state), std::nullopt);
  }
  rules("repfield(\"date\")\n");
  EXPECT_EQ(import_report::rep_g(ctx, 4), "\"date\"\n\"1998  5 17\"\n\"  98 12  1\"\n\"04.07.1995\"\n\"2001\"\n");
  // Without report fields: no heading, one empty row per record.
  rules("");
  // The four line feeds are the four records; a heading would add a fifth line.
  EXPECT_EQ(import_report::rep_g(ctx, 4), "\n\n\n\n");
  records::close_db(ctx);
}

}  // namespace
