/*
 * Reads back the variable names that a wh-question's phrases carry, and turns words into numbers.
 * The single-phrase functions answer only for a bare name or a named phrase. take_det_var1 instead
 * walks the noun phrases of a whole sentence, with first_det_var ending the walk at the first
 * named determiner. Names for a predicate or direct object come back with the first letter
 * lowered, while a determiner's name can also be had as stored.
 */
#include "parser/question_vars.h"

#include "parser/pred_form.h"
#include "platform/text/case_map.h"
#include "terms/accessors.h"

namespace kq::parser {

namespace {

// The name of the first n(Determ, _, _) whose determiner is a variable.
template <class Walk>
std::optional<std::string> first_det_var(Walk walk) {
  std::optional<std::string> name;
  walk([&](const nounp1& np) {
    const auto* n = np.get_if<nounp1_n>();
    if (!n) return false;
    // An unnamed determiner sets name back to nullopt, so the walk has to stop at the first true:
    // one more call could wipe out the name just found.
    name = take_det_var2(*n->det);
    return name.has_value();
  });
  return name;
}

}  // namespace

std::optional<std::string> varname_str(std::string_view name) {
  // There is no first character to lower in an empty name, so a phrase named "" counts as having
  // no variable here, though take_det_var2 still returns "".
  if (name.empty()) return std::nullopt;
  std::string out(name);
  out[0] = text::to_lower(out[0]);
  return out;
}

std::optional<std::string> take_pp_var(const predp& pred) {
  if (const auto* f = pred.get_if<named>()) return varname_str(f->name);
  if (const auto* fp = pred.get_if<predp_fp>()) return varname_str(fp->name);
  return std::nullopt;
}

std::optional<std::string> take_do_var(const dirobj& obj) {
  if (const auto* f = obj.get_if<named>()) return varname_str(f->name);
  if (const auto* fd = obj.get_if<dirobj_fd>()) return varname_str(fd->name);
  return std::nullopt;
}

std::optional<std::string> take_det_var2(const determ& det) {
  if (const auto* f = det.get_if<named>()) return f->name;
  if (const auto* fd = det.get_if<determ_fd>()) return fd->name;
  return std::nullopt;
}

std::optional<std::string> take_det_var(const determ& det) {
  auto name = take_det_var2(det);
  return name ? varname_str(*name) : std::nullopt;
}

std::optional<std::string> take_det_var1(std::string_view kind, const sent& s) {
  auto subject = [&](auto fn) { terms::get_subjnounp(s, fn); };
  // The objects, and those of a modal's infinitive ("how many apples can
  // John buy?").
  auto objects = [&](auto fn) {
    // A modal's object is itself a verb phrase, which fn turns down, so the search goes one level
    // down into that phrase's own direct object.
    terms::get_dirobjnounp(s, [&](const nounp1& np) {
      if (fn(np)) return true;
      const auto* vp = np.get_if<verb_phrase>();
      return vp && terms::get_dirobjnounp_(*vp->dobj, fn);
    });
  };
  // The parser turns a passive into active form but keeps the passive mark: in "how many apples
  // are bought by John" the apples end up as direct object, so "sa" has to search the objects.
  if (kind == "sa") return chk_p_v(s) ? first_det_var(objects) : first_det_var(subject);
  if (kind == "doa") return chk_p_v(s) ? first_det_var(subject) : first_det_var(objects);
  // The indirect objects, and those of a modal's infinitive ("with how many
  // friends can John swim?").
  if (kind == "ioa")
    return first_det_var([&](auto fn) {
      // The infinitive is searched only when the sentence's own indirect objects gave no name;
      // going on after a hit could overwrite it.
      if (terms::get_indirobjnp_p(s, [&](const nounp1& np, const std::string&) { return fn(np); }))
        return;
      terms::get_dirobjnounp(s, [&](const nounp1& np) {
        const auto* vp = np.get_if<verb_phrase>();
        return vp && terms::get_indirobjnpl_p_(*vp->iobj, [&](const nounps& list, const std::string&) {
                 return terms::get_indirobjnp_p_(list, fn);
               });
      });
    });
  return std::nullopt;
}

std::optional<double> number_word(std::string_view word) {
  static constexpr std::pair<std::string_view, int> kWords[] = {
      {"zero", 0},     {"one", 1},      {"two", 2},        {"three", 3},     {"four", 4},
      {"five", 5},     {"six", 6},      {"seven", 7},      {"eight", 8},     {"nine", 9},
      {"ten", 10},     {"eleven", 11},  {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14},
      {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19},
      {"twenty", 20},  {"thirty", 30},  {"forty", 40},     {"fifty", 50},    {"sixty", 60},
      {"seventy", 70}, {"eighty", 80},  {"ninety", 90},    {"hundred", 100}, {"thousand", 1000},
  };
  // The match is exact and on single words: "twenty" gives 20.0, "Twenty" and "twenty-one" give
  // nullopt. "zero" gives an optional holding 0.0, which still tests as true.
  for (const auto& [w, n] : kWords)
    if (w == word) return static_cast<double>(n);
  return std::nullopt;
}

std::optional<double> is_num(const words1& word) {
  if (const auto* r = word.get_if<words1_r>()) return r->value;
  if (const auto* i = word.get_if<words1_i>()) return static_cast<double>(i->value);
  if (word.is<words1_e>()) return 0.0;
  // The form is looked up, not the base, so a spelled-out "three" counts as 3.0 like a numeric
  // slot.
  if (const auto* w = word.get_if<words1_w>()) return number_word(w->form);
  return std::nullopt;
}

}  // namespace kq::parser
