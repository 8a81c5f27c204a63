// The last part of kq::Context's members, built and destroyed.
#include "startup/context_back.h"

namespace kq::startup {
ContextBack::ContextBack() = default;
ContextBack::~ContextBack() = default;
}  // namespace kq::startup
