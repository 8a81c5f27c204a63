// kqtool draw FILE|- [--size WxH] [--no-window] [--task WxH [--maximised]]
//                   [--plot FILE] [--image OUT.png|OUT.ppm] [--answers FILE]
// runs the text through the dialogue as `kqtool dialogue` does, with an
// object window of client WxH (default 400x300) recorded in `obj_flag`
// (--no-window: none; --task: a task window of that client size with its
// toolbar and help line, and the graphics window opened in it). --plot hands
// FILE's text to the plot data and plots it into the object window before
// the text runs. Prints what `kqtool dialogue` prints, then
//   "--- draw_objects", "--- general" (pred facts only), "--- draw_vars":
//   one head a line in chain order, reals in their shortest exact form;
//   with --task "--- screen" and the rect and commrect facts;
//   "--- calls" and the object window's call log, with a line "wait MS"
//   for each pause of a motion.
// --image replays the call log onto an image of the client size and writes
// it as PNG or PPM by the extension. Exit codes: 2 for a bad option or size
// (the usage is printed), 1 when a file cannot be read or the image cannot
// be written.

#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>

#include "context/context.h"
#include "graphics/graphics.h"
#include "dialogue/dialogue_state.h"
#include "headless_run.h"
#include "inference/engine.h"
#include "kb/kb.h"
#include "kqtool.h"
#include "platform/facts/text_codec.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "startup/startup.h"
#include "state/state.h"
#include "state/windows.h"
#ifdef KQ_GRAPHICS_QT
#include "graphics/qt/qt_canvas.h"
#endif

namespace {

using kq::ui::HeadlessUi;
using kq::ui::rct;

bool parse_size(const std::string& t, int& w, int& h) {
  const auto x = t.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= t.size()) return false;
  try {
    std::size_t a = 0, b = 0;
    w = std::stoi(t.substr(0, x), &a);
    h = std::stoi(t.substr(x + 1), &b);
    if (a != x || b != t.size() - x - 1) return false;
  } catch (const std::exception&) {
    return false;
  }
  return w > 0 && h > 0 && w <= 20000 && h <= 20000;
}

void print_chain(kq::Context& ctx, std::string_view chain, bool preds_only, std::ostream& out) {
  out << "--- " << chain << "\n";
  kq::kb::clause(ctx, chain, [&](const kq::terms::sterm& head, const kq::terms::sterm&, kq::Ref) {
    if (!preds_only || kq::graphics::pred_of(head)) out << kq::graphics::term_text(head) << "\n";
    return false;
  });
}

struct Options {
  std::string file, answers, plot, image;
  int w = 400, h = 300;
  bool window = true;
  bool task = false, maximised = false;
  int tw = 0, th = 0;
};

