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

bool member_prop(const state::State& s, const prop& tp, const std::vector<prop>& props);
bool member_prop2(const prop& tp, const std::vector<prnam>& fields, const std::vector<propval>& values);
bool compare_obj5(const state::State& s, const std::vector<prop>& tprops, const std::vector<prop>& props);
bool compare_obj5a(Context& ctx, const std::vector<prop>& tprops, const recbody& body);

}  // namespace kq::records
