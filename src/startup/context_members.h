#pragma once
// The members of kq::Context in three parts, each built and destroyed in a
// file of its own (context_front.cpp, context_middle.cpp, context_back.cpp)
// so that no one file compiles every subsystem's tables. Declared in the
// order of the old by-value members, so that they are built and destroyed in
// the same order.

#include "startup/context_back.h"
#include "startup/context_front.h"
#include "startup/context_middle.h"
