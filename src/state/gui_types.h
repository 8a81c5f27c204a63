#pragma once
// The GUI layer's types that the state tables hold.

#include "platform/ui/ui.h"

namespace kq::state {

// Handle of a window, written in the reference form ("~" and hex digits); in
// a saved file it is the handle of an earlier run and means nothing.
using window = kq::ui::winhandle;
// rct(Left, Top, Right, Bottom).
using rct = kq::ui::rct;

}  // namespace kq::state
