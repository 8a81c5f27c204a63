// kqtool records FORM DB ... [--answers FILE]: the record database DB (a
// file path) with the settings of its ".cfg" file and "kq.log" in the
// current folder; terms in term text, references as "~HEX".
//   records create DB           a new, empty database
//   records trees DB            "NAME KEYLEN" per tree, in the engine's order
//   records add DB FILE|-       current-record fact lines, records separated
//                               by an empty line; per record its reference,
//                               "skip" or "break" (which stops); a line that
//                               does not parse: "line N: ..." and nothing of
//                               that record is stored. UTF-8 text is
//                               converted as the import converts it, then
//                               replaced(N) when N characters became "?"
//   records terms DB CHAIN      "REF TERM" per term of the chain
//   records keys DB TREE        "KEY REF" per entry, ascending, the key as a
//                               term-text string
//   records read DB REF         the current-record facts after read_value
//   records descr DB REF        the description text as get_descr gives it
//   records parse FILE|-        the value facts parse_descr gives
//   records match DB TYPE FILE|-  the template of TYPE and the description
//                               text, then the matching records in chain order
//   records mark DB all|none    Mark all records / Unmark all records
//   records dics DB             Generate database dictionaries
//   records check DB            "ok", or one line per fault (exit code 1)
//   records import DB FILE...   the Import command without its dialog
//                               ("f_syn.thr" and "import.cfg" of the current
//                               folder); per file imported("FILE",Stored,
//                               Skipped) or import_error("FILE",Line,
//                               "REASON",Stored), then replaced("FILE",N,R)
//                               when N characters of R stored records
//                               became "?"; at the end the closing message
//   records report DB MODE OUT  the marked records in report mode 1-5 into
//                               OUT (CR LF, as the Report menu writes it),
//                               then what the message window received
//   records export DB OUT REF...  the records in the export layout (work
//                               mode "export") into OUT
//   records search DB MODE TYPE FILE|- [--out FILE]
//                               the Template dialog's OK with TYPE and the
//                               description text in work mode MODE: search
//                               prints "browse(REF)", or "beep" and
//                               "template" (reopened); mark prints
//                               "marked(REF,N)" per new mark; "failed" when
//                               the search fails
//   records browse DB TYPE FILE|- KEY...
//                               a search, then the Browse dialog's keys:
//                               down, up, home, end, update, delete, mark,
//                               type=TEXT, descr=TEXT; after each
//                               shown("REF","TYPE","MARK"), "beep" before it
//                               when one sounded
//   records picker DB TREE EVENT...
//                               the Dictionary picker on the field TREE:
//                               events up, down, thumb=P, select=R, ok=TEXT;
//                               page(["ROW1",...,"ROW9"],SELECTED,KEYN) on
//                               opening and after each event, after ok the
//                               field's value facts; "failed" when it cannot
//                               open
//   records fit|plot|link ...   the record display (records_display.cpp)
// The answers file scripts the question boxes as for `dialogue`: one answer
// a line, "ask N" (a button from 1), "choose N", "input TEXT".
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "headless_run.h"
#include "kqtool.h"
#include "records_display.h"
#include "store_tool.h"
#include "platform/facts/binary_codec.h"
#include "platform/facts/text_codec.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "import_report/command.h"
#include "import_report/report.h"
#include "records/records.h"
#include "state/record_services.h"
#include "state/settings.h"
#include "state/store_notes.h"
#include "state/state.h"

