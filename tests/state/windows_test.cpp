/*
 * Checks two kinds of stored window facts: rectangles kept under a key and a kind, and the cursor
 * from before a wait. A rectangle is looked up by key and kind, or found by its window, which also
 * takes it out, so repeated calls give different answers. For the wait cursor, the headless UI
 * holds what each window shows, while the facts remember the cursor from before the first wait.
 */
#include "state/windows.h"

#include <gtest/gtest.h>

#include "platform/ui/headless_ui.h"

namespace {

using namespace kq::state;
using kq::Ref;

TEST(Rectangles, LookUpByKeyAndKind) {
  screencfg_facts cfg;
  ASSERT_TRUE(put_rect1(cfg, "normal", "toolbar", Ref{1}, {0, 0, 100, 20}));
  ASSERT_TRUE(put_rect1(cfg, "command", "toolbar", Ref{2}, {1, 1, 50, 10}));
  // The unknown kind is refused and stores nothing, so the count below stays at two.
  EXPECT_FALSE(put_rect1(cfg, "other", "toolbar", Ref{3}, {}));
  EXPECT_EQ(cfg.size(), 2u);
  auto r = get_rect(cfg, "toolbar", "normal");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->win, Ref{1});
  EXPECT_EQ(r->area, (rct{0, 0, 100, 20}));
  EXPECT_EQ(get_rect(cfg, "toolbar", "command")->win, Ref{2});
  EXPECT_FALSE(get_rect(cfg, "toolbar", "other"));
  EXPECT_FALSE(get_rect(cfg, "editor", "normal"));
}

TEST(Rectangles, TakeOutPrefersRectAndRemovesOnlyTheFirst) {
  screencfg_facts cfg;
  put_rect1(cfg, "command", "commdlg", Ref{5}, {});
  put_rect1(cfg, "normal", "editor", Ref{5}, {});
  put_rect1(cfg, "normal", "object", Ref{5}, {});
  auto k = get_rect1(cfg, Ref{5});
  ASSERT_TRUE(k);
  EXPECT_EQ(k->key, "editor");
  EXPECT_EQ(k->kind, "normal");
  EXPECT_EQ(cfg.count<rect>(), 1u);
  EXPECT_EQ(get_rect1(cfg, Ref{5})->key, "object");
  // Only now, with no rect of the window left, is the commrect found.
  k = get_rect1(cfg, Ref{5});
  ASSERT_TRUE(k);
  EXPECT_EQ(k->key, "commdlg");
  EXPECT_EQ(k->kind, "command");
  EXPECT_FALSE(get_rect1(cfg, Ref{5}));
  EXPECT_EQ(cfg.size(), 0u);
}

TEST(WaitCursor, NestedCallsPutBackTheFirstCursor) {
  kq::ui::HeadlessUi ui;
  const Ref w = ui.add_window({0, 0, 10, 10}, {0, 0, 10, 10});
  const Ref other = ui.add_window({0, 0, 10, 10}, {0, 0, 10, 10});
  main_facts m;
  ui.set_cursor(w, kq::ui::kIBeamCursor);
  // Nothing is saved yet, so the answer is the arrow although the window shows the I-beam.
  EXPECT_EQ(get_prev_cursor(m, w), kq::ui::kArrowCursor);

  set_wait_cursor(ui, m, w);
  EXPECT_EQ(ui.cursor(w), kq::ui::kWaitCursor);
  EXPECT_EQ(get_prev_cursor(m, w), kq::ui::kIBeamCursor);
  EXPECT_EQ(ui.pumps(), 2);
  set_wait_cursor(ui, m, w);  // a long command inside another
  // The inner call starts while the wait cursor shows; saving that one would lose the I-beam.
  EXPECT_EQ(get_prev_cursor(m, w), kq::ui::kIBeamCursor);
  EXPECT_EQ(m.count<prev_cursor>(), 1u);
  reset_cursor(ui, w);
  // Two waits need two resets: the first undoes only the inner one.
  EXPECT_EQ(ui.cursor(w), kq::ui::kWaitCursor);
  reset_cursor(ui, w);
  EXPECT_EQ(ui.cursor(w), kq::ui::kIBeamCursor);
  EXPECT_EQ(ui.pumps(), 6);

  // A window that never had the wait cursor gets the arrow.
  ui.set_cursor(other, kq::ui::kCrossCursor);
  reset_cursor(ui, other);
  EXPECT_EQ(ui.cursor(other), kq::ui::kArrowCursor);
  EXPECT_EQ(get_prev_cursor(m, other), kq::ui::kArrowCursor);
}

}  // namespace
