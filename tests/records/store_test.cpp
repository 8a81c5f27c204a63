// Building and storing records, field dictionaries and their runs, the
// duplicate check.
#include <filesystem>
#include <functional>

#include "../support/chain_ends.h"
#include "fixture.h"
#include "platform/facts/binary_codec.h"

namespace kq::test {
namespace {

using namespace kq::records;

// Steps of the dictionary cases (run_steps), one text each:
//   "lines"        ident, has_dic, Check doubles and Non stop for "title"
//   "dic", "undic" has_dic("title") added, removed
//   "check", "nocheck"  Check doubles on, off
//   "fold", "unfold"    dic_case("title", "lower") added, removed
//   "format3"      db_format(3)
//   "reopen"       the database closed and opened again
//   "add T"        a record stored (T its title; none without T)
//   "new T"        one stored with the check expecting no double,
//   "double T"     one the check leaves out
//   "update T"     the first record replaced by one titled T
//   "delete"       the last record deleted
//   "import T|U"   records stored in one batch, as an import stores them
//   "gen"          Generate database dictionaries
//   "walks N"      the walks over the records since the case began
//   "marks N"      the dictionaries recorded whole in the file
// and what another program does to the file (an older build of this one,
// which knows no record of whole dictionaries), the database opened
// straight through the engine:
//   "older add T"  a record stored without its dictionary keys
//   "older drop"   the title dictionary deleted
//   "older part T" the title dictionary made anew, holding only T
class Store : public RecordsTest {
 protected:
  // Runs `steps` on a new database file with no settings.
  void run_steps(const std::vector<std::string>& steps) {
    use_files();
    if (db.is_open(db_selector::bib)) close_db(ctx);
    std::filesystem::remove(tmp.file("t.dba"));
    ctx.state.dbcfg.clear();
    ctx.records.dic_walks = 0;
    open_db(ctx);
    for (const std::string& step : steps) {
      SCOPED_TRACE(step);
      run_step(step);
    }
    EXPECT_TRUE(ui.boxes().empty());
    const auto f = faults();
    EXPECT_TRUE(f.empty()) << f.front();
  }

  void run_step(const std::string& step) {
    auto& cfg = ctx.state.dbcfg;
    const std::size_t sp = step.find(' ');
    const std::string verb = step.substr(0, sp), arg = sp == std::string::npos ? "" : step.substr(sp + 1);
    const Fields fields = sp == std::string::npos ? Fields{} : Fields{{"title", arg}};
    if (verb == "lines") {
      cfg.add(state::ident{"title"});
      if (!cfg.has<state::has_dic>()) cfg.add(state::has_dic{"title"});
      cfg.add(state::imp_chk_double_flag{});
      cfg.add(state::imp_nonstop_flag{});
    } else if (verb == "dic") {
      cfg.add(state::has_dic{"title"});
    } else if (verb == "undic") {
      cfg.remove_all<state::has_dic>();
    } else if (verb == "check") {
      cfg.add(state::imp_chk_double_flag{});
    } else if (verb == "nocheck") {
      cfg.remove_all<state::imp_chk_double_flag>();
    } else if (verb == "fold") {
      cfg.add(state::dic_case{"title", "lower"});
    } else if (verb == "unfold") {
      cfg.remove_all<state::dic_case>();
    } else if (verb == "format3") {
      cfg.add(state::db_format{3});
    } else if (verb == "reopen") {
      close_db(ctx);
      open_db(ctx);
    } else if (verb == "add") {
      add("b", fields);
    } else if (verb == "new" || verb == "double") {
      set_record("b", fields);
      EXPECT_EQ(add_rec(ctx).has_value(), verb == "new");
    } else if (verb == "update") {
      set_record("b", fields);
      update_rec(ctx, *db.chain_first(db_selector::bib, kGeneral));
    } else if (verb == "delete") {
      delete_rec(ctx, *db.chain_last(db_selector::bib, kGeneral));
    } else if (verb == "import") {
      ctx.records.defer_commit = true;
      for (std::size_t at = 0, bar; at <= arg.size(); at = bar + 1) {
        bar = std::min(arg.find('|', at), arg.size());
        add("b", {{"title", arg.substr(at, bar - at)}});
      }
      ctx.records.defer_commit = false;
      commit_records(ctx);
    } else if (verb == "gen") {
      gen_dics(ctx);
    } else if (verb == "walks") {
      EXPECT_EQ(ctx.records.dic_walks, std::stoul(arg));
    } else if (verb == "marks") {
      std::size_t n = 0;
      db.chain_terms(db_selector::bib, kWholeDics, [&](Ref, const std::string&) { return ++n, false; });
      EXPECT_EQ(n, std::stoul(arg));
    } else if (verb == "older") {
      older(arg);
    } else {
      FAIL() << "no such step";
    }
  }

