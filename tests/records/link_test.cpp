// Record links: a field's value looked up in a second record database and
// the record found shown in the box "Note".
#include "fixture.h"
#include "state/registry.h"

namespace kq::test {
namespace {

using namespace kq::records;

// An empty optional means that there is no record-text editor. Both dialogs refuse to open, as
// these tests need none.
struct Editor : RecordWindows {
  std::optional<std::string> text;
  std::optional<std::string> record_text() override { return text; }
  bool dlg_template_Create(ui::winhandle) override { return false; }
  bool dlg_add_Create(ui::winhandle) override { return false; }
};

class Link : public RecordsTest {
 protected:
  // use_files comes first because it sets the folder and the file mode that make relies on. books
  // comes after both make calls, since they leave their own database name, rules and record
  // behind.
  Link() {
    use_files();
    persons = tmp.file("persons.dba");
    plain = tmp.file("plain.dba");
    // A database of persons whose names lead to record lists, and one whose
    // dictionary keys hold only the placeholder.
    make(persons, true);
    make(plain, false);
    books();
    ctx.records.windows = &editor;
  }
  // Writes one database of persons and closes it, which frees the bib selector for the next. The
  // rules are cleared first: otherwise db_format 3 of the first database would carry over to the
  // plain one. The two SMITH records differ in born, so a test can tell which was shown.
  void make(const std::string& file, bool lists) {
    ctx.state.main.remove_all<state::db_name>();
    ctx.state.main.add(state::db_name{file});
    ctx.state.dbcfg.clear();
    ctx.state.dbcfg.add(state::has_dic{"name"});
    if (lists) ctx.state.dbcfg.add(state::db_format{3});
    open_db(ctx);
    add("person", {{"name", "SMITH"}, {"born", "1900"}});
    add("person", {{"name", "SMITH"}, {"born", "1950"}});
    add("person", {{"name", "JONES"}, {"born", "1920"}});
    close_db(ctx);
  }
  // The current database, with its link rules; a record on screen.
  void books() {
    ctx.state.main.remove_all<state::db_name>();
    ctx.state.main.add(state::db_name{tmp.file("books.dba")});
    ctx.state.dbcfg.clear();
    ctx.state.currec.clear();
    ctx.state.main.add(state::txt_flag{ui::winhandle{5}});
  }
  // kase is the conversion of the value before the lookup: "up" turns Smith into SMITH, and an
  // empty text leaves it as it is.
  void rule(const std::string& field, const std::string& file, const std::string& tree,
            const std::string& kase) {
    ctx.state.dbcfg.add(state::link{field, file, tree, kase});
  }
  std::vector<std::string> notes() const {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes()) out.push_back(b.title + "|" + b.text);
    return out;
  }
  // Looks at the engine and at the remembered selector of the "name" tree, since a selector left
  // over after the close would refer to a tree that is no longer open.
  bool bib1_closed() {
    return !db.is_open(db_selector::bib1) && !state::get_bt_sel(ctx.state.main, db_selector::bib1, "name");
  }
  std::string persons, plain;
  Editor editor;
};

TEST_F(Link, TheFirstRecordOfTheConvertedValueIsShownAndTheEditorsValuesStay) {
  rule("author", persons, "name", "up");
  // Two fields differ only in the case of their names. The first one counts, so the lookup is for
  // SMITH and not for JONES.
  editor.text = "#title: T\n#Author: Smith\n#author: Jones\n";
  ASSERT_TRUE(show_link(ctx, "author"));
  EXPECT_EQ(notes(), (std::vector<std::string>{"Note|#name: SMITH\n#born: 1900\n"}));
  EXPECT_TRUE(bib1_closed());
  // The values of the record on screen, for the built-ins that read next.
  EXPECT_EQ(values(), (Fields{{"title", "T"}, {"Author", "Smith"}, {"author", "Jones"}}));
  // Opened again after the close.
  editor.text = "#author: jones\n";
  ASSERT_TRUE(show_link(ctx, "author"));
  EXPECT_EQ(notes().back(), "Note|#name: JONES\n#born: 1920\n");
}

TEST_F(Link, EveryFailureIsSilentAndLeavesTheLinkedDatabaseClosed) {
  fs::write_text(tmp.file("junk.dba"), "not a database\n");
  struct Case {
    const char* name;
    std::string rule_field, file, tree, kase, text;  // text "": no editor
    Fields after;
  };
  // The values left in the record tell how far show_link came: "before" means it gave up before
  // taking over the editor's text, and Smith means the text was taken and the lookup failed
  // afterwards.
  const Fields before{{"author", "before"}};
  const Fields smith{{"author", "Smith"}};
  const Case cases[] = {
      {"a rule naming a capital", "Author", persons, "name", "up", "#author: Smith\n", before},
      {"value not converted", "author", persons, "name", "", "#author: Smith\n", smith},
      {"no value", "author", persons, "name", "up", "#title: T\n", {{"title", "T"}}},
      {"missing file", "author", tmp.file("none.dba"), "name", "up", "#author: Smith\n", before},
      {"missing tree", "author", persons, "born", "up", "#author: Smith\n", before},
      {"not a database", "author", tmp.file("junk.dba"), "name", "up", "#author: Smith\n", before},
      {"keys without record lists", "author", plain, "name", "up", "#author: Smith\n", smith},
      {"no record-text editor", "author", persons, "name", "up", "", before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the rules, the record and txt_flag, so that no rule of an earlier case can answer.
    // The value "before" must be added after this call, which clears the record.
    books();
    rule(c.rule_field, c.file, c.tree, c.kase);
    if (c.text.empty()) ctx.state.main.remove_all<state::txt_flag>();
    editor.text = c.text.empty() ? std::nullopt : std::optional<std::string>(c.text);
    ctx.state.currec.add(state::value{"author", "before"});
    EXPECT_FALSE(show_link(ctx, "author"));
    // The boxes are not cleared between cases, so this also holds for the cases before.
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_TRUE(bib1_closed());
    EXPECT_EQ(values(), c.after);
  }
}

}  // namespace
}  // namespace kq::test
