// The record term, the current record, its undo copy and its description.
#include "fixture.h"
#include "platform/facts/binary_codec.h"

namespace kq::test {
namespace {

using namespace kq::records;
using state::value;

// One record is taken through the readable text form and the binary stored form. Only the binary
// form is decoded here, and it has to give back an equal record.
TEST(RecordTerm, StoredFormAndTextForm) {
  dbrecord r = rec_r{"book", {{prop_pr{"title", propval_s{"C# primer"}, "string"}}}, make_obj("a")};
  // The object prints as its bytes in hex with the closing zero byte: "a" becomes 61,00.
  EXPECT_EQ(text_of(r), "r(\"book\",[[pr(\"title\",s(\"C# primer\"),\"string\")]],$[61,00])");
  EXPECT_EQ(decode_record(facts::to_binary(r)), r);
  // A block that is not a record is the codec's error.
  EXPECT_THROW(decode_record("\x07garbage"), RunError);
  // An empty object is one zero byte, not an empty string, so code that tests for "no text" has to
  // go through obj_text or compare with make_obj("").
  EXPECT_EQ(make_obj("").bytes, std::string(1, '\0'));
  EXPECT_EQ(obj_text(make_obj("")), "");
  // A reference is written as "~" and upper-case hex: 6699 = 1*4096 + 10*256 + 2*16 + 11, which is
  // 1A2B. Without the "~" the text is refused, even when its digits are good hex.
  EXPECT_EQ(ref_text(Ref{6699}), "~1A2B");
  EXPECT_EQ(ref_from_text("~1A2B"), Ref{6699});
  EXPECT_FALSE(ref_from_text("1A"));
  // The number is padded on the left to ten characters, so that keys compared as text sort like
  // numbers: 9 comes before 12.
  EXPECT_EQ(sort_key(12), "        12");
}

TEST(RecordTerm, DbFormatAndPropType) {
  state::State s;
  // With no db_format fact the database counts as format 1. Once a fact is there it alone decides,
  // so adding format 3 turns format 1 off.
  EXPECT_TRUE(get_db_format(s, 1));
  EXPECT_FALSE(get_db_format(s, 2));
  EXPECT_FALSE(get_db_format(s, 3));
  s.dbcfg.add(state::db_format{3});
  EXPECT_TRUE(get_db_format(s, 3));
  EXPECT_FALSE(get_db_format(s, 1));
  s.dbcfg.add(state::prop_type{"Authors", "list"});
  // The stored name "Authors" does not match "authors", and a field without a matching fact is a
  // "string". The type facts therefore need their names in lower case.
  EXPECT_EQ(get_prop_type(s, "authors"), "string");
  s.dbcfg.add(state::prop_type{"authors", "list"});
  EXPECT_EQ(get_prop_type(s, "authors"), "list");
}

using CurrentRecord = RecordsTest;

TEST_F(CurrentRecord, Getters) {
  // On an empty state each getter gives a default instead of failing; the object type falls back
  // to "text".
  EXPECT_EQ(get_type(ctx.state), "");
  EXPECT_EQ(get_obj(ctx.state), make_obj(""));
  EXPECT_EQ(get_objtype(ctx.state), "text");
  EXPECT_EQ(get_txt(ctx.state), "");
  set_record("Book", {{"authors", "Smith  \n"}, {"authors", "Jones"}}, "abc");
  // Of two values with the same name the first is returned, blanks and line end included.
  // get_str_value picks the same one but cuts its end.
  EXPECT_EQ(get_val(ctx.state, "authors"), "Smith  \n");
  EXPECT_EQ(get_val(ctx.state, "year"), "");
  EXPECT_EQ(get_str_value(ctx.state, "authors"), "Smith");
  ctx.state.currec.add(value{"Title", "T"});
  // The stored name is compared in lower case but the name asked for is taken as it is: "title"
  // finds "Title", while "Title" finds nothing.
  EXPECT_EQ(get_value1(ctx.state, "title"), "T");
  EXPECT_FALSE(get_value1(ctx.state, "Title"));
  // Without an inftype_objtype fact the record type itself, in lower case, is the object type.
  // With one, the mapped name is used, again in lower case.
  EXPECT_EQ(get_objtype(ctx.state), "book");
  ctx.state.dbcfg.add(state::inftype_objtype{"Book", "Graphics"});
  EXPECT_EQ(get_objtype(ctx.state), "graphics");

  struct {
    const char* mode;
    std::string obj;
    std::string txt;
  } cases[] = {{"report", "abc", "abc\n"}, {"search", "abc", "abc"},
               {"report", "abc\n", "abc\n"}, {"report", "", ""}};
  // Report mode adds a line end only to a text that is not empty and lacks one: "abc" gains it,
  // "abc\n" and "" stay as they are. Search mode returns the text unchanged.
  for (const auto& c : cases) {
    ctx.state.main.remove_all<state::w_mode>();
    ctx.state.main.add(state::w_mode{c.mode});
    ctx.state.currec.remove_all<state::obj>();
    ctx.state.currec.add(state::obj{make_obj(c.obj)});
    EXPECT_EQ(get_txt(ctx.state), c.txt) << c.mode << " " << c.obj;
  }
}

TEST_F(CurrentRecord, ValuesForExportAndReports) {
  set_record("b", {{"title", "ab"}, {"year", "1999"}, {"title", "cd"}});
  ctx.state.convdic.add(state::wd{'a', 'z'});
  auto pairs = [&] {
    Fields out;
    get_value(ctx.state, [&](const std::string& f, const std::string& v) {
      out.emplace_back(f, v);
      // Returning false asks for the next pair, so the whole sequence is collected.
      return false;
    });
    return out;
  };
  ctx.state.main.add(state::w_mode{"export"});
  EXPECT_EQ(pairs(), (Fields{{"title", "ab"}, {"year", "1999"}, {"title", "cd"}}));
  // The conversion table alone changes nothing; an export converts only once exp_conv is set. Then
  // a becomes z, so "ab" turns into "zb", while "1999" and "cd" hold no a.
  ctx.state.dbcfg.add(state::exp_conv{"any"});
  EXPECT_EQ(pairs(), (Fields{{"title", "zb"}, {"year", "1999"}, {"title", "cd"}}));
  ctx.state.main.remove_all<state::w_mode>();
  ctx.state.main.add(state::w_mode{"report"});
  ctx.state.dbcfg.add(state::repfield{"year"});
  ctx.state.dbcfg.add(state::repfield{"title"});
  ctx.state.dbcfg.add(state::repfield{"pages"});
  // In report mode the repfield facts set the order: year comes first, then both titles in record
  // order. A listed field the record lacks, pages, gives no pair. The values are not converted
  // although exp_conv is still set.
  EXPECT_EQ(pairs(), (Fields{{"year", "1999"}, {"title", "ab"}, {"title", "cd"}}));
}

TEST_F(CurrentRecord, ReadValueInBothFormsAndTheEmptyRecord) {
  ctx.state.dbcfg.add(state::prop_type{"authors", "list"});
  open_db(ctx);
  const Ref full = add("Book", {{"authors", "Jones; Smith"}, {"year", "1999"}}, "text");
  mark_rec(ctx, full);
  // A different record is made current first, so that the read has a previous type, "Other", to
  // keep in prevtype.
  set_record("Other", {});
  read_value(ctx, full);
  EXPECT_EQ(get_type(ctx.state), "Book");
  EXPECT_EQ(values(), (Fields{{"authors", "Jones; Smith"}, {"year", "1999"}}));
  EXPECT_EQ(obj_text(get_obj(ctx.state)), "text");
  EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "1");
  EXPECT_EQ(ctx.state.currec.first<state::prevtype>()->inftype, "Other");