  void older(const std::string& what) {
    close_db(ctx);
    db.db_open(db_selector::bib, tmp.file("t.dba"), db_place::in_file);
    const std::string title = what.substr(what.find(' ') + 1);
    if (what.starts_with("add ")) {
      const dbrecord rec = rec_r{"b", {{prop_pr{"title", propval_s{title}, "string"}}}, make_obj("")};
      db.chain_insertz(db_selector::bib, kGeneral, facts::to_binary(rec));
    } else {
      db.bt_delete(db_selector::bib, "title");
      if (what.starts_with("part ")) {
        const btree_sel bt = db.bt_create(db_selector::bib, "title", kDicKeyLen, kTreeOrder, true);
        db.key_insert(bt, title, kPlaceholder);
      }
    }
    db.db_close(db_selector::bib);
    open_db(ctx);
  }
};


TEST_F(Store, FullAndCompactRecords) {
  ctx.state.dbcfg.add(state::prop_type{"authors", "list"});
  set_record("Book", {{"Authors", "a; b; c"}, {"title", "x; y"}}, "t");
  EXPECT_EQ(text_of(get_rec(ctx)),
            "r(\"Book\",[[pr(\"Authors\",sl([\"c\",\"b\",\"a\"]),\"list\"),"
            "pr(\"title\",s(\"x; y\"),\"string\")]],$[74,00])");
  EXPECT_EQ(values(), (Fields{{"Authors", "a; b; c"}, {"title", "x; y"}}));
  EXPECT_EQ(ctx.records.holding.size(), 0u);
  set_record("", {});
  EXPECT_EQ(text_of(get_rec(ctx)), "r(\"\",[[]],$[00])");

  open_db(ctx);
  ctx.state.dbcfg.add(state::db_format{2});
  set_record("", {});
  auto empty = get_rec(ctx).as<rec_r2>().body.as<recbody_obrf>();
  EXPECT_TRUE(find_tml(ctx, empty.tml).empty());
  set_record("a", {{"x", "1"}, {"y", "2"}});
  Ref t1 = get_rec(ctx).as<rec_r2>().body.as<recbody_obrf>().tml;
  set_record("b", {{"x", "3"}, {"y", "4"}});
  EXPECT_EQ(get_rec(ctx).as<rec_r2>().body.as<recbody_obrf>().tml, t1);
  set_record("b", {{"y", "4"}, {"x", "3"}});
  EXPECT_NE(get_rec(ctx).as<rec_r2>().body.as<recbody_obrf>().tml, t1);
  int n = 0;
  db.chain_terms(db_selector::bib, kTemplates, [&](Ref, const std::string&) { return ++n, false; });
  EXPECT_EQ(n, 3);
}

TEST_F(Store, UpdateAndDelete) {
  open_db(ctx);
  const Ref a = add("book", {{"title", "A"}});
  const Ref b = add("book", {{"title", "B"}});
  set_record("book", {{"title", "A2"}});
  update_rec(ctx, a);
  read_value(ctx, a);
  EXPECT_EQ(values(), (Fields{{"title", "A2"}}));
  mark_rec(ctx, a);
  mark_rec(ctx, b);
  delete_rec(ctx, a);
  std::vector<Ref> left;  // the walk
  for_each_record(ctx, [&](Ref r, const dbrecord&) { return left.push_back(r), false; });
  EXPECT_EQ(left, std::vector<Ref>{b});
  // Its mark went with it; the other stays.
  EXPECT_EQ(keys("selection"), std::vector<std::string>{ref_text(b) + "=" + ref_text(*db.chain_first(db_selector::bib, kOrdnums))});
  EXPECT_EQ(keys("sorting").size(), 1u);
  EXPECT_TRUE(faults().empty()) << faults().front();
  EXPECT_THROW(delete_rec(ctx, a), RunError);
  EXPECT_THROW(update_rec(ctx, a), RunError);
  // A reference of another chain is no record.
  EXPECT_THROW(delete_rec(ctx, *db.chain_first(db_selector::bib, kOrdnums)), RunError);
}

// Steps through the decoded cache give the chain's own neighbours: over
// more records than one stretch of the cache, with the terms of other
// chains between them, after appends, a delete and a term that is no record.
TEST_F(Store, CachedStepsFollowTheChain) {
  open_db(ctx);
  for (int i = 0; i < 700; ++i) {
    const Ref r = add("book", {{"title", std::to_string(i)}});
    if (i % 3 == 0) mark_rec(ctx, r);  // an "ordnums" term after it
  }
  auto expect_walks = [&](const char* when) {
    SCOPED_TRACE(when);
    std::vector<Ref> chain, down, up;
    for (auto r = db.chain_first(db_selector::bib, kGeneral); r; r = db.chain_next(db_selector::bib, *r))
      chain.push_back(*r);
    for (auto r = db.chain_first(db_selector::bib, kGeneral); r; r = next_record(ctx, *r))
      down.push_back(*r);
    for (auto r = db.chain_last(db_selector::bib, kGeneral); r; r = prev_record(ctx, *r))
      up.insert(up.begin(), *r);
    EXPECT_EQ(down, chain);
    EXPECT_EQ(up, chain);
  };
  expect_walks("first walk");
  const Ref added = add("book", {{"title", "late"}});
  expect_walks("after an append");
  auto middle = db.chain_first(db_selector::bib, kGeneral);
  for (int i = 0; i < 300; ++i) middle = db.chain_next(db_selector::bib, *middle);
  delete_rec(ctx, *middle);
  expect_walks("after a delete");
  EXPECT_FALSE(record_live(ctx, *middle));
  EXPECT_TRUE(record_live(ctx, added));
  // A stored term that is no record: the steps reach it, reading it fails.
  const Ref junk = db.chain_insertz(db_selector::bib, kGeneral, "junk");
  db.db_flush(db_selector::bib);
  EXPECT_EQ(next_record(ctx, added), junk);
  EXPECT_THROW(record_at(ctx, junk), RunError);
  EXPECT_THROW(for_each_record(ctx, [](Ref, const dbrecord&) { return false; }), RunError);
  // Damage, found as it is read: the database takes no more writes.
  EXPECT_TRUE(db.damaged(db_selector::bib));
}

// The end of "general" that the tree log names, moved back into the
// chain (a flipped bit): storing, deleting or stepping at the end meets it
// as damage, and no record is cut out of the chain.
TEST_F(Store, AMovedEndOfTheRecordsIsDamageAndCutsNoRecordOut) {
  use_files();
  open_db(ctx);
  std::vector<Ref> stored;
  for (int i = 0; i < 300; ++i) stored.push_back(add("book", {{"title", std::to_string(i)}}));
  close_db(ctx);
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"add", [&] { add("book", {{"title", "late"}}); }},
      {"delete the last", [&] { delete_rec(ctx, stored.back()); }},
      {"step on from the last", [&] { next_record(ctx, stored.back()); }},
      {"step back from the end", [&] { prev_record(ctx, *db.chain_last(db_selector::bib, kGeneral)); }},
  };
  const std::string f = tmp.file("t.dba"), sound = tmp.file("sound.dba");
  std::filesystem::copy_file(f, sound);
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    std::filesystem::copy_file(sound, f, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(f + ".damaged");
    ASSERT_TRUE(set_logged_end(f, std::string(kGeneral), stored[171].id));
    open_db(ctx);
    EXPECT_THROW(step(), RunError);
    EXPECT_TRUE(db.damaged(db_selector::bib));
    std::size_t n = 0;
    db.chain_terms(db_selector::bib, kGeneral, [&](Ref, const std::string&) { return ++n >= stored.size(); });
    EXPECT_EQ(n, stored.size());
    EXPECT_FALSE(faults().empty());
    close_db(ctx);
  }
}

