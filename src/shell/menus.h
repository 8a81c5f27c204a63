#pragma once
// The resources of the task window as data: its menu (10097), the editor
// menu (10072), the toolbar, the accelerators (9001). The Qt side builds its
// menus, buttons and shortcuts from these; the task window's dispatcher
// walks the cases of task_menu() (shell.h).

#include <string_view>
#include <vector>

namespace kq::shell {

class Shell;

// One case of a menu command: true when its steps succeed. When a case
// fails, the next case of the same id is tried (the dispatcher).
using MenuCase = bool (*)(Shell&);

// A row of a menu: a popup opens the rows of depth + 1 that follow it.
struct MenuRow {
  enum Kind { popup, item, separator };
  int depth = 0;
  Kind kind = item;
  int id = 0;
  std::string_view caption;  // "&" marks the access key
  std::string_view key;      // the key name shown at the right
  std::vector<MenuCase> cases;
  bool enabled = true;  // the initial state (editor menu)
};

// The task window's menu, every command with its cases in order.
const std::vector<MenuRow>& task_menu();
// The editor windows' menu with its initial states.
const std::vector<MenuRow>& editor_menu();

// Toolbar buttons from left to right; id 0 is a separator. The text is
// "tooltip;help line".
struct ToolButton {
  int id = 0;
  std::string_view text;
};
const std::vector<ToolButton>& toolbar();
std::string_view tooltip(const ToolButton& b);    // before the first ";"
std::string_view help_text(const ToolButton& b);  // after it

// The accelerator table: key names as "F3", "Alt+F3", "Shift+Del", ...
struct Accelerator {
  std::string_view key;
  int id = 0;
};
const std::vector<Accelerator>& accelerators();
// The id a key issues; 0 for a key not in the table.
int accelerator_id(std::string_view key);

}  // namespace kq::shell