namespace {

using namespace kq;
using namespace kq::records;

using tool::read_all;

template <class T>
std::string text_of(const T& v) {
  return facts::to_text(v);
}

// The text of a term of `chain`; its bytes, `read` false, when it does not
// decode as what a chain of that name holds.
std::string chain_term(std::string_view chain, const std::string& term, bool& read) {
  try {
    if (chain == kGeneral) return text_of(decode_record(term));
    if (chain == kTemplates) return text_of(facts::from_binary<std::vector<prnam>>(term));
    if (chain == kRefnums) return text_of(facts::from_binary<refnum>(term));
    if (chain == kOrdnums) return text_of(facts::from_binary<std::int32_t>(term));
    if (chain == kWholeDics) return text_of(facts::from_binary<dic_whole>(term));
    return text_of(facts::Binary{term});
  } catch (const RunError&) {
  }
  read = false;
  return text_of(facts::Binary{term});
}

void print_record(const state::State& s, std::ostream& out) {
  s.currec.for_each([&](const auto& fact) { out << text_of(fact) << "\n"; });
}

// Adds the records of `text`; false when a line did not parse.
bool add_records(Context& ctx, const std::string& text, std::ostream& out) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  bool ok = true, bad = false, any = false;
  state::currec_facts rec;
  auto flush = [&]() -> bool {  // false on break
    if (!any || bad) {
      rec.clear();
      any = bad = false;
      return true;
    }
    ctx.state.currec = rec;
    rec.clear();
    any = false;
    try {
      auto r = add_rec(ctx);
      out << (r ? ref_text(*r) : std::string("skip")) << "\n";
    } catch (const Abandon&) {
      out << "break\n";
      return false;
    }
    return true;
  };
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      if (!flush()) return ok;
      continue;
    }
    any = true;
    if (bad) continue;
    try {
      facts::Reader r(line);
      rec.read_fact(r);
      r.skip_blanks();
      if (!r.at_end()) throw RunError(facts::kErrName, "text after the fact");
    } catch (const RunError& e) {
      out << "line " << n << ": " << dialogue::error_text(ctx, e) << "\n";
      bad = true;
      ok = false;
    }
  }
  flush();
  return ok;
}

// The record dialogs of the search forms: what opens is printed.
struct ToolWindows : RecordWindows {
  std::ostream* out = nullptr;
  Context* ctx = nullptr;
  std::optional<std::string> record_text() override { return std::nullopt; }
  bool dlg_template_Create(ui::winhandle) override {
    *out << "template\n";
    return true;
  }
  bool dlg_add_Create(ui::winhandle) override { return false; }
  bool dlg_browse_Create(ui::winhandle) override {
    auto r = get_current_ref(ctx->state);
    *out << "browse(" << (r ? ref_text(*r) : std::string()) << ")\n";
    return true;
  }
};

void template_ok(Context& ctx, const std::string& type, const std::string& text) {
  ctx.state.currec.clear();
  put_type(ctx.state, type);
  parse_descr(ctx.state, text);
}

// The Browse dialog's screen: the two controls and the two windows.
struct ToolScreen : RecordScreen {
  std::string type;
  bool mark = false;
  std::optional<std::string> txt, obj;
  std::string type_text() override { return type; }
  void set_type_text(const std::string& t) override { type = t; }
  bool mark_checked() override { return mark; }
  void set_mark_checked(bool on) override { mark = on; }
  std::optional<std::string> txt_text() override { return txt; }
  void destroy_txt() override { txt.reset(); }
  void open_txt(const std::string& d) override { txt = d; }
  std::optional<std::string> obj_text() override { return obj; }
  void destroy_obj() override { obj.reset(); }
  void create_obj(const std::string& kind, const std::string& text) override {
    obj = kind == "graphics" || kind == "multimedia" ? std::string() : text;
  }
};

void print_shown(Context& ctx, const ToolScreen& sc, std::ostream& out) {
  const bool empty = ctx.state.main.has<state::del_flag>();
  auto r = get_current_ref(ctx.state);
  out << "shown(" << text_of(empty || !r ? std::string() : ref_text(*r)) << ","
      << text_of(empty ? std::string() : sc.type) << "," << text_of(std::string(sc.mark && !empty ? "1" : "0"))
      << ")\n";
}

int run_browse(Context& ctx, ui::HeadlessUi& ui, const tool::Args& args, const std::string& text,
               std::ostream& out) {
  ctx.state.main.add(state::w_mode{"search"});
  template_ok(ctx, args[2], text);
  if (!proc_templ(ctx, ui::winhandle{}, Key::f(3)) || !ctx.db->is_open(db_selector::bib)) {
    out << "failed\n";
    return 1;
  }
  ToolScreen sc;
  BrowseDialog dlg(ctx, sc, ui::winhandle{});
  if (!dlg.open()) {
    out << "failed\n";
    return 1;
  }
  print_shown(ctx, sc, out);
  for (std::size_t i = 4; i < args.size(); ++i) {
    const std::string& k = args[i];
    const auto before = ui.sounds().size();
    using E = BrowseDialog;
    if (k == "down") dlg.handle(E::down);
    else if (k == "up") dlg.handle(E::up);
    else if (k == "home") dlg.handle(E::home);
    else if (k == "end") dlg.handle(E::end);
    else if (k == "update") dlg.handle(E::update);
    else if (k == "delete") dlg.handle(E::del);
    else if (k == "mark") dlg.handle(E::mark_button);
    else if (k.starts_with("type=")) sc.type = k.substr(5);
    else if (k.starts_with("descr=")) sc.txt = k.substr(6);
    else return tool::kUsage;
    for (auto n = before; n < ui.sounds().size(); ++n) out << "beep\n";
    print_shown(ctx, sc, out);
  }
  return 0;
}

