#pragma once
// The number of the kq::RunError a call raises, or -1 when it raises none.

#include "platform/text/run_error.h"

namespace kq::test_support {

template <class F>
int error_of(F&& f) {
  try {
    f();
  } catch (const RunError& e) {
    return e.code();
  }
  return -1;
}

}  // namespace kq::test_support
