// kqtool records fit|plot|link: the record display without windows.
//   records fit CR CB PW PH MODE   rects(rct(SRC),rct(DST)): the picture
//                                  rectangles for the client (0,0,CR,CB)
//                                  and a picture PW x PH
//   records plot LIMIT VALUE...    draw_obj of each value into a record
//                                  whose record-text window is open
//                                  ("clear" empties it); then the object
//                                  text as a term-text string and obj_n(N)
//   records link DB FIELD FILE|-   show_link of FIELD with the description
//                                  text of FILE in the record-text window
//                                  and the link rules of DB's ".cfg";
//                                  note("TEXT") when a record is shown,
//                                  then bib1_open(true|false)
#include "records_display.h"
#include "store_tool.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "context/context.h"
#include "headless_run.h"
#include "platform/facts/text_codec.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "records/records.h"
#include "state/settings.h"
#include "state/state.h"

namespace kq::tool {

namespace {

using namespace kq::records;

std::optional<long> to_int(const std::string& s) {
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> to_real(const std::string& s) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The record windows: the record-text window (the task window) holds
// `text`; the object window is a window of its own, opened and closed.
struct ToolObjects : RecordWindowHost {
  ui::HeadlessUi* ui = nullptr;
  ui::winhandle txt;
  std::string text;
  ui::winhandle open_record_text(ui::winhandle, const std::string&) override { return txt; }
  ui::winhandle open_object_text(ui::winhandle, const std::string&) override { return window(); }
  ui::winhandle open_graphics(ui::winhandle) override { return window(); }
  void put_graph(std::string_view) override {}
  std::optional<std::string> window_text(ui::winhandle w) override {
    if (w == txt) return text;
    return ui->outer_rect(w) ? std::optional<std::string>("") : std::nullopt;
  }
  void destroy_window(ui::winhandle w) override {
    if (w != txt) ui->close(w);
  }
  void set_maximised(ui::winhandle, bool) override {}
  ui::winhandle window() { return ui->add_window(ui::rct{0, 0, 100, 100}, ui::rct{0, 0, 100, 100}); }
};

int run_fit(const Args& args, std::ostream& out) {
  long v[5];
  for (int i = 0; i < 5; ++i) {
    auto n = to_int(args[1 + i]);
    if (!n) return kUsage;
    v[i] = *n;
  }
  if (v[2] <= 0 || v[3] <= 0) {
    std::cerr << "records: the picture needs a width and a height above 0\n";
    return 1;
  }
  const PictRects r = adj_rect_pict(static_cast<int>(v[4]),
                                    ui::rct{0, 0, static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1])},
                                    static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3]));
  out << "rects(" << facts::to_text(r.src) << "," << facts::to_text(r.dst) << ")\n";
  return 0;
}

}  // namespace

bool is_display_form(const std::string& form) {
  return form == "fit" || form == "plot" || form == "link";
}

int run_records_display(const Args& args, std::ostream& out) {
  const std::string& form = args[0];
  if (form == "fit") return args.size() == 6 ? run_fit(args, out) : kUsage;
  if (form == "plot" && args.size() < 2) return kUsage;
  if (form == "link" && args.size() != 4) return kUsage;

  ui::HeadlessUi ui;
  termdb::Engine engine;
  Context ctx;
  ctx.ui = &ui;
  ctx.db = &engine;
  const ui::winhandle task = ui.add_window(ui::rct{0, 0, 800, 600}, ui::rct{0, 0, 800, 600});
  ToolObjects objects;
  objects.ui = &ui;
  objects.txt = task;
  ctx.records.host = &objects;
  ctx.state.main.add(state::txt_flag{task});

  if (form == "plot") {
    auto limit = to_int(args[1]);
    if (!limit) return kUsage;
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "clear") {
        draw_obj_clear(ctx);
        continue;
      }
      auto v = to_real(args[i]);
      if (!v) {
        std::cerr << "records: not a number: " << args[i] << "\n";
        return 1;
      }
      draw_obj(ctx, "", *v, static_cast<std::int32_t>(*limit));
    }
    out << facts::to_text(obj_text(get_obj(ctx.state))) << "\n";
    auto n = ctx.state.main.first<state::obj_n>();
    out << "obj_n(" << (n ? n->value : 0) << ")\n";
    return 0;
  }

  // link
  if (!read_all(args[3], objects.text)) {
    std::cerr << "records: cannot read " << args[3] << "\n";
    return 1;
  }
  ctx.state.main.add(state::exe_dir{fs::current_folder()});
  ctx.state.main.add(state::db_name{args[1]});
  try {
    state::load_cfg(ctx.state);
  } catch (const RunError& e) {
    load_error_messages(ctx);
    std::cerr << error_line(ctx, "records", e) << "\n";
    return 1;
  }
  parse_descr(ctx.state, objects.text);  // the record as it stood before
  show_link(ctx, args[2]);
  for (const auto& b : ui.boxes()) out << "note(" << facts::to_text(b.text) << ")\n";
  out << "bib1_open(" << (engine.is_open(db_selector::bib1) ? "true" : "false") << ")\n";
  return 0;
}

}  // namespace kq::tool
