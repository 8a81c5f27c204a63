/*
 * Checks how a file name is joined to the program folder and which work modes satisfy an asked
 * one, both from facts in the main table of State.
 */
#include "state/record_services.h"

#include <gtest/gtest.h>

#include "state/state.h"

namespace {

using namespace kq::state;

TEST(RecordServices, FoldersAndWorkMode) {
  State s;
  EXPECT_EQ(get_exe_dir(s), "");
  EXPECT_EQ(add_exe_path(s, "kqbin.cfg"), "kqbin.cfg");
  s.main.add(exe_dir{"/p/"});
  s.main.add(exe_dir{"/q/"});
  // The first exe_dir counts.
  EXPECT_EQ(add_exe_path(s, "kqbin.cfg"), "/p/kqbin.cfg");

  // Asking for edit_search accepts edit or search, but not the reverse; case matters.
  struct {
    const char* mode;
    const char* asked;
    bool ok;
  } cases[] = {
      {"edit", "edit_search", true}, {"search", "edit_search", true},
      {"import", "edit_search", false}, {"import", "import", true},
      {"edit_search", "edit", false},   {"Import", "import", false},
  };
  for (const auto& c : cases) {
    State m;
    m.main.add(w_mode{c.mode});
    EXPECT_EQ(chk_mode(m, c.asked), c.ok) << c.mode << " " << c.asked;
  }
  EXPECT_FALSE(chk_mode(State{}, "import"));
}

}  // namespace