int run_search(Context& ctx, ui::HeadlessUi& ui, const tool::Args& args, const std::string& text,
               std::ostream& out) {
  ctx.state.main.add(state::w_mode{args[2]});
  std::vector<std::string> before;
  if (auto bt = get_tree(ctx, kSorting))
    bt_keys(ctx, db_selector::bib, *bt, [&](const std::string& k, Ref) {
      before.push_back(k);
      return false;
    });
  template_ok(ctx, args[3], text);
  const auto beeps = ui.sounds().size();
  // The dialogs print as they open; a beep comes first.
  std::ostringstream opened;
  ToolWindows* w = static_cast<ToolWindows*>(ctx.records.windows);
  w->out = &opened;
  const bool ok = proc_templ(ctx, ui::winhandle{}, Key::f(3));
  for (auto n = beeps; n < ui.sounds().size(); ++n) out << "beep\n";
  out << opened.str();
  if (!ok) {
    out << "failed\n";
    return 1;
  }
  if (args[2] == "mark") {
    open_db(ctx);
    bt_keys(ctx, db_selector::bib, *get_tree(ctx, kSorting), [&](const std::string& k, Ref r) {
      if (std::find(before.begin(), before.end(), k) == before.end())
        out << "marked(" << ref_text(r) << "," << std::stoi(k) << ")\n";
      return false;
    });
  }
  return 0;
}

void print_page(Context& ctx, const DictionaryPicker& p, std::ostream& out) {
  out << "page([";
  for (int i = 0; i < kPickerRows; ++i) out << (i ? "," : "") << text_of(p.rows()[i]);
  out << "]," << p.selected() << "," << ctx.records.picker.keyn << ")\n";
}

int run_picker(Context& ctx, const tool::Args& args, std::ostream& out) {
  ctx.state.main.remove_all<state::curr_field>();
  ctx.state.main.add(state::curr_field{args[2]});
  DictionaryPicker p(ctx);
  if (!p.open()) {
    out << "failed\n";
    return 1;
  }
  print_page(ctx, p, out);
  for (std::size_t i = 3; i < args.size(); ++i) {
    const std::string& e = args[i];
    auto number = [&](std::size_t from) -> std::optional<int> {
      try {
        return std::stoi(e.substr(from));
      } catch (const std::exception&) {
        return std::nullopt;
      }
    };
    if (e == "up") p.line_up();
    else if (e == "down") p.line_down();
    else if (e.starts_with("thumb=") && number(6)) p.thumb(*number(6));
    else if (e.starts_with("select=") && number(7)) p.select(*number(7));
    else if (e.starts_with("ok=")) {
      p.ok(e.substr(3));
      for (const auto& v : ctx.state.currec.all<state::value>())
        if (v.field == args[2]) out << text_of(v) << "\n";
      return 0;
    } else return tool::kUsage;
    print_page(ctx, p, out);
  }
  return 0;
}

int run_records_on(const tool::Args& all, std::ostream& out, bool& damaged);

// Every form that met damage in the database says so: its line on
// standard error and exit code 1, whatever the form printed before.
int run_records(const tool::Args& all, std::ostream& out) {
  bool damaged = false;
  const int rc = run_records_on(all, out, damaged);
  return damaged && rc == 0 ? 1 : rc;
}

// A form that does not print the message window still tells of a database
// that was empty and made new.
void tell_made_new(const ui::HeadlessUi& ui, const std::string& form, const std::string& file) {
  if (form == "import" || form == "report") return;
  const std::string note = state::made_new_note("record database", file);
  if (ui.message_text().find(note) != std::string::npos) std::cerr << "records: " << note << "\n";
}