TEST_F(Store, DictionariesKeepCaseAsSetAndOnlyLowerCaseSettingsCount) {
  open_db(ctx);
  ctx.state.dbcfg.add(state::has_dic{"author"});
  ctx.state.dbcfg.add(state::has_dic{"Title"});
  ctx.state.dbcfg.add(state::has_dic{"keys"});
  ctx.state.dbcfg.add(state::prop_type{"keys", "list"});
  add("Book", {{"Author", "Smith"}, {"title", "T"}, {"keys", "a; b"}});
  add("Book", {{"author", "Smith"}, {"author", "SMITH"}});
  EXPECT_EQ(keys("type"), std::vector<std::string>{"Book=~1"});
  EXPECT_EQ(keys("author"), (std::vector<std::string>{"SMITH=~1", "Smith=~1"}));
  EXPECT_EQ(keys("keys"), (std::vector<std::string>{"a=~1", "b=~1"}));
  EXPECT_FALSE(get_tree(ctx, "title"));
  EXPECT_FALSE(get_tree(ctx, "Title"));

  ctx.state.dbcfg.add(state::dic_case{"author", "upper"});
  add("Book", {{"author", "jones"}});
  add("Book", {{"author", std::string(250, 'x')}});
  EXPECT_EQ(keys("author"), (std::vector<std::string>{"JONES=~1", "SMITH=~1", "Smith=~1",
                                                      std::string(200, 'X') + "=~1"}));
}

