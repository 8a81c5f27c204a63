// Template matching: wildcards, ranges, lists, case rules, whole records.
#include "fixture.h"

namespace kq::test {
namespace {

using namespace kq::records;

// A star works at either end of a pattern and is an ordinary character in the middle, so sm*th
// fits just itself. An empty pattern fits every text here, but a lone star needs at least one
// character. "*son" must fit the end of sonson, not its first "son".
TEST(Match, Wildcards) {
  struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"", "anything", true}, {"", "", true},           {"smith", "Smith", true},
      {"smith", "smithson", false}, {"smith*", "smithson", true}, {"*son", "smithson", true},
      {"*son", "sonson", true},     {"*mit*", "smithson", true},  {"*", "x", true},
      {"**", "x", true},            {"sm*th", "smith", false},    {"sm*th", "sm*th", true},
      {"smith", "", false},         {"*", "", false},             {"smithson*", "smith", false},
      {"\xE0\xE1*", "\xC0\xC1\xC2", true},  // Cyrillic capitals fold too
  };
  for (const auto& c : cases)
    EXPECT_EQ(compare_str(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// The prepared template answers as templ_m over a grid of templates and
// records, del_flag included.
TEST(Match, PreparedTemplateAnswersAsTemplM) {
  Context ctx;
  ctx.state.dbcfg.add(state::comparison{"year", "re", "interval"});
  ctx.state.dbcfg.add(state::comparison{"title", "string", "interval"});
  ctx.state.dbcfg.add(state::prop_type{"authors", "list"});
  auto rec = [](const char* type, std::vector<prop> props) { return dbrecord{rec_r{type, objl{std::move(props)}, {}}}; };
  auto s = [](const char* name, const char* v) { return prop{prop_pr{name, propval_s{v}, "string"}}; };
  auto l = [](const char* name, std::vector<std::string> v) {
    return prop{prop_pr{name, propval_sl{std::move(v)}, "list"}};
  };
  // The records include the edge cases: a title that is present both as a text and as a list, a
  // record whose one object has no fields, and, last, a record with no object.
  const std::vector<dbrecord> recs = {
      rec("Book", {s("Title", "A Study"), s("year", "1995"), l("authors", {"Smith, J.", "Jones"})}),
      rec("book", {s("title", "study of smiths"), s("year", "n.d.")}),
      rec("", {s("title", ""), l("title", {"a study"})}),
      rec("Paper", {}),
      dbrecord{rec_r{"Book", objl{}, {}}},
  };
  // Among the templates are some with no object or two, ranges with a bound that is no number, "<"
  // on a field compared as text, and "A STUDY" in capitals, which the pattern side does not fold.
  const std::vector<tmpl> tmpls = {
      tmpl{"", {{s("title", "a study")}}},        tmpl{"book", {{s("title", "*study*")}}},
      tmpl{"b*", {{s("title", "a*")}}},           tmpl{"*er", {{s("title", "")}}},
      tmpl{"", {{s("title", "*smiths")}}},        tmpl{"", {{s("year", "1990<1999")}}},
      tmpl{"", {{s("year", "1995")}}},            tmpl{"", {{l("authors", {"smith*"})}}},
      tmpl{"", {{s("title", "*"), s("year", "*")}}}, tmpl{"", {{l("title", {"a study"})}}},
      tmpl{"", {}},                               tmpl{"", {{}, {}}},
      tmpl{"", {{s("nothing", "x")}}},            tmpl{"", {{s("title", "A STUDY")}}},
      tmpl{"", {{s("year", "x<1999")}}},          tmpl{"", {{s("year", " 1995 <")}}},
      tmpl{"", {{s("title", "a<b")}}},            tmpl{"", {{s("title", "<")}}},
      tmpl{"", {{l("authors", {"smith*", "jones"})}}}, tmpl{"", {{l("authors", {"smith*", "brown"})}}},
      tmpl{"", {{l("authors", {})}}},             tmpl{"", {{s("authors", "smith*")}}},
  };
  for (std::size_t i = 0; i < tmpls.size(); ++i)
    for (std::size_t k = 0; k < recs.size(); ++k) {
      SCOPED_TRACE(std::to_string(i) + " on " + std::to_string(k));
      // A match removes del_flag, so it is set anew before either call; otherwise the second call
      // would start from the first one's result. templ_m gives both the wanted answer and the
      // wanted effect on the flag.
      ctx.state.main.add(state::del_flag{});
      const bool want = templ_m(ctx, tmpls[i], recs[k], 1);
      const bool cleared = !ctx.state.main.has<state::del_flag>();
      ctx.state.main.add(state::del_flag{});
      EXPECT_EQ(TemplateMatcher(ctx.state, tmpls[i])(ctx, recs[k]), want);
      EXPECT_EQ(!ctx.state.main.has<state::del_flag>(), cleared);
      // A pair that does not match leaves the flag in place, so it is removed here before the next
      // pair.
      ctx.state.main.remove_all<state::del_flag>();
    }
}

// Both bounds belong to the range, and a missing bound leaves that side open. With "re" the text
// must read as a number, so even "<" refuses "n.d.". A bound that is no number, or is too large
// for a double such as 1e400, makes the match fail. With "string" the bounds are compared as text,
// so "abc" lies between a and c.
TEST(Match, Ranges) {
  state::State s;
  s.dbcfg.add(state::comparison{"year", "re", "interval"});
  s.dbcfg.add(state::comparison{"name", "string", "interval"});
  struct {
    const char* field;
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"year", "1990<1999", "1995", true}, {"year", "1990<1999", "1999", true},
      {"year", "1990<1999", "2000", false}, {"year", "1990<", "2005", true},
      {"year", "<1990", "1990", true},      {"year", "<", "1995", true},
      {"year", "<", "n.d.", false},         {"year", "1990<1999", "", false},
      {"year", "1990", "1990", true},       {"year", " 1990 < 1999 ", " 1995 ", true},
      {"year", "x<1999", "1995", false},    {"year", "1e400<", "1995", false},
      {"name", "a<c", "b", true},           {"name", "a<c", "c", true},
      {"name", "a<c", "abc", true},         {"name", "a<c", "d", false},
      {"name", "a<", "zzz", true},          {"name", "a<c", "B", true},
      {"title", "a<c", "b", false},  // no setting: "<" is an ordinary character
      {"Year", "1990<1999", "1995", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compare_str1(s, c.field, c.pattern, c.text), c.match)
        << c.field << " " << c.pattern << " / " << c.text;
}

TEST(Match, Lists) {
  using L = std::vector<std::string>;
  // Each pattern must fit some element, in any order, and further elements such as Brown do no
  // harm. In the next line "jones" finds no partner, which fails the whole list.
  EXPECT_TRUE(compare_strlist(L{"smith", "jones"}, L{"Jones", "Brown", "Smith"}));
  EXPECT_FALSE(compare_strlist(L{"smith", "jones"}, L{"Smith"}));
  EXPECT_TRUE(compare_strlist(L{}, L{}));
  EXPECT_TRUE(compare_strlist(L{"sm*"}, L{"Smithers"}));
  // An empty pattern still needs an element to fit: it fails on an empty list and fits "x".
  EXPECT_FALSE(member_lo("", L{}));
  EXPECT_TRUE(member_lo("", L{"x"}));
}

// Where case counts and where it does not, in one table.
TEST(Match, CaseRules) {
  // The setting names are in mixed case on purpose: "Year", "Authors" and "Title" are then asked
  // for in another case, which shows whether a lookup folds.
  state::State s;
  s.dbcfg.add(state::comparison{"Year", "re", "interval"});
  s.dbcfg.add(state::prop_type{"Authors", "list"});
  s.dbcfg.add(state::has_dic{"Title"});
  s.dbcfg.add(state::dic_case{"title", "upper"});
  s.currec.add(state::value{"Authors", "x"});
  struct {
    const char* what;
    bool got;
    bool want;
  } cases[] = {
      {"record text folds", compare_str("smith", "SMITH"), true},
      {"pattern does not fold", compare_str("SMITH", "smith"), false},
      {"range setting name is exact", compare_str1(s, "year", "1<3", "2"), false},
      {"prop_type name is exact", get_prop_type(s, "authors") == "list", false},
      {"dictionary key folds by dic_case", dic_key(s, "title", "Ab") == "AB", true},
      {"dic_case tree name is exact", dic_key(s, "Title", "Ab") == "Ab", true},
      {"get_value1 folds the stored name", get_value1(s, "authors").has_value(), true},
      {"get_value1 takes the asked name as it is", get_value1(s, "Authors").has_value(), false},
      {"get_val is exact", get_val(s, "authors") == "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

using Templates = RecordsTest;

TEST_F(Templates, MatchWholeRecords) {
  ctx.state.dbcfg.add(state::comparison{"year", "re", "interval"});
  auto full = [](std::vector<prop> props, std::string type = "Book") {
    return dbrecord{rec_r{std::move(type), {std::move(props)}, make_obj("")}};
  };
  // The field names are stored with capitals while the templates ask in lower case. The prop_prr
  // entry has no name to compare and must not disturb the other fields.
  const dbrecord smith = full({prop_pr{"Authors", propval_sl{{"Jones", "Smith"}}, "list"},
                               prop_pr{"Year", propval_s{"1995"}, "string"},
                               prop_prr{Ref{9}, propval_s{"ignored"}}});
  auto t = [](std::vector<prop> props, std::string type = "") { return tmpl{std::move(type), {std::move(props)}}; };
  struct {
    const char* what;
    tmpl tm;
    bool match;
  } cases[] = {
      {"empty template", t({}), true},
      {"type wildcard", t({}, "bo*"), true},
      {"other type", t({}, "article"), false},
      {"list", t({prop_pr{"authors", propval_sl{{"smith"}}, "list"}}), true},
      {"list, missing element", t({prop_pr{"authors", propval_sl{{"brown"}}, "list"}}), false},
      {"year range", t({prop_pr{"year", propval_s{"1990<1999"}, "string"}}), true},
      {"year out of range", t({prop_pr{"year", propval_s{"1996<"}, "string"}}), false},
      {"missing field, empty value", t({prop_pr{"pages", propval_s{""}, "string"}}), true},
      {"missing field, a value", t({prop_pr{"pages", propval_s{"1"}, "string"}}), false},
      {"kind mismatch", t({prop_pr{"authors", propval_s{"smith"}, "string"}}), false},
      {"other kinds compare as values", t({prop_pr{"year", propval_s{"1995"}, "multiline"}}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(templ_m(ctx, c.tm, smith, 1), c.match) << c.what;

  // Several objects never match when compared, always when not.
  dbrecord two = rec_r{"Book", {{}, {}}, make_obj("")};
  EXPECT_FALSE(templ_m(ctx, t({}), two, 1));
  EXPECT_TRUE(templ_m(ctx, t({}), two, 0));
  // A template with no object is not the same as one with an empty object: t({}) fits this record,
  // and this one does not.
  EXPECT_FALSE(templ_m(ctx, tmpl{"", {}}, smith, 1));
  // A match clears a pending delete.
  ctx.state.main.add(state::del_flag{});
  EXPECT_TRUE(templ_m(ctx, t({}), smith, 1));
  EXPECT_FALSE(ctx.state.main.has<state::del_flag>());
}

TEST_F(Templates, MatchCompactRecords) {
  open_db(ctx);
  // The rules must stand before the add, which stores the record in the format they set.
  ctx.state.dbcfg.add(state::db_format{2});
  ctx.state.dbcfg.add(state::prop_type{"authors", "list"});
  ctx.state.dbcfg.add(state::comparison{"year", "re", "interval"});
  const Ref r = add("Book", {{"authors", "Smith; Jones"}, {"year", "1995"}});
  auto t = [](std::vector<prop> props) { return tmpl{"", {std::move(props)}}; };
  // In this format a year takes wildcards but "<" has no special meaning, so 199* fits 1995 while
  // 1990<1999 does not, in spite of the comparison rule.
  EXPECT_TRUE(templ_rm(ctx, t({prop_pr{"year", propval_s{"199*"}, "string"}}), r, 1));
  EXPECT_FALSE(templ_rm(ctx, t({prop_pr{"year", propval_s{"1990<1999"}, "string"}}), r, 1));  // no ranges
  EXPECT_TRUE(templ_rm(ctx, t({prop_pr{"authors", propval_sl{{"jones"}}, "list"}}), r, 1));
  EXPECT_FALSE(templ_rm(ctx, t({prop_pr{"authors", propval_sl{{"brown"}}, "list"}}), r, 1));
}

TEST_F(Templates, BuildSaveAndRestore) {
  ctx.state.dbcfg.add(state::prop_type{"keys", "list"});
  ctx.state.dbcfg.add(state::prop_type{"Tags", "list"});
  // get_templ lowers the type, the names and the values, the Cyrillic C0 to E0 included. "keys"
  // finds its list rule, but the rule for "Tags" is not found under the lowered name, so that
  // value stays one text. The list "A; B" is held in reverse as b, a.
  set_record("Book\xC0", {{"Author", "Smith*"}, {"keys", "A; B"}, {"Tags", "x; y"}});
  EXPECT_EQ(text_of(get_templ(ctx.state)),
            "tmpl(\"book\xE0\",[[pr(\"author\",s(\"smith*\"),\"string\"),"
            "pr(\"keys\",sl([\"b\",\"a\"]),\"list\"),pr(\"tags\",s(\"x; y\"),\"string\")]])");
  EXPECT_EQ(text_of(get_templ_empty(ctx.state)),
            "tmpl(\"book\xE0\",[[pr(\"author\",s(\"\"),\"string\"),"
            "pr(\"keys\",sl([]),\"list\"),pr(\"tags\",s(\"\"),\"string\")]])");
  // Making the two templates leaves the record as it was.
  EXPECT_EQ(values().size(), 3u);
  set_record("", {});
  EXPECT_EQ(get_templ(ctx.state), (tmpl{"", {{}}}));

  set_record("Book", {{"Author", "Smith"}, {"keys", "A; B"}});
  save_templ(ctx.state);
  save_r_templ(ctx.state);
  // The record is overwritten so that what is read next can only come from the saved templates.
  // The list comes back in text order as "a; b", and the r_template brings the field names with
  // empty values.
  set_record("x", {{"y", "z"}});
  restore_templ(ctx);
  EXPECT_EQ(get_type(ctx.state), "book");
  EXPECT_EQ(values(), (Fields{{"author", "smith"}, {"keys", "a; b"}}));
  restore_r_templ(ctx);
  EXPECT_EQ(values(), (Fields{{"author", ""}, {"keys", ""}}));

  // With no saved template, the restore still clears the type and the values of the record.
  ctx.state.tml.clear();
  restore_r_templ(ctx);
  EXPECT_FALSE(ctx.state.currec.has<state::type>());
  EXPECT_FALSE(ctx.state.currec.has<state::value>());
  // Only the first object of a template comes back.
  ctx.state.tml.add(state::template_{tmpl{"b", {{prop_pr{"a", propval_s{"1"}, "string"}},
                                               {prop_pr{"c", propval_s{"2"}, "string"}}}}});
  restore_templ(ctx);
  EXPECT_EQ(values(), (Fields{{"a", "1"}}));
}

TEST_F(Templates, RememberKeepsTheSearchFieldsWithoutValues) {
  // The templates go to t.tml beside t.dba, so this test needs real files.
  use_files();
  ctx.state.dbcfg.add(state::prop_type{"keywords", "list"});
  // The two templates have different types, so the file shows which is which. The r_template is
  // written as it stands, while the other loses "smith" and its list elements but keeps the kinds
  // of its fields.
  ctx.state.tml.add(state::r_template{tmpl{"Book", {{prop_pr{"author", propval_s{""}, "string"}}}}});
  ctx.state.tml.add(state::template_{tmpl{"article", {{prop_pr{"author", propval_s{"smith"}, "string"},
                                                       prop_pr{"keywords", propval_sl{{"b", "a"}}, "list"}}}}});
  remember_templates(ctx);
  EXPECT_EQ(fs::read_file(tmp.file("t.tml")),
            "r_template(tmpl(\"Book\",[[pr(\"author\",s(\"\"),\"string\")]]))\r\n"
            "template(tmpl(\"article\",[[pr(\"author\",s(\"\"),\"string\"),"
            "pr(\"keywords\",sl([]),\"list\")]]))\r\n");
  // Without a search template the record is cleared and an empty one kept.
  ctx.state.tml.clear();
  set_record("X", {{"Author", "Smith"}});
  remember_templates(ctx);
  EXPECT_FALSE(ctx.state.currec.has<state::value>());
  EXPECT_EQ(ctx.state.tml.first<state::template_>()->form, (tmpl{"", {{}}}));
}

// One ok value decides whether either dialog opens, and templates counts the calls for the
// template dialog.
struct MatchWindows : RecordWindows {
  bool ok = true;
  int templates = 0;
  std::optional<std::string> record_text() override { return std::nullopt; }
  bool dlg_template_Create(ui::winhandle) override { return ++templates, ok; }
  bool dlg_add_Create(ui::winhandle) override { return ok; }
};

TEST_F(Templates, TemplMatchFillsTheRecordAndOpensTheDialog) {
  // A value, an object text, a mark and keybrowse are left over from earlier work, to show that
  // templ_match clears them even when it then fails for want of dialogs.
  set_record("b", {{"x", "1"}}, "obj");
  ctx.state.currec.add(state::mark{"1"});
  ctx.state.main.add(state::keybrowse{});
  EXPECT_FALSE(templ_match(ctx, ui::winhandle{}));  // no dialogs installed
  EXPECT_TRUE(ctx.state.currec.all<state::obj>().empty());
  EXPECT_FALSE(ctx.state.currec.has<state::mark>());
  EXPECT_FALSE(ctx.state.main.has<state::keybrowse>());
  EXPECT_EQ(ctx.state.main.first<state::edwin_flag>()->value, "rec");
  MatchWindows d;
  ctx.records.windows = &d;
  // With a saved template and dialogs in place, the record is filled from the template: the values
  // are a=q, and x=1 is gone.
  ctx.state.tml.add(state::template_{tmpl{"book", {{prop_pr{"a", propval_s{"q"}, "string"}}}}});
  EXPECT_TRUE(templ_match(ctx, ui::winhandle{}));
  EXPECT_EQ(d.templates, 1);
  EXPECT_EQ(values(), (Fields{{"a", "q"}}));
  // add_db closes the database again when no dialog opens.
  d.ok = false;
  EXPECT_FALSE(add_db(ctx, ui::winhandle{}));
  EXPECT_FALSE(db.is_open(db_selector::bib));
}

}  // namespace
}  // namespace kq::test
