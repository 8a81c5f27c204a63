// The dialogs' getters and putters and the saved settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../support/temp_dir.h"
#include "import_report/report.h"
#include "import_report/settings.h"
#include "state/settings.h"
#include "state/state.h"

namespace {

using namespace kq;
using namespace kq::import_report;

TEST(Settings, DefaultsShownStoredOnceConfirmed) {
  test::TempDir tmp;
  state::State s;
  s.main.add(state::db_name{tmp.file("t.dba")});
  s.dbcfg.add(state::imp_fldnst_val{"%"});
  s.dbcfg.add(state::imp_fldnst_val{"$"});
  SettImp v = get_settimp(s.dbcfg);
  EXPECT_EQ(v.fldnst, "%");  // the first stored copy
  EXPECT_EQ(v.fldnstn, "");
  EXPECT_FALSE(v.chk_double);
  v.chk_double = true;
  v.fldnstn = "";
  settimp_update(s, v);
  EXPECT_EQ(s.dbcfg.count<state::imp_fldnst_val>(), 1u);
  EXPECT_EQ(s.dbcfg.count<state::imp_chk_double_flag>(), 1u);
  EXPECT_EQ(s.dbcfg.count<state::imp_fldnstn_val>(), 1u);  // the empty mark is stored too
  EXPECT_FALSE(put_switch<state::imp_vsl_flag>(s.dbcfg, 2));
  EXPECT_TRUE(put_switch<state::imp_chk_double_flag>(s.dbcfg, 0));
  EXPECT_FALSE(s.dbcfg.has<state::imp_chk_double_flag>());

  SettRep r = get_settrep(s.dbcfg);
  EXPECT_EQ(r.fldnamsep, ": ");
  EXPECT_TRUE(r.head_unset);  // no head stored: the reports write none
  EXPECT_EQ(r.head_prefix, "");
  r.head_prefix = "*** Record ";
  r.head_suffix = " ***";
  settrep_update(s, r);
  std::ifstream in(tmp.file("t.cfg"), std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(file.find("imp_fldnst_val(\"%\")"), std::string::npos);
  EXPECT_NE(file.find("rep_rechead_val(\"*** Record \",\" ***\")"), std::string::npos);
  EXPECT_EQ(file.find("imp_chk_double_flag"), std::string::npos);
}

// A settings dialog's OK writes what it sets over the ".cfg" as it stands
// on disk: lines added by hand since the file was read stay.
TEST(Settings, OkKeepsTheLinesAddedByHand) {
  test::TempDir tmp;
  state::State s;
  s.main.add(state::db_name{tmp.file("books.dba")});
  auto put = [&](const std::string& text) { std::ofstream(tmp.file("books.cfg"), std::ios::binary) << text; };
  auto file = [&] {
    std::ifstream in(tmp.file("books.cfg"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  put("imp_chk_double_flag\r\n");
  state::load_cfg(s);
  const std::string added =
      "repfield(\"authors\")\r\nrepfield(\"title\")\r\nrepfield(\"source1\")\r\nrepfield(\"year\")\r\n";
  put("imp_chk_double_flag\r\n" + added);
  SettRep r = get_settrep(s.dbcfg);
  r.fldnamsep = " = ";
  settrep_update(s, r);
  EXPECT_NE(file().find(added), std::string::npos) << file();
  EXPECT_NE(file().find("imp_chk_double_flag\r\n"), std::string::npos) << file();
  EXPECT_NE(file().find("rep_fldnamsep_val(\" = \")\r\n"), std::string::npos) << file();
  EXPECT_EQ(s.dbcfg.count<state::repfield>(), 4u);
  // The same for Settings > Import, after a further edit.
  put(file() + "prop_type(\"source\",\"bib source\")\r\n");
  settimp_update(s, get_settimp(s.dbcfg));
  EXPECT_NE(file().find(added), std::string::npos) << file();
  EXPECT_NE(file().find("prop_type(\"source\",\"bib source\")\r\n"), std::string::npos) << file();
  EXPECT_NE(file().find("rep_fldnamsep_val(\" = \")"), std::string::npos) << file();
}

}  // namespace

// The captioned text of a record and the report shown in an editor.
TEST(ReportText, CaptionedFieldsAndShowInEditor) {
  state::State s;
  s.main.add(state::w_mode{"export"});
  for (auto [f, v] : {std::pair{"type", "book"}, {"year", "99"}, {"month", "3"}, {"note", "skipped"},
                      {"title", ""}, {"source2", "p. 5"}, {"keywords", "a; b"}})
    s.currec.add(state::value{f, v});
  EXPECT_EQ(fields_text(s),
            "\n\xD2\xE8\xEF\x20\xE8\xED\xF4\xEE\xF0\xEC\xE0\xF6\xE8\xE8: book"
            "\n\xC4\xE0\xF2\xE0:   99  3|p. 5"
            "\n\xCA\xEB\xFE\xF7\xE5\xE2\xFB\xE5\x20\xF1\xEB\xEE\xE2\xE0:a; b");

  test::TempDir tmp;
  const std::string file = tmp.file("rep.txt");
  EXPECT_FALSE(rep_show_text(s, file));  // no file, no setting
  std::ofstream(file) << "line 1\nline 2\n";
  EXPECT_FALSE(rep_show_text(s, file));  // the setting is off
  s.dbcfg.add(state::rep_showined_flag{});
  EXPECT_EQ(rep_show_text(s, file), "line 1\nline 2\n");
  EXPECT_FALSE(rep_show_text(s, tmp.file("missing.txt")));
}