TEST_F(Store, Format3KeepsRecordRunsAndDeleteTakesRecordsOut) {
  open_db(ctx);
  ctx.state.dbcfg.add(state::has_dic{"author"});
  const Ref pre = add("b", {{"author", "Smith"}});  // a plain entry before format 3
  ctx.state.dbcfg.add(state::db_format{3});
  const Ref r1 = add("b", {{"author", "Smith"}});
  const Ref r2 = add("b", {{"author", "Smith"}});
  const Ref other = add("b", {{"author", "Jones"}});
  const Ref r3 = add("b", {{"author", "Smith"}});
  auto run_of = [&](const std::string& value) {
    std::vector<Ref> recs;
    auto bt = *get_tree(ctx, "author");
    db.key_search(bt, value);
    for (;;) {
      auto e = db.key_current(bt);
      if (!e || e->key != value) break;
      run_records(ctx, e->ref, [&](Ref r) { return recs.push_back(r), false; });
      if (!db.key_next(bt)) break;
    }
    return recs;
  };
  EXPECT_EQ(run_of("Smith"), (std::vector<Ref>{r1, r2, r3}));
  EXPECT_EQ(run_of("Jones"), std::vector<Ref>{other});
  EXPECT_TRUE(faults().empty());

  delete_rec(ctx, r1);  // the head's record: the next one moves up
  EXPECT_EQ(run_of("Smith"), (std::vector<Ref>{r2, r3}));
  delete_rec(ctx, r3);
  EXPECT_EQ(run_of("Smith"), std::vector<Ref>{r2});
  delete_rec(ctx, other);  // its run goes; its key keeps the placeholder
  EXPECT_EQ(keys("author").front(), "Jones=~1");
  EXPECT_TRUE(faults().empty()) << faults().front();
  (void)pre;
}

