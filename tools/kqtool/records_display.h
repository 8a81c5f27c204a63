#pragma once
// The record display forms of `kqtool records` (records_display.cpp).

#include <iosfwd>

#include "kqtool.h"

namespace kq::tool {

// True when `form` is one of them ("fit", "plot", "link").
bool is_display_form(const std::string& form);
// Runs one (args[0] is the form); the exit code as for a subcommand.
int run_records_display(const Args& args, std::ostream& out);

}  // namespace kq::tool
