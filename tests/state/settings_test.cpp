#include "state/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/facts/fact_table.h"
#include "platform/termdb/engine.h"
#include "state/record_services.h"
#include "state/state.h"
#include "../support/temp_dir.h"

namespace {

using namespace kq::state;
using kq::test::TempDir;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A few settings of every argument shape, added out of declaration order.
void fill_settings(dbcfg_facts& c) {
  c.add(listsep{"//"});
  c.add(imp_nonstop_flag{});
  c.add(repfield{"title"});
  c.add(repfield{"author \"x\"\\"});
  c.add(multifield{1, "authors"});
  c.add(conv_date_par{1, 2, 3, 4, 5, 6, 7, "dd.mm.yy"});
  c.add(header_cut{"Abstract", -2147483647 - 1});
  c.add(kq::state::link{"a", "b", "c\n", "\xC0\xFF\t"});
  c.add(mf_action{3, "x", "", "z"});
}

TEST(SettingsFile, FileNamesFollowTheDatabase) {
  State s;
  EXPECT_EQ(cfg_file_name(s), "kq.dba.cfg");
  s.main.add(exe_dir{"/prog/"});
  EXPECT_EQ(cfg_file_name(s), "/prog/kq.dba.cfg");  // default database: extension kept
  EXPECT_EQ(tml_file_name(s), "/prog/kq.dba.tml");
  s.main.add(db_name{"/data/v1.2/books.dba"});
  EXPECT_EQ(cfg_file_name(s), "/data/v1.2/books.cfg");
  s.main.remove_all<db_name>();
  s.main.add(db_name{"/data/v1.2/books"});  // no extension: the dot of the folder stays
  EXPECT_EQ(tml_file_name(s), "/data/v1.2/books.tml");
}

TEST(SettingsFile, SavedInDeclarationOrderAndReadBackEqual) {
  TempDir tmp;
  State s;
  s.main.add(exe_dir{tmp.dir()});
  fill_settings(s.dbcfg);
  save_cfg(s);
  const std::string text = slurp(tmp.file("kq.dba.cfg"));
  EXPECT_EQ(text,
            "repfield(\"title\")\r\n"
            "repfield(\"author \\\"x\\\"\\\\\")\r\n"
            "multifield(1,\"authors\")\r\n"
            "conv_date_par(1,2,3,4,5,6,7,\"dd.mm.yy\")\r\n"
            "imp_nonstop_flag\r\n"
            "header_cut(\"Abstract\",-2147483648)\r\n"
            "listsep(\"//\")\r\n"
            "mf_action(3,\"x\",\"\",\"z\")\r\n"
            "link(\"a\",\"b\",\"c\\n\",\"\xC0\xFF\t\")\r\n");

  State back;
  back.main.add(exe_dir{tmp.dir()});
  back.dbcfg.add(repfield{"stale"});
  load_cfg(back);
  dbcfg_facts expect;
  fill_settings(expect);
  std::string a, b;
  expect.for_each([&](const auto& f) { kq::facts::write_term(a, f), a += '\n'; });
  back.dbcfg.for_each([&](const auto& f) { kq::facts::write_term(b, f), b += '\n'; });
  EXPECT_EQ(a, b);
  EXPECT_EQ(back.dbcfg.first<kq::state::link>()->a3, "c\n");
}

TEST(SettingsFile, MissingOrEmptyFileLeavesNoSettings) {
  TempDir tmp;
  State s;
  s.main.add(exe_dir{tmp.dir()});
  fill_settings(s.dbcfg);
  load_cfg(s);  // no file
  EXPECT_EQ(s.dbcfg.size(), 0u);
  save_cfg(s);  // no settings: an empty file
  EXPECT_EQ(slurp(tmp.file("kq.dba.cfg")), "");
  fill_settings(s.dbcfg);
  load_cfg(s);
  EXPECT_EQ(s.dbcfg.size(), 0u);
}

// A settings file that is there but is no file to read is its error,
// naming it, at load_cfg and at every refresh_cfg: never the defaults in
// its place. A link to nothing is no file, as a missing one.
TEST(SettingsFile, OneThatIsNoFileToReadIsItsError) {
  struct Case {
    const char* name;
    void (*make)(const std::string& cfg);
    int code;  // 0: no settings, no error
  };
  const Case cases[] = {
      {"a folder", [](const std::string& f) { std::filesystem::create_directories(f + "/x"); }, 7021},
      {"a link that loops", [](const std::string& f) { std::filesystem::create_symlink(f, f); }, 7040},
      {"a link to nothing", [](const std::string& f) { std::filesystem::create_symlink(f + ".gone", f); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    State s;
    s.main.add(db_name{tmp.file("t.dba")});
    spill(tmp.file("t.cfg"), "repfield(\"title\")\r\n");
    load_cfg(s);
    std::filesystem::remove(tmp.file("t.cfg"));
    c.make(tmp.file("t.cfg"));
    for (void (*read)(State&) : {refresh_cfg, load_cfg, refresh_cfg}) {
      if (c.code == 0) {
        EXPECT_NO_THROW(read(s));
        EXPECT_EQ(s.dbcfg.size(), 0u);
        continue;
      }
      try {
        read(s);
        ADD_FAILURE() << "no error";
      } catch (const kq::RunError& e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.detail(), tmp.file("t.cfg"));
      }
    }
  }
}

TEST(SettingsFile, BadLineStopsTheLoadWithItsError) {
  TempDir tmp;
  State s;
  s.main.add(exe_dir{tmp.dir()});
  spill(tmp.file("kq.dba.cfg"),
        "repfield(\"a\") trailing text is ignored\r\n"
        "multifield( 2 , \"b\" )\r\n"
        "imp_nonstop_flag \r\n"
        "repfield(\"never\")\r\n");
  try {
    load_cfg(s);
    ADD_FAILURE() << "no error";
  } catch (const kq::RunError& e) {
    EXPECT_EQ(e.code(), 1407);
  }
  EXPECT_EQ(s.dbcfg.count<repfield>(), 1u);
  EXPECT_EQ(s.dbcfg.first<multifield>()->field, "b");
  EXPECT_FALSE(s.dbcfg.has<imp_nonstop_flag>());
}

// refresh_cfg reads the file again only when it changed on disk since it
// was read or written, and only the file that was read.
TEST(SettingsFile, ReadAgainOnlyWhenTheFileChanged) {
  TempDir tmp;
  State s;
  s.main.add(db_name{tmp.file("a.dba")});
  spill(tmp.file("a.cfg"), "repfield(\"title\")\r\n");
  s.dbcfg.add(listsep{"//"});
  refresh_cfg(s);  // nothing read yet: the settings in hand stay
  EXPECT_EQ(s.dbcfg.size(), 1u);
  load_cfg(s);
  s.dbcfg.add(listsep{"//"});  // in force, not written
  refresh_cfg(s);
  EXPECT_EQ(s.dbcfg.size(), 2u);
  spill(tmp.file("a.cfg"), "repfield(\"title\")\r\nrepfield(\"year\")\r\n");
  refresh_cfg(s);
  EXPECT_EQ(s.dbcfg.count<repfield>(), 2u);
  EXPECT_FALSE(s.dbcfg.has<listsep>());
  save_cfg(s);  // what was written is what was read
  s.dbcfg.add(listsep{"//"});
  refresh_cfg(s);
  EXPECT_TRUE(s.dbcfg.has<listsep>());
  // A line that does not read is its error at every use until mended.
  spill(tmp.file("a.cfg"), "repfield(\"title\")\r\nrepfield(\r\n");
  EXPECT_THROW(refresh_cfg(s), kq::RunError);
  EXPECT_THROW(refresh_cfg(s), kq::RunError);
  spill(tmp.file("a.cfg"), "repfield(\"title\")\r\n");
  refresh_cfg(s);
  EXPECT_EQ(s.dbcfg.count<repfield>(), 1u);
  // A file taken away leaves no settings.
  std::filesystem::remove(tmp.file("a.cfg"));
  refresh_cfg(s);
  EXPECT_EQ(s.dbcfg.size(), 0u);
  // Another database's name: its settings are read by load_cfg only.
  spill(tmp.file("a.cfg"), "repfield(\"title\")\r\n");
  s.main.remove_all<db_name>();
  s.main.add(db_name{tmp.file("b.dba")});
  spill(tmp.file("b.cfg"), "repfield(\"b\")\r\n");
  refresh_cfg(s);
  EXPECT_EQ(s.dbcfg.size(), 0u);
}

tmpl sample(std::string type, std::string author, std::vector<std::string> keys) {
  return tmpl{std::move(type),
              {{prop_pr{"author", propval_s{std::move(author)}, "string"},
                prop_pr{"keywords", propval_sl{std::move(keys)}, "list"}}}};
}

TEST(Templates, MissingFileKeepsTheTemplatesOfThePreviousDatabase) {
  TempDir tmp;
  State s;
  s.main.add(exe_dir{tmp.dir()});
  s.tml.add(r_template{sample("book", "", {})});
  recall_templates(s);
  EXPECT_EQ(s.tml.count<r_template>(), 1u);
}

TEST(EditFont, CreatedWithTheDefaultWhenMissingThenStored) {
  TempDir tmp;
  kq::termdb::Engine db;
  State s;
  s.main.add(exe_dir{tmp.dir()});
  ASSERT_FALSE(std::filesystem::exists(tmp.file("kqbin.cfg")));
  auto font = recall_edit_font(db, s);
  EXPECT_TRUE(std::filesystem::exists(tmp.file("kqbin.cfg")));
  EXPECT_EQ(read_edit_font(font), (edit_font{"Times", 0, 10}));
  EXPECT_FALSE(db.is_open(kq::db_selector::bincfg));

  const auto courier = make_edit_font({"Courier", 1 | 2, 12});
  remember_edit_font(db, s, courier);
  EXPECT_EQ(recall_edit_font(db, s), courier);
  remember_edit_font(db, s, make_edit_font({"Arial", 0, 9}));
  EXPECT_EQ(read_edit_font(recall_edit_font(db, s)), (edit_font{"Arial", 0, 9}));

  // Exactly one font stays in the chain.
  db.db_open(kq::db_selector::bincfg, tmp.file("kqbin.cfg"), kq::db_place::in_file);
  int n = 0;
  db.chain_terms(kq::db_selector::bincfg, "editfont", [&](kq::Ref, const std::string&) {
    ++n;
    return false;
  });
  db.db_close(kq::db_selector::bincfg);
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(read_edit_font(kq::facts::Binary{"junk"}));
}

TEST(EditFont, RememberCreatesTheFileWhenMissing) {
  TempDir tmp;
  kq::termdb::Engine db;
  State s;
  s.main.add(exe_dir{tmp.dir()});
  const auto f = make_edit_font({"Courier", 0, 11});
  remember_edit_font(db, s, f);
  EXPECT_EQ(recall_edit_font(db, s), f);
}

}  // namespace
