/*
 * Builds the inflected forms of a base by spelling rules, and runs the same rules backwards to
 * guess bases from a word. When building, the `an` facts come first: they can rule a form out or
 * send it to the irregular source, and only then is an ending put on an adjusted stem. When
 * guessing, rmorpho strips endings and offers every base its rules allow without asking a
 * dictionary, so the caller must confirm each by building its forms. Building participle 2 changes
 * the caller's `an` table for a moment, so that table must be writable and not shared with a
 * parallel call.
 */
#include "lexicon/morphology.h"

#include <algorithm>
#include <array>

namespace kq::lexicon {

void get_an(AnTable& an, const std::vector<std::int32_t>& codes) {
  // Code 514 becomes kind 2, form 2, since 2 * 256 + 2 = 514. Facts are appended, so a caller that
  // wants a fresh table clears it first.
  for (std::int32_t c : codes) an.push_back({c / 256, c % 256});
}

bool has_an(const AnTable& an, int kind, int form_no) {
  return std::find(an.begin(), an.end(), AnFact{kind, form_no}) != an.end();
}

namespace {

bool doubles(const AnTable& an) {
  // The form number is not looked at: one fact of kind 2 switches doubling on for whichever form
  // is being built.
  return std::any_of(an.begin(), an.end(), [](const AnFact& f) { return f.kind == 2; });
}

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The letter before the last one is a consonant (false when there is none).
bool before_last_consonant(const Alphabet& a, std::string_view s) {
  return s.size() >= 2 && a.consonant(s[s.size() - 2]);
}

bool before_last_vowel(const Alphabet& a, std::string_view s) {
  return s.size() >= 2 && a.vowel(s[s.size() - 2]);
}

std::string without_last(std::string_view s) { return std::string(s.substr(0, s.size() - 1)); }

// check_letts: the last two letters are "sh" or "ch".
bool check_letts(std::string_view s) { return ends_with(s, "sh") || ends_with(s, "ch"); }

// Cases 2.1 and 2.2 of form N >= 2: absent, irregular, or left to the rule.
enum class FormKind { absent, irregular, regular };

FormKind form_kind_of(const FormRules& r, std::string_view base, FormClass cls, int n,
                     std::string& form) {
  // Kind 0 outranks kind 1. A form marked irregular for which no record is found falls through to
  // the regular rule.
  if (has_an(r.an, 0, n)) return FormKind::absent;
  if (has_an(r.an, 1, n) && r.irregular && r.irregular->irregular_form(base, cls, n, form))
    return FormKind::irregular;
  return FormKind::regular;
}

std::optional<std::string> first_form(const FormRules& r, std::string_view base) {
  // Form 1 can be absent but not irregular: a fact of kind 1 for it has no effect here.
  if (has_an(r.an, 0, 1)) return std::nullopt;
  return std::string(base);
}

std::optional<std::string> verb_past_regular(const FormRules& r, std::string_view base) {
  return check_lett_v(r.alpha, base, doubles(r.an)) + "ed";
}

// Participle 2 without a code of its own: the regular form 2 built with the
// first form-2 fact set aside, which then goes back at the front.
std::optional<std::string> verb_participle2_regular(const FormRules& r, std::string_view base) {
  // With only an(1, 2) in the table, form 2 is looked up as irregular. Form 4 must not inherit
  // that, so the fact is lifted out and the regular rule gives the base with "ed". Only the first
  // such fact is lifted; a second one for form 2 would still apply.
  auto it = std::find_if(r.an.begin(), r.an.end(), [](const AnFact& f) { return f.form_no == 2; });
  int kind = -1;
  if (it != r.an.end()) {
    kind = it->kind;
    r.an.erase(it);
  }
  // This goes back into v_form, but form 2 does not lead here again, so the recursion is one level
  // deep.
  auto form = v_form(r, base, 2);
  // Forms built later read the same table, so the fact has to return. Its position may change: (1,
  // 3), (1, 2) becomes (1, 2), (1, 3). The -1 means that nothing was lifted.
  if (kind != -1) r.an.insert(r.an.begin(), AnFact{kind, 2});
  return form;
}

}  // namespace

// Gives the stem that takes "es", or nullopt when a plain "s" is enough: "box" stays "box", "city"
// becomes "citi", and "day" gives nullopt because a vowel stands before the y.
std::optional<std::string> check_n_end(const Alphabet& a, std::string_view base) {
  if (base.empty()) return std::nullopt;
  char last = base.back();
  if (last == 's' || last == 'x') return std::string(base);
  if (last == 'y' && before_last_consonant(a, base)) return without_last(base) + "i";
  // The o needs a consonant before it: "hero" takes "es", "radio" only "s".
  if (last == 'o' && before_last_consonant(a, base)) return std::string(base);
  if (check_letts(base)) return std::string(base);
  return std::nullopt;
}

std::optional<std::string> check_v_end(const Alphabet& a, std::string_view base) {
  if (base.empty()) return std::nullopt;
  char last = base.back();
  // Wider than the noun rule: z counts as well, and o does so whatever letter stands before it.
  if (last == 's' || last == 'x' || last == 'z' || last == 'o') return std::string(base);
  if (last == 'y' && before_last_consonant(a, base)) return without_last(base) + "i";
  if (check_letts(base)) return std::string(base);
  return std::nullopt;
}

// Stem before "ed", "er" and "est". The cases exclude one another by the last letter: "bake" gives
// "bak", "study" gives "studi", and "stop" gives "stopp" when doubling is on.
std::string check_lett_v(const Alphabet& a, std::string_view base, bool dbl) {
  if (base.empty()) return {};
  char last = base.back();
  if (last == 'e') return without_last(base);
  if (last == 'y' && before_last_consonant(a, base)) return without_last(base) + "i";
  // Spelling alone cannot decide on doubling: "stop" and "visit" both end in a vowel and a
  // consonant, yet only the first doubles. The flag from the `an` table settles it.
  if (a.consonant(last) && before_last_vowel(a, base) && dbl) return std::string(base) + last;
  return std::string(base);
}

// Stem before "ing". Unlike check_lett_v it leaves y alone ("studying") and drops e only after a
// consonant: "bake" gives "bak", but "see" stays whole for "seeing".
std::string check1_lett_v(const Alphabet& a, std::string_view base, bool dbl) {
  if (base.empty()) return {};
  char last = base.back();
  if (last == 'e' && before_last_consonant(a, base)) return without_last(base);
  if (a.consonant(last) && before_last_vowel(a, base) && dbl) return std::string(base) + last;
  return std::string(base);
}

std::optional<std::string> n_form(const FormRules& r, std::string_view base, int n) {
  if (n == 1) return first_form(r, base);
  if (n != 2) return std::nullopt;
  std::string form;
  switch (form_kind_of(r, base, FormClass::n, 2, form)) {
    case FormKind::absent: return std::nullopt;
    case FormKind::irregular: return form;
    case FormKind::regular: break;
  }
  // "city" gives "citi" and so "cities"; "day" has no such stem and becomes "days".
  if (auto stem = check_n_end(r.alpha, base)) return *stem + "es";
  return std::string(base) + "s";
}

std::optional<std::string> v_form(const FormRules& r, std::string_view base, int n) {
  if (n == 1) return first_form(r, base);
  // Numbers 6 to 9 exist for "be" alone and are served by be_form.
  if (n < 2 || n > 5) return std::nullopt;
  std::string form;
  switch (form_kind_of(r, base, FormClass::v, n, form)) {
    case FormKind::absent: return std::nullopt;
    case FormKind::irregular: return form;
    case FormKind::regular: break;
  }
  switch (n) {
    case 2: return verb_past_regular(r, base);
    case 3: return check1_lett_v(r.alpha, base, doubles(r.an)) + "ing";
    case 4: return verb_participle2_regular(r, base);
    // Only form 5, the third person, can arrive here, since the range was checked above.
    default:
      if (auto stem = check_v_end(r.alpha, base)) return *stem + "es";
      return std::string(base) + "s";
  }
}

std::optional<std::string> adj_form(const FormRules& r, std::string_view base, int n) {
  if (n == 1) return first_form(r, base);
  if (n != 2 && n != 3) return std::nullopt;
  std::string form;
  switch (form_kind_of(r, base, FormClass::adj, n, form)) {
    case FormKind::absent: return std::nullopt;
    case FormKind::irregular: return form;
    case FormKind::regular: break;
  }
  // Adjectives share the stem rule of the verb past: "happy" gives "happier", and "big" with
  // doubling on gives "bigger".
  return check_lett_v(r.alpha, base, doubles(r.an)) + (n == 2 ? "er" : "est");
}

std::optional<std::string> adv_form(const FormRules& r, std::string_view base, int n) {
  if (n == 1) return first_form(r, base);
  if (n != 2 && n != 3) return std::nullopt;
  std::string form;
  switch (form_kind_of(r, base, FormClass::adv, n, form)) {
    case FormKind::absent: return std::nullopt;
    case FormKind::irregular: return form;
    case FormKind::regular: break;
  }
  // This test comes after the irregular look-up, so an adverb in "ly" can still have a stored
  // form. Otherwise it has no degrees; "fast" simply becomes "faster", with no change to the stem.
  if (base.size() < 2 || ends_with(base, "ly")) return std::nullopt;
  return std::string(base) + (n == 2 ? "er" : "est");
}

std::optional<std::string> class_form(const FormRules& r, FormClass cls, std::string_view base,
                                      int n) {
  switch (cls) {
    case FormClass::n: return n_form(r, base, n);
    case FormClass::v: return v_form(r, base, n);
    case FormClass::adj: return adj_form(r, base, n);
    case FormClass::adv: return adv_form(r, base, n);
  }
  return std::nullopt;
}

namespace {

// Upper bound for class_forms. It must agree with the numbers that the single-form functions
// accept, or forms would be left out of the walk.
int last_form_no(FormClass cls) {
  switch (cls) {
    case FormClass::n: return 2;
    case FormClass::v: return 5;
    default: return 3;
  }
}

}  // namespace

bool class_forms(const FormRules& r, FormClass cls, std::string_view base, FormFn each) {
  for (int n = 1; n <= last_form_no(cls); ++n) {
    // An absent form is passed over without a call, so the numbers the callback sees can have
    // gaps.
    if (auto f = class_form(r, cls, base, n); f && each(n, *f)) return true;
  }
  return false;
}

bool n_form(const FormRules& r, std::string_view base, FormFn each) {
  return class_forms(r, FormClass::n, base, each);
}
bool v_form(const FormRules& r, std::string_view base, FormFn each) {
  return class_forms(r, FormClass::v, base, each);
}
bool adj_form(const FormRules& r, std::string_view base, FormFn each) {
  return class_forms(r, FormClass::adj, base, each);
}
bool adv_form(const FormRules& r, std::string_view base, FormFn each) {
  return class_forms(r, FormClass::adv, base, each);
}

namespace {
// Form n sits at index n - 1. "was" stands twice, as form 2 and as form 8, so the text alone does
// not give the number.
constexpr std::array<std::string_view, 9> kBeForms = {"be", "was", "being", "been", "is",
                                                      "am", "are", "was",   "were"};
}

std::optional<std::string> be_form(int n) {
  if (n < 1 || n > 9) return std::nullopt;
  return std::string(kBeForms[n - 1]);
}

bool be_form(FormFn each) {
  for (int n = 1; n <= 9; ++n) {
    if (each(n, std::string(kBeForms[n - 1]))) return true;
  }
  return false;
}

// ---- recognition ----------------------------------------------------------

namespace {

using BaseFn = FnRef<bool(const std::string&)>;

// (c) of rcheck_lett_v: last a consonant, the one before the same letter, the
// one before that a vowel: the stem without its last letter.
bool undoubled(const Alphabet& a, std::string_view stem, std::string& base) {
  std::size_t n = stem.size();
  // "stopp" passes and gives "stop". A stem such as "fall" passes too and gives "fal", so callers
  // offer the unchanged stem as well. The length test comes first because three letters are read
  // from the end.
  if (n < 3 || !a.consonant(stem[n - 1]) || stem[n - 2] != stem[n - 1] || !a.vowel(stem[n - 3]))
    return false;
  base = without_last(stem);
  return true;
}

bool last_i_after_consonant(const Alphabet& a, std::string_view stem) {
  return !stem.empty() && stem.back() == 'i' && before_last_consonant(a, stem);
}

std::string i_to_y(std::string_view stem) { return without_last(stem) + "y"; }

// Reverse of check_n_end: from the part before "es" to the base, or nullopt when the rule would
// not have added "es". The stem must not be empty, because its last letter is read at once.
std::optional<std::string> rcheck_n_end(const Alphabet& a, std::string_view stem) {
  char last = stem.back();
  if (last == 's' || last == 'x') return std::string(stem);
  // The i is taken as a changed y only after a consonant: "citi" gives "city".
  if (last_i_after_consonant(a, stem)) return i_to_y(stem);
  if (last == 'o' && before_last_consonant(a, stem)) return std::string(stem);
  if (check_letts(stem)) return std::string(stem);
  return std::nullopt;
}

std::optional<std::string> rcheck_v_end(const Alphabet& a, std::string_view stem) {
  char last = stem.back();
  if (last == 's' || last == 'x' || last == 'z' || last == 'o') return std::string(stem);
  if (last_i_after_consonant(a, stem)) return i_to_y(stem);
  if (check_letts(stem)) return std::string(stem);
  return std::nullopt;
}

// rcheck_lett_v and rcheck_lett_adj: every case that applies, in order.
bool rcheck_lett_v(const Alphabet& a, std::string_view stem, BaseFn each) {
  // One stem can come from several bases, so all are offered: "stopp" yields "stoppe", "stop" and
  // "stopp", and "studi" yields "studie", "study" and "studi". Wrong ones are left for the caller
  // to reject.
  if (each(std::string(stem) + "e")) return true;
  if (last_i_after_consonant(a, stem) && each(i_to_y(stem))) return true;
  std::string base;
  if (undoubled(a, stem, base) && each(base)) return true;
  return each(std::string(stem));
}

bool rcheck1_lett_v(const Alphabet& a, std::string_view stem, BaseFn each) {
  // The e is restored only after a consonant, as check1_lett_v drops it only there: "bak" offers
  // "bake", while "see" offers just itself. There is no case for i, since y is kept before "ing".
  if (a.consonant(stem.back()) && each(std::string(stem) + "e")) return true;
  std::string base;
  if (undoubled(a, stem, base) && each(base)) return true;
  return each(std::string(stem));
}

}  // namespace

// The trials do not exclude one another: "works" is offered as noun form 2 and later as verb form
// 5. Their order is the order in which the caller meets the candidates.
bool rmorpho(const Alphabet& a, std::string_view word, FnRef<bool(const Candidate&)> each) {
  auto give = [&](const std::string& base, FormClass cls, int n) {
    return each(Candidate{base, cls, n});
  };
  // The stem of a trial, when the word ends with the ending and is at least
  // `min_stem` characters longer.
  auto stem_of = [&](std::string_view ending, std::size_t min_stem,
                     std::string_view& stem) -> bool {
    // The helpers that read the last letter need min_stem 1; with 0 the stem may be empty, as for
    // the word "s", and is passed on only as a base.
    if (word.size() < ending.size() + min_stem || !ends_with(word, ending)) return false;
    stem = word.substr(0, word.size() - ending.size());
    return true;
  };
  std::string_view stem;

  // 1, 2: noun plural.
  if (stem_of("es", 1, stem))
    if (auto b = rcheck_n_end(a, stem); b && give(*b, FormClass::n, 2)) return true;
  // Runs even when the "es" trial gave a base: "boxes" offers "box" first and then "boxe".
  if (stem_of("s", 0, stem) && give(std::string(stem), FormClass::n, 2)) return true;
  // 3: past and participle 2 (forms_2_4 for each base).
  if (stem_of("ed", 1, stem) && rcheck_lett_v(a, stem, [&](const std::string& b) {
        // Both numbers are offered for one base before the next base is tried, as the regular past
        // and participle 2 look alike.
        return give(b, FormClass::v, 2) || give(b, FormClass::v, 4);
      }))
    return true;
  // 4: participle 1.
  if (stem_of("ing", 1, stem) &&
      rcheck1_lett_v(a, stem, [&](const std::string& b) { return give(b, FormClass::v, 3); }))
    return true;
  // 5, 6: third person.
  if (stem_of("es", 1, stem))
    if (auto b = rcheck_v_end(a, stem); b && give(*b, FormClass::v, 5)) return true;
  if (stem_of("s", 0, stem) && give(std::string(stem), FormClass::v, 5)) return true;
  // 7, 8: adjective comparative and superlative.
  if (stem_of("er", 1, stem) &&
      rcheck_lett_v(a, stem, [&](const std::string& b) { return give(b, FormClass::adj, 2); }))
    return true;
  // "biggest" leaves "bigg", which offers "bigge", "big" and "bigg" in that order.
  if (stem_of("est", 1, stem) &&
      rcheck_lett_v(a, stem, [&](const std::string& b) { return give(b, FormClass::adj, 3); }))
    return true;
  // 9, 10: adverb comparative and superlative.
  if (stem_of("er", 0, stem) && give(std::string(stem), FormClass::adv, 2)) return true;
  // adv_form adds its endings without touching the stem, so what is left is the only possible
  // base.
  if (stem_of("est", 0, stem) && give(std::string(stem), FormClass::adv, 3)) return true;
  // False says only that no callback stopped the walk; candidates may well have been given.
  return false;
}

}  // namespace kq::lexicon
