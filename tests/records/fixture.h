#pragma once
// A Context for the record database: a term database engine, the headless
// UI, the record databases in memory (or in a temporary folder), settings
// and current-record helpers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "context/context.h"
#include "platform/facts/text_codec.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "records/records.h"
#include "state/state.h"
#include "../support/temp_dir.h"

namespace kq::test {

using Fields = std::vector<std::pair<std::string, std::string>>;

class RecordsTest : public ::testing::Test {
 protected:
  RecordsTest() {
    ctx.ui = &ui;
    ctx.db = &db;
    ctx.records.place = db_place::in_memory;
    ctx.state.main.add(state::db_name{"t.dba"});
  }
  ~RecordsTest() override {
    if (db.is_open(db_selector::bib)) records::close_db(ctx);
  }

  // Uses files in a temporary folder instead of memory.
  void use_files() {
    ctx.records.place = db_place::in_file;
    ctx.state.main.remove_all<state::db_name>();
    ctx.state.main.add(state::exe_dir{tmp.dir()});
    ctx.state.main.add(state::db_name{tmp.file("t.dba")});
  }

  void set_record(const std::string& type, const Fields& fields, const std::string& text = "") {
    auto& cur = ctx.state.currec;
    cur.clear();
    cur.add(state::type{type});
    for (const auto& [f, v] : fields) cur.add(state::value{f, v});
    cur.add(state::obj{records::make_obj(text)});
  }
  Fields values() const {
    Fields out;
    for (const auto& v : ctx.state.currec.all<state::value>()) out.emplace_back(v.field, v.text);
    return out;
  }
  Ref add(const std::string& type, const Fields& fields, const std::string& text = "") {
    set_record(type, fields, text);
    auto r = records::add_rec(ctx);
    EXPECT_TRUE(r.has_value());
    return r.value_or(Ref{});
  }
  // The keys of tree `name` as "key=~REF" texts, ascending.
  std::vector<std::string> keys(const std::string& name) {
    std::vector<std::string> out;
    auto bt = records::get_tree(ctx, name);
    if (!bt) return out;
    records::bt_keys(ctx, db_selector::bib, *bt, [&](const std::string& k, Ref r) {
      out.push_back(k + "=" + records::ref_text(r));
      return false;
    });
    return out;
  }
  std::vector<std::string> faults() { return records::check_db(ctx); }

  TempDir tmp;
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
};

template <class T>
std::string text_of(const T& v) {
  return facts::to_text(v);
}

}  // namespace kq::test
