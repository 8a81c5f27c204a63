#pragma once
// What the `kb` and `records` commands share: errors said in the words the
// window gives them, and the result of a check.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/run_error.h"

namespace kq {
struct Context;
}

namespace kq::tool {

// The error messages of "quadel.err" in the current folder (the program
// folder), as the start reads them. Without the file an error keeps its
// number ("Error 1329."), as in the window.
void load_error_messages(Context& ctx);

// "TOOL: " and the words of `e` (dialogue::error_text), one line.
std::string error_line(const Context& ctx, std::string_view tool, const RunError& e);

// The faults of a check, one a line, or "ok" when there is none and no
// damage was found (`damaged`: said on standard error). The exit code: 0
// for "ok", else 1.
int print_check(std::ostream& out, const std::vector<std::string>& faults, bool damaged);

}  // namespace kq::tool
