#pragma once
// A Context with the knowledge base in memory (indexing on), the headless UI
// and an object window of client 400 x 300 whose recording canvas logs the
// calls; #draw's argument lists built from stored terms (v(...) unbound).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "graphics/graphics.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "state/state.h"
#include "kb/kb.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"

namespace kq::graphics::testing {

using namespace terms::st;

struct DrawTest : ::testing::Test {
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
  inference::ProverHooks hooks{ctx};
  ui::winhandle win;

  DrawTest() {
    ctx.db = &db;
    ctx.ui = &ui;
    ctx.inference.set_hooks(&hooks);
    ctx.state.screencfg.add(state::indexing_flag{});
    kb::open_kb1(ctx, db_selector::kb, "test.kbo", db_place::in_memory);
    win = open_window(400, 300);
  }
  ~DrawTest() override { ctx.inference.set_hooks(nullptr); }

  // A window of that client size, made the object window.
  ui::winhandle open_window(int w, int h) {
    auto x = ui.add_window(ui::rct{0, 0, w + 8, h + 27}, ui::rct{4, 23, w + 4, h + 23});
    ctx.state.main.remove_all<state::obj_flag>();
    ctx.state.main.add(state::obj_flag{x});
    return x;
  }
  void no_window() { ctx.state.main.remove_all<state::obj_flag>(); }

  // #draw with these arguments; the store is put back afterwards.
  bool draw(const sterml& args) {
    auto& e = ctx.inference;
    auto m = e.store().mark();
    auto l = e.unify_terml1(args, e.new_env());
    bool r = l && draw_objects(ctx, *l);
    e.store().undo(m);
    return r;
  }
  // The run-time error a draw raises, 0 for none.
  int draw_error(const sterml& args) {
    try {
      draw(args);
    } catch (const RunError& e) {
      return e.code();
    }
    return 0;
  }

  // The heads of a chain in term text, one a line.
  std::vector<std::string> chain(std::string_view name) {
    std::vector<std::string> out;
    kb::clause(ctx, name, [&](const sterm& h, const sterm&, Ref) {
      out.push_back(term_text(h));
      return false;
    });
    return out;
  }
  std::vector<std::string> calls() { return ui.recording(win)->log(); }
  // The calls and the messages since the last take.
  std::vector<std::string> take_calls() {
    auto c = calls();
    ui.recording(win)->clear_log();
    return c;
  }
  std::string take_messages() {
    std::string m = ui.message_text();
    ui.message_clear();
    return m;
  }
};

// The stored text of a drawing object with the given fields.
inline std::string obj(const std::string& fields) {
  return R"(c("pred",[pred("object",[)" + fields + "])])";
}

}  // namespace kq::graphics::testing
