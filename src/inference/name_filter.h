#pragma once
// A quick reject of candidate clauses by proper names: a goal whose proper
// names must each be matched by some part of a clause head skips a ground
// head that holds nothing any of them could match, without the full walk.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "context/context.h"
#include "inference/engine.h"
#include "kb/head_names.h"
#include "syntax/sterm.h"
#include "terms/kbentry.h"

namespace kq::inference {

// The parts of each decoded clause head a proper name can meet, each kept
// with the decoded entry it was read from (a summary whose entry is gone is
// read again).
struct HeadNameCache {
  struct Item {
    std::weak_ptr<const terms::kbentry> entry;
    bool closed = false;  // no variable, no labelled phrase
    std::vector<const terms::sterm*> leaves;
    // The leaves again, each with its place (see NameFilter::Name); a leaf
    // under a form whose cases may pair it elsewhere has no place and may
    // meet a name anywhere. Kept also for heads with variables (no labelled
    // phrase): a variable meets whatever lies at or below its place (one
    // with no place: everything).
    struct Placed {
      const terms::sterm* leaf = nullptr;
      std::vector<std::int32_t> place;
      bool anywhere = false;
      std::optional<std::string> text;  // its text for is_a, read once
    };
    bool placed_ok = false;
    std::vector<Placed> placed;
    std::vector<std::vector<std::int32_t>> var_places;
    std::vector<std::string> var_names;
  };
  std::unordered_map<std::uint32_t, Item> items;
};

class NameFilter {
 public:
  static constexpr std::int32_t kListItem = -1;

  // The filter of a goal's arguments; inactive (rejects nothing) when the
  // goal holds no proper name that every match must meet, when a part of the
  // goal could make a full match raise an error or have an effect, or when
  // eq or is facts could equate phrases.
  NameFilter(Engine& e, terml args);
  bool active() const { return !names_.empty(); }
  // True only when matching the arguments with the head of the clause at ref
  // (c(Name, HeadArgs)) is sure to fail without an error.
  bool rejects(Context& ctx, const terms::sterm& head, Ref ref) const;
  // Narrower, true also when a proper name or a noun that every match of the
  // goal must meet meets no part of the head in its own place. A phrase's
  // parts are matched only with the parts of a phrase in the same argument
  // place, an item of a coordinated list only with an item of a list, a
  // stored variable with what lies at its place; so each must meet a leaf
  // reached by the same places or a variable on the way. Heads with
  // variables count too, unless one is also a program variable's name.
  bool placed_active() const { return !names_.empty() || !nouns_.empty(); }
  bool rejects_by_place(Context& ctx, const terms::sterm& head, Ref ref) const;
  // The names for the store to narrow the candidates by (see
  // kb::NameNarrowing): those rejects() asks for, with the table of is_a.
  kb::NameNarrowing narrowing(const parser::Relations* relations) const;

 private:
  struct Name {
    std::vector<std::string> words;
    std::string text;  // empty: none
    bool has_text = false;
    // From the goal's argument index down: the index of each phrase part,
    // kListItem for an item of a coordinated list. None under a
    // single-determiner phrase (it may stand for its word slot).
    std::vector<std::int32_t> place;
    bool placed = false;
  };
  // A noun w(_, Base, n(_), _) of the goal, with its place.
  struct Noun {
    std::string base;
    std::vector<std::int32_t> place;
  };
  bool meets(const Name& n, const terms::sterm& leaf) const;
  bool meets(const Name& n, const HeadNameCache::Item::Placed& leaf) const;
  bool meets(const Noun& n, const HeadNameCache::Item::Placed& leaf) const;
  const HeadNameCache::Item* head_item(Context& ctx, const terms::sterm& head, Ref ref,
                                       HeadNameCache::Item& scratch) const;
  Engine& e_;
  std::vector<Name> names_;
  std::vector<Noun> nouns_;
};

}  // namespace kq::inference
