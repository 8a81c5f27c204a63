#pragma once
// Word analysis and generation over the open dictionary.
//
// An analysis is a base word, its word class `part` and a form number
// (noun 1-2, verb 1-5 and "be" 1-9, adjective and adverb 1-3, the other
// classes 1, `unknown` 0). The working facts `an` and `formflag` live in
// ctx.lexicon (see lexicon.h); every function here reads and changes them as
// described. With no dictionary open, the dictionary cases give nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"
#include "syntax/part.h"
#include "platform/facts/describe.h"
#include "platform/fn_ref.h"

namespace kq::lexicon {

using AnalysisFn = FnRef<bool(const std::string& base, const part& cls, int form_no)>;
using WordFormFn = FnRef<bool(const std::string& form, int form_no)>;

// Analysing direction: every analysis of `word`, in this order: stored base
// words (form 1), stored irregular forms, regular forms proposed by rmorpho
// and confirmed by generating the base's forms again, and last, only when
// none of those answered, (word, unknown, 0). The empty word gives only
// ("", unknown, 0). A word longer than the key length of "ndic" is never
// taken for a stored base word. Returns whether `each` stopped the walk.
bool ddic(Context& ctx, std::string_view word, AnalysisFn each);

// Generating direction: every form of the dictionary word `base` stored with
// exactly the class `cls` (codes in the same order); ("", unknown) gives
// ("", 0); an `unknown` base that gave nothing gives (base, 0).
bool ddic(Context& ctx, std::string_view base, const part& cls, WordFormFn each);

// The first analysis of `word` whose class equals `cls` exactly: its base and
// form number.
struct BaseForm {
  std::string base;
  int form_no = 0;
  friend bool operator==(const BaseForm&, const BaseForm&) = default;
};
std::optional<BaseForm> check_word(Context& ctx, std::string_view word, const part& cls);

// All forms of `base` as `cls`, in ascending form number (absent forms
// skipped). Refills the `an` table from the class's codes first.
bool check_forms(Context& ctx, std::string_view base, const part& cls, WordFormFn each);
// The one form with that number, or nullopt.
std::optional<std::string> check_forms(Context& ctx, std::string_view base, const part& cls,
                                       int form_no);

// Adds the fact formflag unless it is there.
void set_formflag(Context& ctx);
// Adds an(Code div 256, Code mod 256) at the end of the table per code.
void get_an(Context& ctx, const intlist& codes);
// an(Kind, FormNo) holds.
bool an(const Context& ctx, int kind, int form_no);
// The FormNo of each an(Kind, _) fact in table order, until each returns true.
bool an(const Context& ctx, int kind, FnRef<bool(int form_no)> each);

// Same class among n, v, adj, adv whatever the codes; else equal terms.
bool eq_parts(const part& a, const part& b);

// Form names.
struct v_chars {
  std::string name;
  KQ_TERM(v_chars, "v_chars", name);
};
struct n_chars {
  std::string name;
  KQ_TERM(n_chars, "n_chars", name);
};
struct adj_chars {
  std::string name;
  KQ_TERM(adj_chars, "adj_chars", name);
};
struct adv_chars {
  std::string name;
  KQ_TERM(adv_chars, "adv_chars", name);
};
struct no_chars {
  KQ_TERM(no_chars, "n");
};
struct wchars : facts::Variant<v_chars, n_chars, adj_chars, adv_chars, no_chars> {
  using Variant::Variant;
};

// The name of form `form_no` of `base` in the class `cls`; nullopt for a
// combination without a name (a verb other than "be" with 6 to 9, ...).
std::optional<wchars> restore_chars(const part& cls, int form_no, std::string_view base);

}  // namespace kq::lexicon