TEST_F(Store, RegenerationRebuildsTheDictionaries) {
  open_db(ctx);
  ctx.state.dbcfg.add(state::has_dic{"author"});
  ctx.state.dbcfg.add(state::db_format{3});
  const Ref a = add("b", {{"author", "Smith"}});
  add("c", {{"author", "Jones"}});
  mark_rec(ctx, a);
  set_record("b", {{"author", "Brown"}});
  update_rec(ctx, a);  // Smith stays in the dictionary until regeneration
  EXPECT_EQ(keys("author").size(), 3u);
  ctx.state.dbcfg.remove_all<state::db_format>();
  const auto sorting = keys("sorting");
  gen_dics(ctx);
  EXPECT_EQ(keys("author"), (std::vector<std::string>{"Brown=~1", "Jones=~1"}));
  EXPECT_EQ(keys("type"), (std::vector<std::string>{"b=~1", "c=~1"}));
  EXPECT_EQ(keys("sorting"), sorting);
  EXPECT_FALSE(db.chain_first(db_selector::bib, kRefnums));
  EXPECT_TRUE(faults().empty());

  // Compact records add nothing.
  ctx.state.dbcfg.add(state::db_format{2});
  close_db(ctx);
  new_db(ctx);
  add("b", {{"author", "Smith"}});
  gen_dics(ctx);
  EXPECT_TRUE(keys("type").empty());
  EXPECT_FALSE(get_tree(ctx, "author"));
}

TEST_F(Store, ShiftKeys) {
  open_db(ctx);
  for (const char* k : {"a", "b", "c"}) add_str_todic(ctx, "t", k, 0, Ref{});
  auto bt = *get_tree(ctx, "t");
  db.key_first(bt);
  EXPECT_TRUE(shift_keys1(ctx, db_selector::bib, bt, 3.0, 5.0));
  EXPECT_EQ(db.key_current(bt)->key, "c");
  EXPECT_TRUE(shift_keys1(ctx, db_selector::bib, bt, 2.0, 0.5));  // 1.5 moves 2 back
  EXPECT_EQ(db.key_current(bt)->key, "a");
  EXPECT_TRUE(shift_keys1(ctx, db_selector::bib, bt, 1.0, 1.0));
  EXPECT_FALSE(shift_keys1(ctx, db_selector::bib, bt, 0.0, 5.0));
}

// ---- the duplicate check -----------------------------------------------------

class Doubles : public RecordsTest {
 protected:
  void SetUp() override {
    use_files();
    open_db(ctx);
    ctx.state.dbcfg.add(state::has_dic{"title"});
    add("b", {{"title", "Known"}});
    open_log(ctx, tmp.file("kq.log"));
    ctx.state.dbcfg.add(state::imp_chk_double_flag{});
    ctx.state.dbcfg.add(state::imp_out_log_flag{});
    ctx.state.dbcfg.add(state::ident{"Title"});  // any case finds the "title" tree
  }
  std::string log() {
    close_log(ctx);
    return fs::read_text(tmp.file("kq.log"));
  }
  bool store(const std::string& title) {
    set_record("b", {{"title", title}});
    return add_rec(ctx).has_value();
  }
};

TEST_F(Doubles, AnswersSkipAddAndBreak) {
  ui.answer_ask(0);
  EXPECT_FALSE(store("Known"));
  ui.answer_ask(1);
  EXPECT_TRUE(store("Known"));
  EXPECT_TRUE(store("New"));  // not in the dictionary: no question
  // No answer: the box is closed, which is Break.
  EXPECT_THROW(store("Known"), Abandon);
  ASSERT_EQ(ui.boxes().size(), 3u);
  EXPECT_EQ(ui.boxes()[0].title, "Doubles");
  EXPECT_EQ(ui.boxes()[0].text, "This Title already exists: Known");
  EXPECT_EQ(ui.boxes()[0].items, (std::vector<std::string>{"Skip", "Add", "Break"}));
  EXPECT_EQ(log(),
            "This Title already exists: Known\nSkip.\n"
            "This Title already exists: Known\nAdd.\n"
            "This Title already exists: Known\nBreak.\n");
  int n = 0;
  for_each_record(ctx, [&](Ref, const dbrecord&) { return ++n, false; });
  EXPECT_EQ(n, 3);  // Known, Known again, New
}

TEST_F(Doubles, NonStopSkipsWithoutAskingAndTheKeyFoldsAsTheDictionary) {
  ctx.state.dbcfg.add(state::imp_nonstop_flag{});
  EXPECT_TRUE(store("KNOWN"));  // another key in a dictionary without dic_case
  ctx.state.dbcfg.add(state::dic_case{"title", "lower"});
  add("b", {{"title", "Shout"}});
  EXPECT_FALSE(store("SHOUT"));
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(log(), "This Title already exists: SHOUT\nSkip.\n");
}

