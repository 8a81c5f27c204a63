#pragma once
// Template matching: does a stored record match the search template?
//
// - A template field with an empty value matches anything; a value may
//   have "*" at its start and/or end (any other "*" is a plain character);
//   record texts are lower-cased before they are compared (the template is
//   lower case already); byte order, a proper prefix first.
// - With comparison(Field, Kind, "interval") a value holding "<" is a range
//   "Lower<Upper", bounds inclusive, an empty bound open; Kind "re" compares
//   real numbers (a text that is not a number never matches).
// - A list value matches when each template element is found among the
//   record's elements.
// - Fields of kinds other than "list" compare as single values, whatever
//   the kind is called ("multiline", "source", ...); compact records compare
//   list fields as full records do, and take no ranges.
// Pure tests, except that templ_m clears `del_flag` after a comparison that
// matched. templ_rm and compact records read the database.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ref.h"
#include "records/record_terms.h"

namespace kq {
struct Context;
}
namespace kq::state {
struct State;
}

namespace kq::records {

// compare 1: the record matches the template; compare 0: always true.
bool templ_m(Context& ctx, const tmpl& t, const dbrecord& rec, int compare);
bool templ_rm(Context& ctx, const tmpl& t, Ref ref, int compare);

bool compare_str(std::string_view pattern, std::string_view text);
// REQUIRES: text lower-cased.
bool check_wild(std::string_view pattern, std::string_view text);
bool compare_str1(const state::State& s, std::string_view field, std::string_view pattern,
                  std::string_view text);
bool compare_interval(std::string_view kind, std::string_view lower, std::string_view upper,
                      std::string_view text);
bool compare_strlist(const std::vector<std::string>& patterns, const std::vector<std::string>& texts);
bool member_lo(std::string_view pattern, const std::vector<std::string>& texts);

// A template prepared for testing many records (a search's walk): the same
// answer as templ_m(ctx, t, rec, 1), del_flag included, with the work on
// the template itself (its wildcards, its fields' interval settings) done
// once. REQUIRES: `t` and the settings outlive it unchanged.
class TemplateMatcher {
 public:
  TemplateMatcher(const state::State& s, const tmpl& t);
  bool operator()(Context& ctx, const dbrecord& rec) const;

  // One wildcard pattern, its "*" taken off.
  struct Wild {
    std::string_view core;
    bool open_start = false, open_end = false, any = false;
    explicit Wild(std::string_view pattern);
    bool matches(std::string_view text) const;  // as compare_str
  };

 private:
  // How a template field is tested: a single value by its pattern, a range
  // of an interval setting, a list by its elements, or as member_prop does.
  enum class How { single, range, list, other };
  struct Field {
    const prop* tp = nullptr;
    const prop_pr* t = nullptr;
    How how = How::other;
    Wild wild{std::string_view()};
    std::vector<Wild> elements;
    // A range: the setting's kind ("re": numbers), its bounds as texts, and
    // as numbers (a bound that is no number matches nothing).
    bool numbers = false;
    std::string_view lower, upper;
    bool lower_ok = true, upper_ok = true;
    double lower_n = 0, upper_n = 0;
    bool in_range(std::string_view folded) const;
  };
  const tmpl& t_;
  const state::State& s_;
  Wild type_;
  bool fast_;  // one object of prop_pr fields: the prepared test applies
  std::vector<Field> fields_;
};

bool member_prop(const state::State& s, const prop& tp, const std::vector<prop>& props);
bool member_prop2(const prop& tp, const std::vector<prnam>& fields, const std::vector<propval>& values);
bool compare_obj5(const state::State& s, const std::vector<prop>& tprops, const std::vector<prop>& props);
bool compare_obj5a(Context& ctx, const std::vector<prop>& tprops, const recbody& body);

}  // namespace kq::records