  // Format 3 reads full records too; format 2 shows them empty.
  ctx.state.dbcfg.add(state::db_format{3});
  read_value(ctx, full);
  EXPECT_EQ(values().size(), 2u);
  ctx.state.dbcfg.remove_all<state::db_format>();
  ctx.state.dbcfg.add(state::db_format{2});
  // A record in a form that the format does not read is no error: type and values come back empty
  // and the mark is "0". prevtype still moves on, to the "Book" of the read before.
  read_value(ctx, full);
  EXPECT_EQ(get_type(ctx.state), "");
  EXPECT_TRUE(values().empty());
  EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "0");
  EXPECT_EQ(ctx.state.currec.first<state::prevtype>()->inftype, "Book");

  // Added under format 2, the record is stored in the compact form. It reads back the same here,
  // but shows empty once the format fact is gone and format 1 applies.
  const Ref compact = add("Art", {{"authors", "A; B"}, {"title", "T"}});
  read_value(ctx, compact);
  EXPECT_EQ(get_type(ctx.state), "Art");
  EXPECT_EQ(values(), (Fields{{"authors", "A; B"}, {"title", "T"}}));
  ctx.state.dbcfg.remove_all<state::db_format>();
  read_value(ctx, compact);
  EXPECT_EQ(get_type(ctx.state), "");