TEST_F(Doubles, SwitchesOff) {
  ctx.state.dbcfg.remove_all<state::imp_out_log_flag>();
  ui.answer_ask(0);
  EXPECT_FALSE(store("Known"));
  EXPECT_EQ(ui.boxes().size(), 1u);
  ctx.state.dbcfg.remove_all<state::imp_chk_double_flag>();
  EXPECT_TRUE(store("Known"));
  EXPECT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(log(), "");
  // A long value counts by its first 200 characters.
  ctx.state.dbcfg.add(state::imp_chk_double_flag{});
  ctx.state.dbcfg.add(state::imp_nonstop_flag{});
  add("b", {{"title", std::string(200, 'q')}});
  EXPECT_FALSE(store(std::string(250, 'q')));
}

// A double of any stored record is found, also of one stored before the
// field's dictionary was asked for, or while its has_dic line was away.
TEST_F(Store, DoublesOfRecordsStoredBeforeTheDictionaryAreFound) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"stored before the lines", {"add Tea and sets", "lines", "double Tea and sets", "new Coffee"}},
      {"a new record first makes the tree",
       {"add Tea and sets", "add Coffee", "lines", "new Milk", "double Coffee", "double Tea and sets", "double Milk"}},
      {"the lines in a later opening", {"add Tea and sets", "reopen", "lines", "double Tea and sets"}},
      {"stored while has_dic was away",
       {"dic", "add Old", "undic", "add Tea and sets", "reopen", "lines", "double Tea and sets", "double Old"}},
      {"has_dic away within one opening",
       {"lines", "new Old", "undic", "add Tea and sets", "dic", "double Tea and sets", "double Old"}},
      {"runs of format 3", {"format3", "add Tea and sets", "add Tea and sets", "lines", "double Tea and sets"}},
      {"a folded dictionary", {"add Tea and Sets", "fold", "lines", "double TEA AND SETS", "new Tea and cakes"}},
      {"records without the field", {"add", "lines", "new", "new Coffee", "double Coffee"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_steps(c.steps);
  }
}

// A dictionary is made whole from the records once and recorded so in the
// file: later openings trust the record and walk no records, and every add,
// update, delete and import keeps it. A database without the record (an
// older one) is made whole at its first check and recorded then.
TEST_F(Store, ADictionaryRecordedWholeIsNotMadeWholeAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"records stored before the dictionary",
       {"add Tea", "add Coffee", "reopen", "lines", "marks 0", "double Tea", "walks 1", "reopen", "marks 1",
        "double Coffee", "new Milk", "reopen", "double Milk", "walks 1"}},
      {"a dictionary kept from the start",
       {"dic", "add Tea", "add Coffee", "reopen", "marks 1", "lines", "double Tea", "double Coffee", "new Milk",
        "reopen", "double Milk", "walks 0"}},
      {"a dictionary made after records without the field is walked once",
       {"add", "dic", "add Tea", "reopen", "marks 0", "lines", "double Tea", "walks 1"}},
      {"a dictionary made by replacing the first of two records is walked once",
       {"add Tea", "add Coffee", "dic", "update Milk", "reopen", "marks 0", "lines", "double Coffee", "walks 1"}},
      {"a new database", {"lines", "new Tea", "walks 1", "reopen", "double Tea", "new Coffee", "walks 1"}},
      {"kept by updates, deletes, adds and imports, each first in an opening",
       {"lines", "new Tea", "new Milk", "walks 1", "nocheck", "reopen", "update Sugar", "reopen", "delete", "reopen",
        "add Coffee", "reopen", "import Cake|Bread", "reopen", "check", "double Sugar", "double Coffee",
        "double Cake", "double Bread", "new Bun", "walks 1", "marks 1"}},
      {"a double left out before the close", {"add Tea", "lines", "double Tea", "reopen", "double Tea", "walks 1"}},
      {"runs of format 3",
       {"format3", "add Tea", "lines", "double Tea", "new Milk", "reopen", "double Milk", "walks 1"}},
      {"Generate database dictionaries makes them whole",
       {"add Tea", "dic", "gen", "marks 1", "reopen", "lines", "double Tea", "walks 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_steps(c.steps);
  }
}

