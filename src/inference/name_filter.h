#pragma once
// A quick reject of candidate clauses by proper names: a goal whose proper
// names must each be matched by some part of a clause head skips a ground
// head that holds nothing any of them could match, without the full walk.

#include <cstdint>
#include <string>
#include <vector>

#include "inference/engine.h"

namespace kq::inference {

class NameFilter {
 public:
  // The filter of a goal's arguments; inactive (rejects nothing) when the
  // goal holds no proper name that every match must meet, when a part of the
  // goal could make a full match raise an error or have an effect, or when
  // eq or is facts could equate phrases.
  NameFilter(Engine& e, terml args);
  bool active() const { return !names_.empty(); }
  // True only when unify_terml(args, head) is sure to fail without an error.
  bool rejects(const terms::sterml& head) const;

 private:
  struct Name {
    std::vector<std::string> words;
    std::string text;  // empty: none
    bool has_text = false;
  };
  struct HeadWalk;
  Engine& e_;
  std::vector<Name> names_;  // at most 64
  std::uint64_t all_ = 0;
};

}  // namespace kq::inference
