// The Dictionary picker's paging, thumb and OK over a real tree cursor.
#include "fixture.h"
#include "state/registry.h"

namespace kq::test {
namespace {

using namespace kq::records;

class Picker : public RecordsTest {
 protected:
  // A tree "authors" of n keys "k01", "k02", ..., the field current.
  DictionaryPicker& open(int n, const std::string& field = "authors") {
    open_db(ctx);
    btree_sel bt = create_tree(ctx, field, 40);
    for (int i = 1; i <= n; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "k%02d", i);
      db.key_insert(bt, key, Ref{static_cast<std::uint32_t>(i)});
    }
    ctx.state.main.add(state::curr_field{field});
    EXPECT_TRUE(picker.open());
    return picker;
  }
  // The page as "k01 k02 ... -" (empty rows "-"), the selected row, keyn,
  // the key under the tree's cursor.
  std::string page() {
    std::string out;
    for (const auto& r : picker.rows()) out += (r.empty() ? "-" : r) + " ";
    auto bt = state::get_bt_sel(ctx.state.main, db_selector::bib, "authors");
    auto cur = db.key_current(*bt);
    return out + "| " + std::to_string(picker.selected()) + " " +
           std::to_string(ctx.records.picker.keyn) + " " + (cur ? cur->key : "none");
  }
  DictionaryPicker picker{ctx};
};

TEST_F(Picker, FailsWithoutFieldTreeOrEntries) {
  EXPECT_FALSE(picker.open());  // no curr_field
  open_db(ctx);
  ctx.state.main.add(state::curr_field{"authors"});
  EXPECT_FALSE(picker.open());  // no tree
  create_tree(ctx, "authors", 40);
  ctx.records.picker.keyn = 5;
  EXPECT_FALSE(picker.open());  // empty: the state stays
  EXPECT_EQ(ctx.records.picker.keyn, 5);
}

TEST_F(Picker, OneEntry) {
  open(1);
  EXPECT_EQ(page(), "k01 - - - - - - - - | 0 1 k01");
  EXPECT_EQ(picker.take_edit(), "k01");  // the edit box shows the selected row
  EXPECT_EQ(picker.take_edit(), std::nullopt);
  for (auto step : {&DictionaryPicker::line_down, &DictionaryPicker::line_up}) {
    (picker.*step)();
    EXPECT_EQ(page(), "k01 - - - - - - - - | 0 1 k01");
    EXPECT_EQ(picker.thumb_pos(), 0);
  }
  picker.select(3);  // an empty row: back to the one entry
  EXPECT_EQ(page(), "k01 - - - - - - - - | 0 1 k01");
  picker.thumb(700);
  EXPECT_EQ(page(), "k01 - - - - - - - - | 0 1 k01");
}

TEST_F(Picker, SequencesOfEvents) {
  struct Step {
    const char* event;  // "down", "up", "select N", "thumb P"
    std::string want;
  };
  struct Case {
    int n;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      // fewer than nine: an empty row selects the last entry
      {5, {{"select 7", "k01 k02 k03 k04 k05 - - - - | 4 5 k05"},
           {"select 1", "k01 k02 k03 k04 k05 - - - - | 1 2 k02"}}},
      // exactly nine: row 8 is reached and the page does not move
      {9, {{"select 7", "k01 k02 k03 k04 k05 k06 k07 k08 k09 | 7 8 k08"},
           {"down", "k01 k02 k03 k04 k05 k06 k07 k08 k09 | 8 9 k09"},
           {"down", "k01 k02 k03 k04 k05 k06 k07 k08 k09 | 8 9 k09"},
           {"up", "k01 k02 k03 k04 k05 k06 k07 k08 k09 | 7 8 k08"}}},
      // twenty: the page moves by one with the selection on row 7
      {20, {{"select 7", "k01 k02 k03 k04 k05 k06 k07 k08 k09 | 7 8 k08"},
            {"down", "k02 k03 k04 k05 k06 k07 k08 k09 k10 | 7 9 k09"},
            {"select 8", "k03 k04 k05 k06 k07 k08 k09 k10 k11 | 7 10 k10"},
            {"up", "k03 k04 k05 k06 k07 k08 k09 k10 k11 | 6 9 k09"},
            {"thumb 1000", "k19 k20 - - - - - - - | 1 20 k20"},
            {"down", "k19 k20 - - - - - - - | 1 20 k20"},
            {"up", "k18 k19 k20 - - - - - - | 1 19 k19"},
            {"thumb 0", "k01 k02 k03 k04 k05 k06 k07 k08 k09 | 0 1 k01"},
            {"up", "k01 k02 k03 k04 k05 k06 k07 k08 k09 | 0 1 k01"},
            {"thumb 500", "k10 k11 k12 k13 k14 k15 k16 k17 k18 | 1 11 k11"}}},
  };
  for (const Case& c : cases) {
    ctx.state.main.clear();
    if (db.is_open(db_selector::bib)) close_db(ctx);
    ctx.state.main.add(state::db_name{"t" + std::to_string(c.n) + ".dba"});
    open(c.n);
    for (const Step& s : c.steps) {
      const std::string e = s.event;
      if (e == "down") picker.line_down();
      else if (e == "up") picker.line_up();
      else if (e.starts_with("select ")) picker.select(std::stoi(e.substr(7)));
      else picker.thumb(std::stoi(e.substr(6)));
      EXPECT_EQ(page(), s.want) << c.n << " " << e;
      // A move puts the selected key into the edit box; a step at an end
      // changes nothing.
      const auto edit = picker.take_edit();
      if (edit) {
        EXPECT_EQ(*edit, picker.rows()[picker.selected()]) << c.n << " " << e;
      }
    }
  }
}

// OK on the picker as it opened takes the first row, which is shown
// selected; the field is never emptied by it.
TEST_F(Picker, OkAsOpenedTakesTheSelectedFirstRow) {
  for (const char* before : {"", "Old"}) {
    SCOPED_TRACE(before);
    ctx.state.currec.clear();
    if (*before) ctx.state.currec.add(state::value{"kind", before});
    ctx.state.main.clear();
    if (db.is_open(db_selector::bib)) close_db(ctx);
    ctx.state.main.add(state::db_name{std::string("o") + before + ".dba"});
    open(3, "kind");
    const auto shown = picker.take_edit();
    ASSERT_TRUE(shown);
    picker.ok(*shown);
    ASSERT_EQ(ctx.state.currec.count<state::value>(), 1u);
    EXPECT_EQ(ctx.state.currec.all<state::value>()[0].text, "k01");
  }
}

TEST_F(Picker, ThumbPositionsAndBack) {
  struct Case {
    int pos, nkeys, keyn, want_entry;
  };
  for (const Case& c : std::vector<Case>{{0, 3, 1, 1}, {499, 3, 1, 2}, {500, 3, 1, 3}, {1000, 3, 1, 3},
                                         {49, 10, 1, 1}, {50, 10, 1, 2}, {0, 10, 7, 1}}) {
    const double k = 1000.0 / c.nkeys;
    EXPECT_EQ(DictionaryPicker::calc_dn(c.pos, k, c.nkeys, c.keyn), c.want_entry - c.keyn)
        << c.pos << "/" << c.nkeys;
  }
  EXPECT_EQ(DictionaryPicker::adj_scroll(1000.0 / 3, 2), 333);
  EXPECT_EQ(DictionaryPicker::adj_scroll(1000.0 / 3, 3), 667);
  EXPECT_EQ(DictionaryPicker::adj_scroll(1000.0 / 5000, 5000), 1000);
}

TEST_F(Picker, OkAppendsToListFieldsAndReplacesOthers) {
  struct Case {
    const char* field;
    const char* present;  // nullptr: no value
    const char* typed;
    const char* want;
  };
  for (const Case& c : std::vector<Case>{{"authors", "A", "B \t\n", "A, B"},
                                         {"authors", nullptr, "B", "B"},
                                         {"authors", "A", "", "A, "},
                                         {"title", "A", "  B ", "  B"},
                                         {"title", "A", "", ""}}) {
    ctx.state.currec.clear();
    ctx.state.currec.add(state::value{c.field, "first"});
    ctx.state.currec.remove_all<state::value>();
    if (c.present) ctx.state.currec.add(state::value{c.field, c.present});
    ctx.state.currec.add(state::value{"other", "o"});
    ctx.state.main.remove_all<state::curr_field>();
    ctx.state.main.add(state::curr_field{c.field});
    picker.ok(c.typed);
    EXPECT_EQ(values(), (Fields{{"other", "o"}, {c.field, c.want}})) << c.field << " " << c.typed;
  }
}

}  // namespace
}  // namespace kq::test
