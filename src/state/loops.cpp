/*
 * Small helpers in three groups: loops that rerun a body until it succeeds or a stop condition
 * holds, facts kept in main_facts, and dialogs and file reading. The counter lives in the table as
 * a single fact that init_counter creates, upd_counter replaces and get_counter reads, so
 * init_counter has to come first.
 */
#include "state/loops.h"

#include <cerrno>
#include <fstream>

namespace kq::state {

bool repeat(FnRef<bool()> body) {
  // Passes follow each other without a pause or event handling, so a body that waits for user
  // input has to process events itself.
  while (!body()) {
  }
  return true;
}

bool repeat1(const main_facts& m, std::int32_t n, FnRef<bool()> body) {
  for (;;) {
    if (body()) return true;
    // The flag is looked up only after a failed pass, so the body runs at least once even without
    // it.
    if (!m.first<repflag_b>([&](const repflag_b& f) { return f.value == n; })) return false;
  }
}

bool chk_interr_flag(const screencfg_facts& cfg) { return cfg.has<interr_flag>(); }

void let_events_run(ui::Ui& ui, const screencfg_facts& cfg) {
  if (chk_interr_flag(cfg)) ui.process_events();
  else ui.process_break_events();
}

bool trap_error(FnRef<bool()> step) {
  try {
    return step();
  } catch (const RunError& e) {
    // Only RunError is caught here; a step that returns false still gives false.
    error(e.code());
    return true;
  }
}

void set_files(main_facts& m, const std::vector<std::string>& names) {
  for (const auto& n : names) m.add(f_names{n});
}

void init_counter(main_facts& m) {
  m.remove_all<counter>();
  m.add(counter{0.0});
}

bool upd_counter(main_facts& m, double delta) {
  auto c = m.first<counter>();
  if (!c) return false;
  m.remove_first<counter>([](const counter&) { return true; });
  m.add(counter{c->value + delta});
  return true;
}

double get_counter(const main_facts& m) {
  auto c = m.first<counter>();
  return c ? c->value : 0.0;
}

void message_line(ui::Ui& ui, std::string_view text) {
  std::string line = ui.message_at_line_start() ? "" : "\n";
  line.append(text);
  line += '\n';
  ui.message_append(line);
}

void out_mess(ui::Ui& ui, std::string_view text) { ui.note(text, "Note"); }

void out_mess(ui::Ui& ui, int kind, std::string_view text) {
  if (kind == 1) ui.beep();
  out_mess(ui, text);
}

bool yes_no_bib(ui::Ui& ui, std::string_view title) { return ui.yes_no(title, title); }

std::string str_conv_dlg(ui::Ui& ui) {
  static const std::vector<std::string> items = {"No conversion", "Win-DOS", "DOS-Win"};
  auto i = ui.choose("Text conversion", items, 0);
  // A closed box and an index outside the list both fall back to the first item, which keeps the
  // indexing below in range.
  if (!i || *i < 0 || *i >= static_cast<int>(items.size())) return items[0];
  return items[static_cast<std::size_t>(*i)];
}

std::string str_conv(std::string_view /*choice*/, std::string_view text) {
  return std::string(text);
}

namespace {
[[noreturn]] void file_error(const std::string& name) {
  // An errno of 2 gives code 7002; EIO stands in when the stream failed without setting errno.
  throw RunError(7000 + (errno != 0 ? errno : EIO), name);
}
}  // namespace

std::optional<std::string> file_contents(const std::string& name) {
  // Cleared so that file_error cannot report a number left by an earlier call.
  errno = 0;
  std::ifstream in(name, std::ios::binary);
  if (!in) file_error(name);
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::streamoff>(in.tellg());
  if (size < 0) file_error(name);
  // Tested before the buffer is allocated: 65535 bytes are still read, 65536 are not.
  if (size >= 65536) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) file_error(name);
  return text;
}

std::string file_too_long_message(std::string_view name) {
  // "Файл <name> слишком длинный. Используйте внешний редактор." in Windows-1251.
  static const char head[] = "\xD4\xE0\xE9\xEB ";
  static const char tail[] =
      " \xF1\xEB\xE8\xF8\xEA\xEE\xEC \xE4\xEB\xE8\xED\xED\xFB\xE9. "
      "\xC8\xF1\xEF\xEE\xEB\xFC\xE7\xF3\xE9\xF2\xE5 \xE2\xED\xE5\xF8\xED\xE8\xE9 "
      "\xF0\xE5\xE4\xE0\xEA\xF2\xEE\xF0.";
  return std::string(head) + std::string(name) + tail;
}

}  // namespace kq::state
