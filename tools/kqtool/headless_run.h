#pragma once
// What the subcommands that run a text through the dialogue share: reading
// a file or standard input ("-"), the scripted answers and the box lines.

#include <ostream>
#include <string>
#include <string_view>

#include "dialogue/dialogs.h"
#include "platform/ui/headless_ui.h"

namespace kq {
struct Context;
}

namespace kq::tool {

// The task window as the shell has it at start: maximised to 1024x720 at
// (0,0) with frame metrics 0. remember_task remembers its "screen", "task"
// and "toolbar" rectangles as the shell does, so that the dialogs placed
// over it are shown.
inline constexpr ui::rct kTask{0, 0, 1024, 720};
inline constexpr ui::rct kToolbar{0, 0, 1024, 28};
void remember_task(Context& ctx, ui::winhandle task);

// The whole file (standard input for "-"); false when it cannot be read.
bool read_all(const std::string& name, std::string& out);
// The answers file's lines queued on the UI and, for trace steps, on the
// dialogs; false (saying why on std::cerr) for a line of another form.
bool script(ui::HeadlessUi& ui, dialogue::UiDialogs& dialogs, const std::string& text);
// The answers file `file` (none when empty) read and scripted; false after
// saying why on std::cerr, as "TOOL: cannot read FILE" when it cannot be read.
bool load_answers(ui::HeadlessUi& ui, dialogue::UiDialogs& dialogs, const std::string& file,
                  std::string_view tool);
// One line per box shown, in order.
// The boxes shown, from the `from`-th (0: all), one a line.
void print_boxes(const ui::HeadlessUi& ui, std::ostream& out, std::size_t from = 0);

}  // namespace kq::tool
