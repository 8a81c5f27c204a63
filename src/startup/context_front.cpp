// The first part of kq::Context's members, built and destroyed.
#include "startup/context_front.h"

namespace kq::startup {
ContextFront::ContextFront() = default;
ContextFront::~ContextFront() = default;
}  // namespace kq::startup
