/*
 * Guards the storing of a record against duplicates of one chosen field. The value found in the
 * current record is turned into a dictionary key and searched in the field's tree; a hit is
 * logged, put to the user or skipped at once, and the answer comes back as permission to store or
 * as an Abandon exception. Log lines reach a file only between open_log and close_log, which share
 * the log held in the context's records state.
 */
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
#include "state/settings.h"

namespace kq::records {

bool chk_double(Context& ctx) {
  const auto& cfg = ctx.state.dbcfg;
  if (!cfg.has<state::imp_chk_double_flag>()) return true;
  auto id = cfg.first<state::ident>();
  if (!id) return true;
  // The value of the field whose lower-cased name names the dictionary.
  auto value = get_value1(ctx.state, state::up_low_r(id->value));
  // A record without the field is looked up with an empty value, not passed unchecked.
  return chk_double_val(ctx, id->value, value.value_or(std::string()));
}

std::optional<std::string> chk_double_gap(const state::State& s) {
  const auto& cfg = s.dbcfg;
  if (!cfg.has<state::imp_chk_double_flag>()) return std::nullopt;
  std::string file = state::cfg_file_name(s);
  // Without a "/" the search gives npos, and npos + 1 wraps to 0, so the whole name stays.
  file.erase(0, file.find_last_of('/') + 1);
  auto id = cfg.first<state::ident>();
  if (!id)
    return "Check doubles needs the field it compares: add the lines ident(\"title\") and "
           "has_dic(\"title\") to \"" + file + "\" (any field in place of title).";
  const std::string field = state::up_low_r(id->value);
  // Compared without folding the setting: for ident("Title"), has_dic("title") matches and
  // has_dic("Title") does not.
  if (cfg.first<state::has_dic>([&](const state::has_dic& d) { return d.value == field; })) return std::nullopt;
  return "Check doubles looks the field \"" + id->value + "\" up in its dictionary: add the line has_dic(\"" +
         field + "\") to \"" + file + "\".";
}

bool chk_double_val(Context& ctx, std::string_view field, std::string_view value) {
  const std::string tree = state::up_low_r(field);
  // Records stored before the dictionary was asked for count too.
  complete_dic(ctx, tree);
  auto bt = get_tree(ctx, tree);
  if (!bt) return true;
  const std::string key = dic_key(ctx.state, tree, value);
  if (!key_present(ctx, *bt, key)) return true;
  const std::string message =
      "This " + std::string(field) + " already exists: " + state::cut_lin(static_cast<int>(kDicKeyLen), value);
  // Logged before the question, so the duplicate is on record even when the answer throws.
  out_log(ctx, message);
  // The answer's result means "leave out", hence the negation: Skip gives true and so false here,
  // Add the reverse.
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
  // Handed over only once open has returned, so an exception there leaves no log set.
  ctx.records.log = std::move(f);
}

void close_log(Context& ctx) {
  if (!ctx.records.log) return;
  // Closing reports a write error, which the destructor would lose.
  static_cast<fs::TextFile&>(*ctx.records.log).close();
  ctx.records.log.reset();
}

}  // namespace kq::records
