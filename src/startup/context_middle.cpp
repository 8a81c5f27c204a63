// The middle part of kq::Context's members, built and destroyed.
#include "startup/context_middle.h"

namespace kq::startup {
ContextMiddle::ContextMiddle() = default;
ContextMiddle::~ContextMiddle() = default;
}  // namespace kq::startup