  // A pending delete gives the empty record.
  ctx.state.main.add(state::del_flag{});
  // Format 1 is in force and could read this full record, so the empty result comes from del_flag
  // alone.
  read_value(ctx, full);
  EXPECT_EQ(get_type(ctx.state), "");
  EXPECT_EQ(get_obj(ctx.state), make_obj(""));
}

TEST_F(CurrentRecord, UnconvertiblePropertyBeepsAndTheRestIsRead) {
  open_db(ctx);
  // Two properties cannot be converted: "a" holds a list but is declared "string", and the
  // prop_prr entry has a reference where the others have a name. Each costs one beep and is left
  // out, and reading goes on.
  dbrecord r = rec_r{"b",
                     {{prop_pr{"a", propval_sl{{"x"}}, "string"}, prop_prr{Ref{3}, propval_s{"y"}},
                       prop_pr{"authors", propval_sl{{"Jones", "Smith"}}, "list"},
                       prop_pr{"e", propval_sl{{}}, "list"}}},
                     make_obj("")};
  // The term is written straight to the chain, because add builds its own properties from plain
  // text and would not produce these.
  Ref ref = db.chain_insertz(db_selector::bib, kGeneral, facts::to_binary(r));
  read_value(ctx, ref);
  // The stored list is read from its last item to its first, so Jones, Smith becomes "Smith;
  // Jones". An empty list gives an empty value, not a missing field.
  EXPECT_EQ(values(), (Fields{{"authors", "Smith; Jones"}, {"e", ""}}));
  EXPECT_EQ(ui.sounds().size(), 2u);
}

TEST_F(CurrentRecord, UndoCopy) {
  set_record("b", {{"a", "1"}, {"a", "2"}, {"b", "x"}});
  update_oldvals(ctx);
  set_record("b", {{"c", "9"}});
  // The second call merges into the copy and does not replace it: a and b stay although the
  // current record no longer has them, and c is added.
  update_oldvals(ctx);
  // The copy keeps one value per name, the last one seen, so "2" has replaced "1".
  EXPECT_EQ(get_oldval(ctx, "a"), "2");
  EXPECT_EQ(get_oldval(ctx, "z"), "");
  restore_value(ctx);
  // Restoring puts the whole merged copy in place of the current values; c was in both and still
  // appears once.
  EXPECT_EQ(values(), (Fields{{"a", "2"}, {"b", "x"}, {"c", "9"}}));
}

TEST_F(CurrentRecord, DescriptionTakesTheValues) {
  set_record("b", {{"authors", "Smith"}, {"year", "1999"}});
  EXPECT_EQ(get_descr(ctx), "#authors: Smith\n#year: 1999\n");
  // get_descr moves the values out of the current record. A caller that still needs them has to
  // parse the text again or read the record again.
  EXPECT_FALSE(ctx.state.currec.has<value>());
  EXPECT_EQ(get_descr(ctx), "");
}

