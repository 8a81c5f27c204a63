// Drawing objects made through the draw clauses: numbered, stored in a
// knowledge base in memory (indexing on) and painted into a QtCanvas image.
// The anchor paints the same shapes with plain QPainter into a QImage.
//
//   BM_DrawClauses       10,000 mixed objects from an empty base
//   BM_DrawAt/1000       one object when about 1,000 are stored
//   BM_DrawAt/10000      one object when about 10,000 are stored
//   BM_QPainterAnchor    the same 10,000 shapes with QPainter alone
//   BM_FullRedraw        one step of one dot with the redraw switch on:
//                        every one of 10,000 stored objects painted again
//   BM_Move/N, BM_Rotate/N  single-step motions of one dot (duration 0,
//                        switch off) with N objects stored
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/engine_facts.h"
#include "graphics/graphics.h"
#include "graphics/qt/qt_canvas.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "state/state.h"
#include "kb/kb.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "bench_main.h"

namespace {

using namespace kq;
using namespace kq::terms::st;

// Does its work once per process; later calls find the instance and return. argc and argv are
// static because QGuiApplication keeps references to them for as long as it lives. The last
// argument 0 of setenv leaves a platform already chosen in the environment in force.
void app() {
  static int argc = 1;
  static char name[] = "bench_draw";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(argc, argv);
  }
}

// The k-th object of the mix, as #draw's argument list.
terms::sterml object(int k) {
  // Object 10 lands at x = 370 % 120 = 10, y = 530 % 90 = 80. Kind, position and polyline name
  // together repeat every 360 objects, so a base of 10,000 holds many shapes lying exactly on one
  // another.
  const int x = (k * 37) % 120, y = (k * 53) % 90;
  switch (k % 8) {
    case 0: return {s("dot"), i(x), i(y)};
    case 1: return {s("line"), i(x), i(y), i(x + 10), r(y + 2.5)};
    case 2: return {s("rectangle"), s("yellow"), i(x), i(y), i(x + 8), i(y + 6)};
    case 3: return {s("ellipse"), s("red"), i(4), i(3), i(x), i(y)};
    case 4: return {s("polygon"), s("blue"), i(x), i(y), i(x + 6), i(y), i(x + 3), i(y + 5)};
    case 5: return {s("string"), s("label"), i(x), i(y)};
    case 6: return {s("text"), s("a few words"), i(x), i(y + 8), i(x + 20), i(y)};
    // Five names, p0 to p4, are shared by these objects: k = 7 gives p2, k = 15 gives p0, and a
    // name comes back after 40 objects.
    default: return {s("polyline"), s("p" + std::to_string(k % 5)), i(x), i(y)};
  }
}

class Null final : public ui::Ui::Sink {
 public:
  void write(std::string_view) override {}
};

// The context holds pointers to the engine and the window layer, and the hooks are built from the
// context, so the members must stay declared in this order: each is then destroyed before what it
// depends on.
struct Drawing {
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
  inference::ProverHooks hooks{ctx};
  graphics::qt::QtCanvas canvas{QSize(400, 300)};
  Null null;
  int made = 0;

  Drawing() {
    app();
    ctx.db = &db;
    ctx.ui = &ui;
    ctx.inference.set_hooks(&hooks);
    ctx.state.screencfg.add(state::indexing_flag{});
    kb::open_kb1(ctx, db_selector::kb, "bench.kbo", db_place::in_memory);
    // The inner rectangle is 404 - 4 = 400 wide and 323 - 23 = 300 high, the size of the canvas;
    // change both together.
    auto w = ui.add_window(ui::rct{0, 0, 408, 327}, ui::rct{4, 23, 404, 323});
    ui.attach_canvas(w, &canvas);
    ctx.state.main.add(state::obj_flag{w});
    ui.set_output(&null);
  }
  // The hooks are destroyed before the context, so the engine must let go of them first.
  ~Drawing() { ctx.inference.set_hooks(nullptr); }

  // Builds the arguments as engine terms in a new environment and hands them to the draw clauses;
  // an empty result of the unification counts as failure. The undo runs on success and failure
  // alike, so repeated calls do not pile up terms in the store.
  bool draw(const terms::sterml& args) {
    auto& e = ctx.inference;
    auto m = e.store().mark();
    auto l = e.unify_terml1(args, e.new_env());
    const bool ok = l && graphics::draw_objects(ctx, *l);
    e.store().undo(m);
    return ok;
  }

