// kqtool kb check FILE: the consistency check of a knowledge base ("ok", or
// one line per fault and exit code 1; no "ok" where damage was found).
// kqtool kb keys FILE TREE: the statistics and keys of a tree (list_keys).
// kqtool kb terms FILE CHAIN: the terms of a chain with their references
// (list_terms).
#include <iostream>
#include <ostream>
#include <string>

#include "context/context.h"
#include "kb/kb.h"
#include "kqtool.h"
#include "store_tool.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "state/store_notes.h"
#include "platform/fs/fs.h"

namespace {

int run_kb(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() < 2) return kq::tool::kUsage;
  const std::string& what = args[0];
  const std::string& file = args[1];
  bool listing = (what == "keys" || what == "terms") && args.size() == 3;
  if (!listing && !(what == "check" && args.size() == 2)) return kq::tool::kUsage;
  if (!kq::fs::file_exists(file)) {
    std::cerr << "kb: no such file: " << file << "\n";
    return 1;
  }
  kq::termdb::Engine engine;
  kq::ui::HeadlessUi ui;
  kq::Context ctx;
  ctx.db = &engine;
  ctx.ui = &ui;
  kq::tool::load_error_messages(ctx);
  // Damage met anywhere is said, and makes the exit code 1.
  bool damaged = false;
  engine.set_damage_report([&](const std::string& f) {
    damaged = true;
    std::cerr << "kb: " << kq::state::damaged_note(f) << "\n";
  });
  engine.set_read_only_report(
      [](const std::string& f) { std::cerr << "kb: " << kq::state::read_only_note(f) << "\n"; });
  try {
    kq::kb::open_kb1(ctx, kq::db_selector::kb, file, kq::db_place::in_file);
    if (engine.made_new(kq::db_selector::kb))
      std::cerr << "kb: " << kq::state::made_new_note("knowledge base", file) << "\n";
    if (what == "check") {
      const auto faults = kq::kb::check_kb(ctx);
      engine.db_close(kq::db_selector::kb);  // what closing finds is said first
      return kq::tool::print_check(out, faults, damaged);
    } else if (what == "keys") {
      auto bt = kq::kb::tree_handle(ctx, args[2]);
      if (!bt) bt = engine.bt_open(kq::db_selector::kb, args[2]);
      kq::kb::list_keys(ctx, *bt);
      out << ui.message_text() << "\n";
    } else {
      kq::kb::list_terms(ctx, args[2]);
      out << ui.message_text() << "\n";
    }
    engine.db_close(kq::db_selector::kb);
    return damaged ? 1 : 0;
  } catch (const kq::RunError& e) {
    std::cerr << kq::tool::error_line(ctx, "kb", e) << "\n";
    return 1;
  }
}

KQTOOL_COMMAND(kb, "kb check FILE | kb keys FILE TREE | kb terms FILE CHAIN", run_kb);

}  // namespace