TEST_F(CurrentRecord, ParseDescription) {
  // Text before the first field is dropped, and a value runs to the next field start. Within a
  // line "#b:" starts a field but "#3:" does not, while at a line's start a digit may begin a
  // name. Blanks before the colon belong to the name.
  struct {
    const char* name;
    std::string text;
    Fields want;
  } cases[] = {
      {"two lines", "#author: Smith\n#title: A book\n", {{"author", "Smith"}, {"title", "A book"}}},
      {"empty value", "#a:\n#b: y", {{"a", ""}, {"b", "y"}}},
      {"blank before colon", "#year : 1999", {{"year ", "1999"}}},
      {"free text, two on a line", "some words\n#a:x#b: y", {{"a", "x"}, {"b", "y"}}},
      {"name over a line", "#abc\n#def: x", {{"abc\n#def", "x"}}},
      {"carriage return stays", "#a: x\r\n#b: y", {{"a", "x\r"}, {"b", "y"}}},
      {"blanks cut", "#a:   v  \n", {{"a", "v"}}},
      {"inner lines stay", "#a: one\ntwo\n#b: 3", {{"a", "one\ntwo"}, {"b", "3"}}},
      {"empty text", "", {}},
      {"repeated name", "#a: 1\n#a: 2", {{"a", "1"}, {"a", "2"}}},
      // A "#" that starts no field stays in the value.
      {"hash in a value", "#title: C# primer\n#year: 1999\n", {{"title", "C# primer"}, {"year", "1999"}}},
      {"hash at a value's end", "#lang: C#\n#year: 1", {{"lang", "C#"}, {"year", "1"}}},
      {"number sign", "#t: No. #3: the sequel\n", {{"t", "No. #3: the sequel"}}},
      {"hash without colon", "#a: x #tag", {{"a", "x #tag"}}},
      // A line that starts with "#" and a blank or a tab is the value's as
      // typed, whatever "#" and ":" it holds.
      {"line opened by a hash and a blank", "#title: Logic\n# Chapter 2: intro\n#year: 1999",
       {{"title", "Logic\n# Chapter 2: intro"}, {"year", "1999"}}},
      {"hash and a tab", "#a: x\n#\tb: y", {{"a", "x\n#\tb: y"}}},
      {"hashes and a blank", "#a: x\n## b: y\n### c: z\n#d: w",
       {{"a", "x\n## b: y\n### c: z"}, {"d", "w"}}},
  };
  for (const auto& c : cases) {
    ctx.state.currec.clear();
    parse_descr(ctx.state, c.text);
    EXPECT_EQ(values(), c.want) << c.name;
  }
}

TEST_F(CurrentRecord, ValueWithHashGoesThroughStoreDescriptionAndBack) {
  open_db(ctx);
  const Ref r = add("book", {{"title", "C# primer"}, {"note", "see #2: index"}});
  read_value(ctx, r);
  const std::string text = get_descr(ctx);
  parse_descr(ctx.state, text);
  update_rec(ctx, r);
  // Reading once more makes the check see what update_rec stored, not what parse_descr left in the
  // current record.
  read_value(ctx, r);
  EXPECT_EQ(values(), (Fields{{"title", "C# primer"}, {"note", "see #2: index"}}));
}

// The description written for a record reads back to the same values,
// whatever they hold; what is written stays readable.
TEST_F(CurrentRecord, DescriptionReadsBackToTheSameValues) {
  const Fields tricky = {
      {"title", "Tags #foo: bar"},  {"note", "#lead: at the start"}, {"a", "two\n#b: lines"},
      {"c", "##d: doubled"},        {"e", "x ###f: three"},          {"g", "C# and #h:"},
      {"i", "ends in #j"},          {"k", "#"},                      {"l", ""},
      // Blanks at a value's ends (the halves of a source keep theirs).
      {"source1", "J. Chem. 12 "},  {"source2", " pp. 1-10"},         {"m", "line\n"},
      {"n", "\tx"},                 {"o", "\"Hamlet\""},               {"p", "\" x \""},
      {"r", "\"\" two \"\""},
  };
  set_record("b", tricky);
  const std::string text = get_descr(ctx);
  // The writer doubles a "#" that would otherwise start a field, and the parser takes the extra
  // one away again.
  EXPECT_NE(text.find("#title: Tags ##foo: bar\n"), std::string::npos) << text;
  ctx.state.currec.clear();
  parse_descr(ctx.state, text);
  EXPECT_EQ(values(), tricky) << text;
  // Typed by hand, a "#" that starts no field is still kept as it is.
  ctx.state.currec.clear();
  parse_descr(ctx.state, "#t: C# primer ## x\n#u: \"Hamlet\"\n#v: \"  padded \"\n");
  // Quotes are removed only where they guard blanks at the value's ends, as in "  padded "; around
  // Hamlet they are part of the value.
  EXPECT_EQ(values(), (Fields{{"t", "C# primer ## x"}, {"u", "\"Hamlet\""}, {"v", "  padded "}}));
}