  // The number advances even when the draw fails, so the next call goes on with the next object
  // instead of trying the same one again.
  bool draw_next() {
    auto& e = ctx.inference;
    auto m = e.store().mark();
    auto l = e.unify_terml1(object(made++), e.new_env());
    const bool ok = l && graphics::draw_objects(ctx, *l);
    e.store().undo(m);
    return ok;
  }
};

constexpr int kObjects = 10000;

void BM_DrawClauses(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    state.ResumeTiming();
    for (int k = 0; k < kObjects; ++k)
      if (!d->draw_next()) state.SkipWithError("a draw failed");
    state.PauseTiming();
    // Destroyed here by hand while the clock is stopped; left to the end of the scope, the
    // teardown of 10,000 objects would be timed.
    d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_DrawClauses)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawAt(benchmark::State& state) {
  Drawing d;
  for (int k = 0; k < state.range(0); ++k) d.draw_next();
  for (auto _ : state)
    if (!d.draw_next()) state.SkipWithError("a draw failed");
  state.SetItemsProcessed(state.iterations());
}
// The fixed iteration count bounds the growth of the base, since each timed draw adds to it: the
// first case runs from 1,000 to 2,000 objects, the second from 10,000 to 11,000.
BENCHMARK(BM_DrawAt)->Arg(1000)->Arg(10000)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_QPainterAnchor(benchmark::State& state) {
  app();
  QImage image(400, 300, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    for (int k = 0; k < kObjects; ++k) {
      // A new painter for each shape puts its setup and teardown into the measured time, and
      // starts every shape from default pen and brush.
      QPainter p(&image);
      // One drawing unit is 3 pixels and y grows upward, hence the subtraction from 300. For k = 1
      // the position (37, 53) becomes pixel (111, 141). The sizes below are scaled alike: the
      // line's rise of 2.5 units is 7.5 pixels, written as 8.
      const int x = ((k * 37) % 120) * 3, y = 300 - ((k * 53) % 90) * 3;
      p.setPen(QPen(Qt::black, 0));
      switch (k % 8) {
        case 0: p.setBrush(Qt::black); p.drawEllipse(QRect(x, y, 1, 1)); break;
        case 1: p.drawLine(x, y, x + 30, y - 8); break;
        case 2: p.setBrush(Qt::yellow); p.drawRect(QRect(x, y - 18, 24, 18)); break;
        case 3: p.setBrush(Qt::red); p.drawEllipse(QRect(x - 12, y - 9, 24, 18)); break;
        case 4: {
          p.setBrush(Qt::blue);
          const QPoint pts[] = {{x, y}, {x + 18, y}, {x + 9, y - 15}};
          p.drawPolygon(pts, 3);
          break;
        }
        case 5: p.drawText(QPoint(x, y), "label"); break;
        case 6: p.drawText(QRect(x, y - 24, 60, 24), Qt::AlignLeft | Qt::TextWordWrap, "a few words"); break;
        default: p.drawLine(x, y, x + 3, y - 3); break;
      }
    }
    benchmark::DoNotOptimize(image.bits());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_QPainterAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullRedraw(benchmark::State& state) {
  Drawing d;
  for (int k = 0; k < kObjects; ++k) d.draw_next();
  // Added only after the base is filled, so that the filling draws run with the switch off.
  d.ctx.dialogue.facts.add(dialogue::redraw_flag{});
  for (auto _ : state)
    if (!d.draw({s("move"), s("dot"), i(1), i(1), i(0), r(0.01), i(0)}))
      state.SkipWithError("the move failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->Iterations(5);

// Filling the base is outside the timed loop, and the same arguments are passed on every
// iteration. Running it with 10 and with 10,000 objects shows whether the cost of a step depends
// on how much is stored.
void motion(benchmark::State& state, const terms::sterml& args) {
  Drawing d;
  for (int k = 0; k < state.range(0); ++k) d.draw_next();
  for (auto _ : state)
    if (!d.draw(args)) state.SkipWithError("the motion failed");
  state.SetItemsProcessed(state.iterations());
}
void BM_Move(benchmark::State& state) {
  motion(state, {s("move"), s("dot"), i(1), i(1), i(0), r(0.01), i(0)});
}
void BM_Rotate(benchmark::State& state) {
  motion(state, {s("rotate"), s("dot"), i(1), i(1), i(0), i(50), i(50), i(1)});
}
BENCHMARK(BM_Move)->Arg(10)->Arg(10000)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rotate)->Arg(10)->Arg(10000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kq::bench::run(argc, argv); }