// The record is trusted only while it vouches for the file as it is: a
// record stored without its key, by this program while has_dic was away or
// by another program, a dictionary deleted, made anew or folded otherwise
// since, each makes the dictionary whole again, and the double is found.
TEST_F(Store, AStaleRecordOfAWholeDictionaryIsNotTrusted) {
  const std::vector<std::string> made = {"add Tea", "add Coffee", "lines", "double Tea", "walks 1", "reopen",
                                         "marks 1"};
  struct Case {
    const char* name;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"stored while has_dic was away", {"undic", "add Milk", "reopen", "dic", "double Milk", "walks 2"}},
      {"has_dic away within one opening", {"undic", "add Milk", "dic", "double Milk", "walks 2"}},
      {"replaced while has_dic was away", {"undic", "update Milk", "reopen", "dic", "double Milk", "walks 2"}},
      {"stored by an older build", {"older add Milk", "double Milk", "walks 2", "reopen", "walks 2"}},
      {"the dictionary deleted", {"older drop", "double Tea", "double Coffee", "walks 2"}},
      {"the dictionary made anew in part", {"older part Coffee", "double Tea", "walks 2"}},
      {"regenerated without has_dic", {"undic", "gen", "marks 0", "reopen", "dic", "double Tea", "walks 2"}},
      {"folded otherwise", {"fold", "reopen", "double TEA", "walks 2", "unfold", "double Coffee", "walks 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> steps = made;
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    run_steps(steps);
  }
}

// A mark that does not decode is damage, as a record that does not.
TEST_F(Store, AMarkOfAWholeDictionaryThatDoesNotDecodeIsDamage) {
  run_steps({"add Tea", "lines", "double Tea", "reopen", "marks 1"});
  const Ref mark = *db.chain_first(db_selector::bib, kWholeDics);
  close_db(ctx);
  db.db_open(db_selector::bib, tmp.file("t.dba"), db_place::in_file);
  db.term_replace(db_selector::bib, mark, "junk");
  db.db_close(db_selector::bib);
  open_db(ctx);
  EXPECT_EQ(faults(), std::vector<std::string>{"wholedics entry " + ref_text(mark) + " does not decode"});
  set_record("b", {{"title", "Milk"}});
  EXPECT_THROW(add_rec(ctx), RunError);
  EXPECT_TRUE(db.damaged(db_selector::bib));
}

// What Check doubles lacks in the settings file to find a duplicate.
TEST_F(Doubles, GapNamesTheLinesTheCheckNeeds) {
  const std::string none =
      "Check doubles needs the field it compares: add the lines ident(\"title\") and "
      "has_dic(\"title\") to \"t.cfg\" (any field in place of title).";
  struct Case {
    std::vector<std::string> ident, has_dic;
    bool on;
    std::optional<std::string> want;
  };
  for (const Case& c : std::vector<Case>{
           {{}, {}, true, none},
           {{}, {"title"}, true, none},
           {{"Title"}, {"title"}, true, std::nullopt},
           {{"title"}, {"author"}, true,
            "Check doubles looks the field \"title\" up in its dictionary: add the line has_dic(\"title\") to \"t.cfg\"."},
           {{"Title"}, {"Title"}, true,  // a has_dic in capitals makes no dictionary
            "Check doubles looks the field \"Title\" up in its dictionary: add the line has_dic(\"title\") to \"t.cfg\"."},
           {{}, {}, false, std::nullopt},
       }) {
    auto& cfg = ctx.state.dbcfg;
    cfg.clear();
    for (const auto& f : c.ident) cfg.add(state::ident{f});
    for (const auto& f : c.has_dic) cfg.add(state::has_dic{f});
    if (c.on) cfg.add(state::imp_chk_double_flag{});
    EXPECT_EQ(chk_double_gap(ctx.state), c.want) << c.ident.size() << " " << c.has_dic.size() << " " << c.on;
  }
}

}  // namespace
}  // namespace kq::test
