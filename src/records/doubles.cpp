#include "records/doubles.h"

#include "context/context.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "platform/ui/ui.h"
#include "records/current.h"
#include "records/dics.h"
#include "records/file.h"
#include "records/records_state.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::records {

bool chk_double(Context& ctx) {
  const auto& cfg = ctx.state.dbcfg;
  if (!cfg.has<state::imp_chk_double_flag>()) return true;
  auto id = cfg.first<state::ident>();
  if (!id) return true;
  // The value of the field whose lower-cased name names the dictionary.
  auto value = get_value1(ctx.state, state::up_low_r(id->value));
  return chk_double_val(ctx, id->value, value.value_or(std::string()));
}

bool chk_double_val(Context& ctx, std::string_view field, std::string_view value) {
  const std::string tree = state::up_low_r(field);
  auto bt = get_tree(ctx, tree);
  if (!bt) return true;
  const std::string key = dic_key(ctx.state, tree, value);
  if (!key_present(ctx, *bt, key)) return true;
  const std::string message =
      "This " + std::string(field) + " already exists: " + state::cut_lin(static_cast<int>(kDicKeyLen), value);
  out_log(ctx, message);
  return !chk_double_ans(ctx, ask_double(ctx, message));
}

int ask_double(Context& ctx, std::string_view message) {
  if (ctx.state.dbcfg.has<state::imp_nonstop_flag>()) return 0;
  return ctx.ui->ask("Doubles", message, {"Skip", "Add", "Break"});
}

bool chk_double_ans(Context& ctx, int answer) {
  if (answer == 0) {
    out_log(ctx, "Skip.");
    return true;
  }
  if (answer == 1) {
    out_log(ctx, "Add.");
    return false;
  }
  out_log(ctx, "Break.");
  throw Abandon();
}

void out_log(Context& ctx, std::string_view line) {
  if (!ctx.state.dbcfg.has<state::imp_out_log_flag>()) return;
  if (!ctx.records.log) return;
  ctx.records.log->write(line);
  ctx.records.log->write("\n");
}

void open_log(Context& ctx, const std::string& path) {
  close_log(ctx);
  auto f = std::make_unique<fs::TextFile>();
  f->open(path, fs::TextFile::Mode::write);
  ctx.records.log = std::move(f);
}

void close_log(Context& ctx) {
  if (!ctx.records.log) return;
  // Closing reports a write error, which the destructor would lose.
  static_cast<fs::TextFile&>(*ctx.records.log).close();
  ctx.records.log.reset();
}

}  // namespace kq::records
