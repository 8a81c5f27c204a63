#include "parser/backtrack.h"

namespace kq::parser {

bool Parse::run(FnRef<bool()> body) {
  depth_ = 0;
  steps_ = 0;
  limit_hit_ = false;
  try {
    return body();
  } catch (const ParseLimit&) {
    depth_ = 0;
    limit_hit_ = true;
    return false;
  }
}

}  // namespace kq::parser
