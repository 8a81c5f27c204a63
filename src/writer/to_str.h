#pragma once
// to_str: a phrase held by the inference engine as English text, without the
// leading blank. The back end of the built-in function "to_str".
//
// The engine term is reached through EnginePhrase, which the inference
// engine implements over its own term and binding runtime.

#include <optional>
#include <string>
#include <string_view>

#include "platform/fn_ref.h"
#include "syntax/sterm.h"
#include "writer/services.h"

namespace kq::writer {

class EnginePhrase {
 public:
  // One phrase kind: takes the term as c(tag, Parts) (an unbound term is
  // bound to c(T, P), an unbound tag to `tag`; another alternative or another
  // tag fails), turns it into its stored form under a new, empty binding
  // environment and calls `use` with that. When a step fails or `use`
  // returns false, every binding made here is undone and the result is
  // false; the engine's variable counter is not put back. RunError (0 for a
  // break, 1040 for an unbound value) passes through.
  virtual bool as_kind(std::string_view tag, FnRef<bool(const terms::sterm&)> use) = 0;
  // The word case: the stored form of the term as it is; nullopt when it
  // does not convert. RunError passes through.
  virtual std::optional<terms::sterm> as_stored() = 0;

 protected:
  ~EnginePhrase() = default;
};

// Tries the kinds "sp", "np", "np1", "pp", "vp", "vp1", "do", "am", "a1",
// "io", "pr", "d" in this order, each through its converter and writer from
// the empty text, then the term as one word. The first non-empty text wins,
// less its first character. nullopt when no case gives a text.
std::optional<std::string> to_str(const Services& s, EnginePhrase& term);

}  // namespace kq::writer