int run_records_on(const tool::Args& all, std::ostream& out, bool& damaged) {
  tool::Args args;
  std::string answers_file;
  std::string out_file;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == "--answers" && i + 1 < all.size()) answers_file = all[++i];
    else if (all[i] == "--out" && i + 1 < all.size()) out_file = all[++i];
    else args.push_back(all[i]);
  }
  if (args.size() < 2) return tool::kUsage;
  if (tool::is_display_form(args[0])) return tool::run_records_display(args, out);
  const std::string& form = args[0];
  struct Form {
    const char* name;
    std::size_t argc;
  } forms[] = {{"create", 2}, {"trees", 2}, {"add", 3},  {"terms", 3}, {"keys", 3}, {"read", 3},
               {"descr", 3},  {"parse", 2}, {"match", 4}, {"mark", 3}, {"dics", 2}, {"check", 2}};
  bool known = (form == "import" && args.size() >= 3) || (form == "report" && args.size() == 4) ||
               (form == "export" && args.size() >= 4);
  for (const Form& f : forms) known |= form == f.name && args.size() == f.argc;
  known |= form == "search" && args.size() == 5;
  known |= form == "browse" && args.size() >= 4;
  known |= form == "picker" && args.size() >= 3;
  if (!known) return tool::kUsage;

  ui::HeadlessUi ui;
  dialogue::UiDialogs dialogs;
  if (!tool::load_answers(ui, dialogs, answers_file, "records")) return 1;

  if (form == "parse") {
    std::string text;
    if (!read_all(args[1], text)) {
      std::cerr << "records: cannot read " << args[1] << "\n";
      return 1;
    }
    state::State s;
    parse_descr(s, text);
    for (const auto& v : s.currec.all<state::value>()) out << text_of(v) << "\n";
    return 0;
  }

  termdb::Engine engine;
  engine.set_damage_report([&](const std::string& f) {
    damaged = true;
    std::cerr << "records: " << state::damaged_note(f) << "\n";
  });
  engine.set_read_only_report(
      [](const std::string& f) { std::cerr << "records: " << state::read_only_note(f) << "\n"; });
  Context ctx;
  ctx.db = &engine;
  ctx.ui = &ui;
  tool::load_error_messages(ctx);
  const std::string& file = args[1];
  ctx.state.main.add(state::exe_dir{fs::current_folder()});
  ctx.state.main.add(state::db_name{file});
  if (form != "create" && form != "add" && form != "import" && !fs::file_exists(file)) {
    std::cerr << "records: no such file: " << file << "\n";
    return 1;
  }
  int rc = 0;
  try {
    state::load_cfg(ctx.state);
    if (form == "create") {
      new_db(ctx);
      close_db(ctx);
      return 0;
    }
    if (form == "mark") {
      if (args[2] == "all") set_selection(ctx);
      else if (args[2] == "none") clear_selection(ctx);
      else return tool::kUsage;
      return 0;
    }
    if (form == "import") {
      import_report::importcfg_facts entities;
      import_report::read_imp_cfg(entities, state::add_exe_path(ctx.state, "import.cfg"));
      const std::vector<std::string> files(args.begin() + 2, args.end());
      import_report::import_files(ctx, files, entities,
                                  [&](const std::string& f, const import_report::ImportResult& r) {
        if (r.error.empty())
          out << "imported(" << text_of(f) << "," << r.stored << "," << r.skipped << ")\n";
        else
          out << "import_error(" << text_of(f) << "," << r.line << "," << text_of(r.error) << ","
              << r.stored << ")\n";
        if (r.replaced > 0)
          out << "replaced(" << text_of(f) << "," << r.replaced << "," << r.lost_records << ")\n";
        if (!r.error.empty()) rc = 1;
      });
      out << ui.message_text();
      return rc;
    }
    if (form == "report") {
      const int mode = args[2].size() == 1 && args[2][0] >= '1' && args[2][0] <= '5' ? args[2][0] - '0' : 0;
      if (mode == 0) return tool::kUsage;
      import_report::write_report(ctx, mode, args[3]);
      out << ui.message_text();
      return 0;
    }
    if (form == "export") {
      std::vector<Ref> refs;
      for (std::size_t i = 3; i < args.size(); ++i) {
        auto r = ref_from_text(args[i]);
        if (!r) return tool::kUsage;
        refs.push_back(*r);
      }
      open_db(ctx);
      ctx.state.main.remove_all<state::w_mode>();
      ctx.state.main.add(state::w_mode{"export"});
      std::string text;
      for (Ref r : refs) {
        read_value(ctx, r);
        text += import_report::export_rec(ctx, r);
      }
      close_db(ctx);
      fs::TextFile f;
      f.open(args[2], fs::TextFile::Mode::write);
      f.write(text);
      f.close();
      return 0;
    }
    std::string text;
      const std::string& src = form == "search" ? args[4] : form == "browse" ? args[3] : args.back();
    if ((form == "add" || form == "match" || form == "search" || form == "browse") &&
        !read_all(src, text)) {
      std::cerr << "records: cannot read " << src << "\n";
      return 1;
    }
    open_db(ctx);
    ToolWindows windows;
    windows.out = &out;
    windows.ctx = &ctx;
    ctx.records.windows = &windows;
    if (form == "picker") {
      rc = run_picker(ctx, args, out);
      close_db(ctx);
      return rc;
    }
    if (form == "search" || form == "browse") {
      ctx.records.export_rec = import_report::export_rec;
      ui.answer_file(out_file);  // no --out: the save dialog cancelled
      rc = form == "search" ? run_search(ctx, ui, args, text, out) : run_browse(ctx, ui, args, text, out);
      ctx.records.windows = nullptr;
      close_db(ctx);
      return rc;
    }
    if (form == "trees") {
      for (const std::string& t : engine.bt_list(db_selector::bib))
        out << t << " " << engine.bt_statistics(*get_tree(ctx, t)).key_len << "\n";
    } else if (form == "add") {
      int replaced = 0;
      std::string error;
      if (!import_report::input_text(text, replaced, error)) {
        std::cerr << "records: " << error << "\n";
        close_db(ctx);
        return 1;
      }
      open_log(ctx, std::string(kLogFile));
      if (!add_records(ctx, text, out)) rc = 1;
      close_log(ctx);
      if (replaced > 0) out << "replaced(" << replaced << ")\n";
    } else if (form == "terms") {
      engine.chain_terms(db_selector::bib, args[2], [&](Ref r, const std::string& term) {
        bool read = true;
        out << ref_text(r) << " " << chain_term(args[2], term, read) << "\n";
        // A term of a record chain that does not decode is damage.
        if (!read) engine.note_damage(db_selector::bib);
        return false;
      });
    } else if (form == "keys") {
      auto bt = get_tree(ctx, args[2]);
      if (!bt) {
        std::cerr << "records: no tree " << args[2] << "\n";
        rc = 1;
      } else {
        bt_keys(ctx, db_selector::bib, *bt, [&](const std::string& k, Ref r) {
          out << text_of(k) << " " << ref_text(r) << "\n";
          return false;
        });
      }
    } else if (form == "read" || form == "descr") {
      auto ref = ref_from_text(args[2]);
      if (!ref) {
        close_db(ctx);
        return tool::kUsage;
      }
      read_value(ctx, *ref);
      if (form == "read") print_record(ctx.state, out);
      else out << get_descr(ctx);
    } else if (form == "match") {
      ctx.state.currec.clear();
      put_type(ctx.state, args[2]);
      parse_descr(ctx.state, text);
      const tmpl t = get_templ(ctx.state);
      out << text_of(t) << "\n";
      for_each_record(ctx, [&](Ref r, const dbrecord& rec) {
        if (templ_m(ctx, t, rec, 1)) out << ref_text(r) << "\n";
        return false;
      });
    } else if (form == "dics") {
      gen_dics(ctx);
    } else if (form == "check") {
      const auto faults = check_db(ctx);
      close_db(ctx);  // what closing finds is said first
      return tool::print_check(out, faults, damaged);
    }
    close_db(ctx);
  } catch (const RunError& e) {
    std::cerr << tool::error_line(ctx, "records", e) << "\n";
    close_db(ctx);
    tell_made_new(ui, form, file);
    return 1;
  }
  tell_made_new(ui, form, file);
  return rc;
}

KQTOOL_COMMAND(records,
               "records create|trees|check|dics DB | records add DB FILE|- | records terms DB CHAIN | "
               "records keys DB TREE | records read|descr DB REF | records parse FILE|- | "
               "records match DB TYPE FILE|- | records mark DB all|none | records import DB FILE... | "
               "records report DB MODE OUT | records export DB OUT REF... | "
               "records search DB MODE TYPE FILE|- [--out FILE] | records browse DB TYPE FILE|- KEY... | "
               "records picker DB TREE EVENT... [--answers FILE] | "
               "records fit CR CB PW PH MODE | records plot LIMIT VALUE... | records link DB FIELD FILE|-",
               run_records);

}  // namespace
