/*
 * Checks the registrations of tree selectors and the remembered record type. Selectors are bt_sel
 * facts in main_facts, found by database and name together, so storing, lookup, removal and
 * enumeration must agree on both keys. For the record type, put_prevtype copies the current type
 * into a fact of its own, and get_prevtype later maps that copy through the settings in dbcfg.
 */
#include "state/registry.h"

#include <gtest/gtest.h>

#include "platform/facts/text_codec.h"
#include "state/state.h"

namespace {

using namespace kq::state;
using kq::db_selector;

TEST(Registry, OneRegistrationPerDatabaseAndName) {
  main_facts m;
  put_bt_sel(m, db_selector::bib, "selection", 1);
  put_bt_sel(m, db_selector::bib, "type", 2);
  // The same database and name again replace selector 1 by 3, so four calls leave three facts. The
  // same name under bib1 is a separate registration.
  put_bt_sel(m, db_selector::bib, "selection", 3);
  put_bt_sel(m, db_selector::bib1, "selection", 4);
  EXPECT_EQ(m.count<bt_sel>(), 3u);
  EXPECT_EQ(get_bt_sel(m, db_selector::bib, "selection"), 3u);
  EXPECT_EQ(get_bt_sel(m, db_selector::bib1, "selection"), 4u);
  EXPECT_EQ(get_bt_sel(m, db_selector::tdba, "selection"), std::nullopt);
  // A re-registration goes to the end.
  EXPECT_EQ(m.all<bt_sel>().back().tree, "selection");
  EXPECT_EQ(m.all<bt_sel>().back().db, db_selector::bib1);
}

TEST(Registry, NamesAreCaseSensitiveAndTdbaIsTheDefault) {
  main_facts m;
  // The form without a database registers under tdba, as the lookup and the written term below
  // show.
  put_bt_sel(m, "ndic", 7);
  put_bt_sel(m, "NDIC", 8);
  EXPECT_EQ(get_bt_sel(m, "ndic"), 7u);
  EXPECT_EQ(get_bt_sel(m, db_selector::tdba, "NDIC"), 8u);
  EXPECT_EQ(get_bt_sel(m, "Ndic"), std::nullopt);
  EXPECT_EQ(kq::facts::to_text(m.all<bt_sel>().front()), "bt_sel(tdba,\"ndic\",7)");
}

TEST(Registry, EnumeratesOneDatabaseInOrderAndAllowsRemoval) {
  main_facts m;
  put_bt_sel(m, db_selector::bib, "type", 1);
  put_bt_sel(m, "ndic", 2);
  put_bt_sel(m, db_selector::bib, "objects", 3);
  put_bt_sel(m, db_selector::bib, "author", 4);
  std::vector<std::string> seen;
  // Returning false asks for the next registration. Each visited fact is removed during the walk,
  // which must still reach the following ones without skipping any; ndic is passed over because it
  // belongs to tdba.
  EXPECT_FALSE(get_bt_sels(m, db_selector::bib, [&](const std::string& tree, kq::btree_sel) {
    seen.push_back(tree);
    EXPECT_TRUE(remove_bt_sel(m, db_selector::bib, tree));
    return false;
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"type", "objects", "author"}));
  EXPECT_EQ(m.count<bt_sel>(), 1u);
  EXPECT_EQ(get_bt_sel(m, "ndic"), 2u);
  EXPECT_FALSE(remove_bt_sel(m, db_selector::bib, "type"));
  // The walk stops at the first accepted solution.
  put_bt_sel(m, db_selector::bib, "a", 5);
  put_bt_sel(m, db_selector::bib, "b", 6);
  int calls = 0;
  EXPECT_TRUE(get_bt_sels(m, db_selector::bib, [&](const std::string&, kq::btree_sel) {
    return ++calls == 1;
  }));
  EXPECT_EQ(calls, 1);
}

TEST(Registry, EnumerationNamesAreTheTermNames) {
  // The enumerator has a trailing underscore because stdin is a macro in the C library; the term
  // text goes without it.
  EXPECT_EQ(kq::facts::to_text(file::stdin_), "stdin");
  EXPECT_EQ(kq::facts::to_text(file::a_mem), "a_mem");
  EXPECT_EQ(kq::facts::to_text(file::tmpfil), "tmpfil");
}

TEST(PrevType, RemembersTheCurrentTypeAndMapsItToAnObjectType) {
  State s;
  EXPECT_EQ(get_prevtype(s), "");  // before any put_prevtype
  put_prevtype(s);                  // no current type: the empty text
  EXPECT_EQ(s.currec.count<prevtype>(), 1u);
  EXPECT_EQ(s.currec.first<prevtype>()->inftype, "");
  EXPECT_EQ(get_prevtype(s), "");

  s.currec.add(type{"article"});
  s.currec.add(type{"book"});
  // The first of the two types is remembered, and a second call replaces the fact instead of
  // adding one.
  put_prevtype(s);
  put_prevtype(s);
  EXPECT_EQ(s.currec.count<prevtype>(), 1u);
  EXPECT_EQ(get_prevtype(s), "article");  // no setting names it: itself
  s.dbcfg.add(inftype_objtype{"book", "text"});
  s.dbcfg.add(inftype_objtype{"article", "picture"});
  s.dbcfg.add(inftype_objtype{"article", "graphics"});
  EXPECT_EQ(get_prevtype(s), "picture");  // the first setting counts

  // A setting may name the empty type.
  State e;
  // The empty type is looked up like any other, so it gives text here.
  e.dbcfg.add(inftype_objtype{"", "text"});
  put_prevtype(e);
  EXPECT_EQ(get_prevtype(e), "text");
}

}  // namespace