int run_draw(const kq::tool::Args& args, std::ostream& out) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--size" && more) {
      if (!parse_size(args[++i], o.w, o.h)) return kq::tool::kUsage;
    } else if (a == "--task" && more) {
      o.task = true;
      if (!parse_size(args[++i], o.tw, o.th)) return kq::tool::kUsage;
    } else if (a == "--no-window") {
      o.window = false;
    } else if (a == "--maximised") {
      o.maximised = true;
    } else if (a == "--plot" && more) {
      o.plot = args[++i];
    } else if (a == "--image" && more) {
      o.image = args[++i];
    } else if (a == "--answers" && more) {
      o.answers = args[++i];
    } else if (o.file.empty() && (a == "-" || a.empty() || a[0] != '-')) {
      o.file = a;
    } else {
      return kq::tool::kUsage;
    }
  }
  if (o.file.empty() || (o.maximised && !o.task)) return kq::tool::kUsage;
  if (!o.image.empty()) {
    const auto dot = o.image.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : o.image.substr(dot);
    if (ext != ".png" && ext != ".ppm") return kq::tool::kUsage;
#ifndef KQ_GRAPHICS_QT
    std::cerr << "draw: this kqtool is built without Qt; no image\n";
    return 1;
#endif
  }

  std::string text, plot;
  if (!kq::tool::read_all(o.file, text)) {
    std::cerr << "draw: cannot read " << o.file << "\n";
    return 1;
  }
  if (!o.plot.empty() && !kq::tool::read_all(o.plot, plot)) {
    std::cerr << "draw: cannot read " << o.plot << "\n";
    return 1;
  }
  HeadlessUi ui;
  kq::dialogue::UiDialogs dialogs;
  if (!kq::tool::load_answers(ui, dialogs, o.answers, "draw")) return 1;

  // The task window first: HeadlessUi takes the first window for it.
  kq::ui::winhandle task, toolbar, help;
  if (o.task) {
    task = ui.add_window(rct{0, 0, o.tw + 8, o.th + 50}, rct{4, 46, o.tw + 4, o.th + 46});
    if (o.maximised) ui.set_window_state(task, {kq::ui::kStateMaximised});
    toolbar = ui.add_window(rct{0, 0, o.tw, 28}, rct{0, 0, o.tw, 28});
    help = ui.add_window(rct{0, o.th - 20, o.tw, o.th}, rct{0, o.th - 20, o.tw, o.th});
  }
  std::optional<kq::ui::winhandle> win;
  std::vector<std::string> calls;
  rct client{0, 0, o.w, o.h};
  try {
    kq::startup::Core core(ui);
    kq::Context& ctx = core.ctx();
    ctx.dialogue.dialogs = &dialogs;
    auto& main = ctx.state.main;
    if (!o.plot.empty()) kq::graphics::put_graph(ctx, plot);
    if (o.task) {
      auto& cfg = ctx.state.screencfg;
      cfg.add(kq::state::rect{"toolbar", toolbar, *ui.outer_rect(toolbar)});
      cfg.add(kq::state::rect{"help", help, *ui.outer_rect(help)});
      win = kq::graphics::win_graph_Create(ctx, task);
      if (win) client = *ui.client_rect(*win);
    } else if (o.window) {
      win = ui.add_window(rct{0, 0, o.w + 8, o.h + 27}, rct{4, 23, o.w + 4, o.h + 23});
      main.remove_all<kq::state::obj_flag>();
      main.add(kq::state::obj_flag{*win});
      if (!o.plot.empty()) kq::graphics::draw_graph(ctx, *win);
    }
    // Each pause of a motion shows in the call log.
    ui.on_wait([&](std::int64_t ms) {
      if (win)
        if (auto* rc = ui.recording(*win)) rc->note("wait " + std::to_string(ms));
    });
    core.go(text);
    ui.on_wait(nullptr);
    out << ui.message_text() << "\n";
    kq::tool::print_boxes(ui, out);
    print_chain(ctx, kq::graphics::kObjects, false, out);
    print_chain(ctx, kq::graphics::kGeneral, true, out);
    print_chain(ctx, kq::graphics::kVars, false, out);
    if (o.task) {
      out << "--- screen\n";
      for (const auto& r : ctx.state.screencfg.all<kq::state::rect>()) {
        std::string t;
        kq::facts::write_term(t, r);
        out << t << "\n";
      }
      for (const auto& r : ctx.state.screencfg.all<kq::state::commrect>()) {
        std::string t;
        kq::facts::write_term(t, r);
        out << t << "\n";
      }
    }
    out << "--- calls\n";
    if (win)
      if (auto* rc = ui.recording(*win)) calls = rc->log();
    for (const std::string& c : calls) out << c << "\n";
  } catch (const kq::RunError& e) {
    out << ui.message_text() << "\n";
    std::cerr << "draw: the core did not start: " << e.what() << "\n";
    return 1;
  }
#ifdef KQ_GRAPHICS_QT
  if (!o.image.empty()) {
    std::string why;
    if (!kq::graphics::qt::write_replay(calls, client.right - client.left,
                                        client.bottom - client.top, o.image, why)) {
      std::cerr << "draw: " << why << "\n";
      return 1;
    }
  }
#endif
  return 0;
}

KQTOOL_COMMAND(draw,
               "draw FILE|- [--size WxH] [--no-window] [--task WxH [--maximised]] [--plot FILE] "
               "[--image OUT.png|OUT.ppm] [--answers FILE]",
               run_draw);

}  // namespace