// Every field name an import can make goes through the description and
// back, whatever its first character, first in the text or after another,
// with values that would look like such entries.
TEST_F(CurrentRecord, EveryFieldNameReadsBackFromTheDescription) {
  const char* names[] = {"title", "1st", "2nd edition", "_id", "", "#h", "##", "#", " sp",
                         "a#b", "a #b", "-", "\xE9\xF2\xEE", "\t", "name ", "\"q\"", "(1)",
                         "# sp", "##\tx", "\" sp\"", "\"\" q \"\"", "\" sp", "\"\""};
  const std::string texts[] = {"x",         "#1st: y", "a\n#1st: b",       "a\n##c: d",
                               "a\n#: e",   "a\n#x",   "a\n# Part 2: e", "a\n## b: c\n#\tc:",
                               "a\n#\" b\": c", "#",    ""};
  for (const std::string name : names) {
    for (const std::string& v : texts) {
      // The name stands on both sides of another field, which also shows that repeated names stay
      // separate and in order.
      const Fields record = {{name, v}, {"title", "Intro"}, {name, v}};
      set_record("b", record);
      const std::string text = get_descr(ctx);
      ctx.state.currec.clear();
      parse_descr(ctx.state, text);
      EXPECT_EQ(values(), record) << text;
    }
  }
  // Typed by hand: a line that starts with "#", a name that does not begin
  // with a blank and ":" starts a field; "##" at a line's start is one "#"
  // of the value, "# " and what follows the value's as typed.
  ctx.state.currec.clear();
  parse_descr(ctx.state,
              "#title: Intro\n#1st: x\n#2nd edition: y\n#_id: 42\n#: z\n##v: w\n# Part 2: u\n"
              "#\" sp\": t\n");
  // The field with the empty name, opened by "#:", takes in the two lines after it, since neither
  // starts a field. A name that begins with a blank needs the quotes to be seen as a name.
  EXPECT_EQ(values(), (Fields{{"title", "Intro"},
                              {"1st", "x"},
                              {"2nd edition", "y"},
                              {"_id", "42"},
                              {"", "z\n#v: w\n# Part 2: u"},
                              {" sp", "t"}}));
}

struct FakeWindows : RecordWindows {
  // No value means that no record-text window is open, which differs from an open window with
  // empty text.
  std::optional<std::string> text;
  int templates = 0;
  std::optional<std::string> record_text() override { return text; }
  bool dlg_template_Create(ui::winhandle) override { return ++templates, true; }
  bool dlg_add_Create(ui::winhandle) override { return true; }
};

TEST_F(CurrentRecord, ReadDescrTakesTheRecordWindowsText) {
  read_descr(ctx);  // no windows installed: nothing
  EXPECT_TRUE(values().empty());
  FakeWindows w;
  ctx.records.windows = &w;
  read_descr(ctx);  // no record-text window open
  EXPECT_TRUE(values().empty());
  w.text = "#a: 1\n";
  // The window is asked for its text on each call, so a text set after the earlier calls is picked
  // up now.
  read_descr(ctx);
  EXPECT_EQ(values(), (Fields{{"a", "1"}}));
}

}  // namespace
}  // namespace kq::test
