#pragma once
// RunError: a run-time error with its number. Caught only where the behaviour
// catches it (the dialogue loop, a chain, the virtual machine, a forecast).
// Number 0 is a user break.

#include <stdexcept>
#include <string>

namespace kq {

class RunError : public std::runtime_error {
 public:
  explicit RunError(int code, std::string detail = {})
      : std::runtime_error("run-time error " + std::to_string(code) +
                           (detail.empty() ? "" : ": " + detail)),
        code_(code),
        detail_(std::move(detail)) {}
  int code() const noexcept { return code_; }
  const std::string& detail() const noexcept { return detail_; }

 private:
  int code_;
  std::string detail_;
};

}  // namespace kq
