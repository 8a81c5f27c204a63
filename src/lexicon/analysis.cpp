/*
 * Turns a word into its base, class and form number, and a base back into its forms, by joining
 * stored dictionary entries with the spelling rules of morphology. Analysis lets rmorpho propose
 * bases, then generates the forms of each stored entry, and reports a proposal only when text and
 * number both agree. check_forms clears and refills the shared `an` table before the rules read
 * it. Both ddic walks lower formflag at the start and raise it before handing on a dictionary
 * answer, which decides whether the `unknown` answer follows. A callback that returns true ends
 * the walk.
 */
#include "lexicon/analysis.h"

#include "lexicon/lexicon.h"
#include "lexicon/morphology.h"
#include "lexicon/store.h"

namespace kq::lexicon {

namespace {

// The code list a verb "be" must carry, compared whole and in order. Split by 256, 258 gives an(1,
// 2) and 265 gives an(1, 9), so forms 2 to 9 are all marked irregular.
const intlist kBeCodes = {258, 259, 260, 261, 262, 263, 264, 265};

std::optional<FormClass> form_class(const part& p) {
  if (p.is<part_n>()) return FormClass::n;
  if (p.is<part_v>()) return FormClass::v;
  if (p.is<part_adj>()) return FormClass::adj;
  if (p.is<part_adv>()) return FormClass::adv;
  return std::nullopt;
}

const intlist* codes_of(const part& p) {
  if (auto* x = p.get_if<part_n>()) return &x->codes;
  if (auto* x = p.get_if<part_v>()) return &x->codes;
  if (auto* x = p.get_if<part_adj>()) return &x->codes;
  if (auto* x = p.get_if<part_adv>()) return &x->codes;
  return nullptr;
}

part empty_part(FormClass c) {
  switch (c) {
    case FormClass::n: return part_n{};
    case FormClass::v: return part_v{};
    case FormClass::adj: return part_adj{};
    case FormClass::adv: return part_adv{};
  }
  return part_unknown{};
}

// The irregular forms of the open dictionary: the records filed under the
// base in "andic1", in index order.
class DicIrregular final : public IrregularSource {
 public:
  explicit DicIrregular(Context& ctx) : ctx_(ctx) {}
  bool irregular_form(std::string_view base, FormClass cls, int form_no,
                      std::string& form) override {
    const std::vector<Ref> refs = andic1_refs(ctx_, base);
    for (Ref r : refs) {
      const anom& a = anom_at(ctx_, r);
      // One key can bring several records, so base, class and number must all match; the first
      // match in index order wins. The class is compared without its codes.
      if (a.base == base && form_class(a.cls) == cls && a.form_no == form_no) {
        form = a.form;
        return true;
      }
    }
    return false;
  }

 private:
  Context& ctx_;
};

// A base that "ndic" can hold: one no longer than its key length, so that a
// cut key never stands for another word.
bool fits_ndic(const std::optional<DicTrees>& trees, std::string_view base) {
  return trees && base.size() <= trees->ndic_key_len;
}

// A copy: the consumer may change the dictionary (and the memo) between two
// answers.
std::vector<Ref> ndic_copy(Context& ctx, const std::optional<DicTrees>& trees,
                           std::string_view key) {
  if (!fits_ndic(trees, key)) return {};
  return ndic_refs(ctx, key);
}

}  // namespace

void set_formflag(Context& ctx) { ctx.lexicon.formflag = true; }

void get_an(Context& ctx, const intlist& codes) { lexicon::get_an(ctx.lexicon.an, codes); }

bool an(const Context& ctx, int kind, int form_no) { return has_an(ctx.lexicon.an, kind, form_no); }

bool an(const Context& ctx, int kind, FnRef<bool(int form_no)> each) {
  // The walk runs over a copy, because a callback that generates forms clears and refills the live
  // table.
  const AnTable facts = ctx.lexicon.an;
  for (const AnFact& f : facts)
    if (f.kind == kind && each(f.form_no)) return true;
  return false;
}

bool eq_parts(const part& a, const part& b) {
  auto ca = form_class(a), cb = form_class(b);
  // When only one side is an open class, the empty optional differs from the filled one and the
  // result is false.
  if (ca || cb) return ca == cb;
  return a == b;
}

bool check_forms(Context& ctx, std::string_view base, const part& cls, WordFormFn each) {
  Lexicon& lx = ctx.lexicon;
  lx.an.clear();
  // The count rises even when no form follows, since the table has been emptied by then.
  ++lx.an_sets;
  auto give = [&](int n, const std::string& f) { return each(f, n); };
  if (auto c = form_class(cls)) {
    if (*c == FormClass::v && base == "be") {
      // "be" skips the spelling rules: its forms come from a fixed list and `an` stays empty. With
      // other codes it has no forms at all.
      if (*codes_of(cls) != kBeCodes) return false;
      return be_form(give);
    }
    lexicon::get_an(lx.an, *codes_of(cls));
    DicIrregular irr(ctx);
    // The rules work on the context's own table, not on a copy, so its content outlives this call.
    FormRules rules{lx.alphabet, lx.an, &irr};
    return class_forms(rules, *c, base, give);
  }
  if (cls.is<part_unknown>()) return false;
  // The remaining classes do not inflect: the base itself is their form 1.
  return each(std::string(base), 1);
}

std::optional<std::string> check_forms(Context& ctx, std::string_view base, const part& cls,
                                       int form_no) {
  Lexicon& lx = ctx.lexicon;
  lx.an.clear();
  ++lx.an_sets;
  if (auto c = form_class(cls)) {
    if (*c == FormClass::v && base == "be") {
      if (*codes_of(cls) != kBeCodes) return std::nullopt;
      return be_form(form_no);
    }
    lexicon::get_an(lx.an, *codes_of(cls));
    DicIrregular irr(ctx);
    FormRules rules{lx.alphabet, lx.an, &irr};
    return class_form(rules, *c, base, form_no);
  }
  if (cls.is<part_unknown>() || form_no != 1) return std::nullopt;
  return std::string(base);
}

bool ddic(Context& ctx, std::string_view word, AnalysisFn each) {
  Lexicon& lx = ctx.lexicon;
  lx.formflag = false;
  const std::string w(word);
  if (w.empty()) return each(w, part_unknown{}, 0);
  const std::optional<DicTrees> trees = dic_trees(ctx);

  // Stored base words.
  for (Ref r : ndic_copy(ctx, trees, w)) {
    const part p = part_at(ctx, r);
    // The flag goes up before the callback runs, so an analysis that the callback declines still
    // counts as an answer and holds back the `unknown` one.
    set_formflag(ctx);
    if (each(w, p, 1)) return true;
  }
  // Stored irregular forms, checked against the whole word.
  if (trees) {
    const std::vector<Ref> refs = andic2_refs(ctx, w);
    for (Ref r : refs) {
      const anom a = anom_at(ctx, r);
      if (a.form != w) continue;
      set_formflag(ctx);
      if (each(a.base, a.cls, a.form_no)) return true;
    }
  }
  // Regular forms, confirmed by generating the forms of each stored entry.
  if (trees) {
    const Alphabet& alpha = lx.alphabet;
    // The trials propose one base several times ("city" as noun and verb):
    // each is sought once per word.
    std::vector<std::pair<std::string, std::vector<Ref>>> sought;
    auto entries = [&](const std::string& base) -> const std::vector<Ref>& {
      for (const auto& [b, refs] : sought)
        if (b == base) return refs;
      // A base that is not in the dictionary is remembered too, with an empty list, so it is not
      // sought again for this word.
      return sought.emplace_back(base, ndic_copy(ctx, trees, base)).second;
    };
    bool stopped = rmorpho(alpha, w, [&](const Candidate& c) {
      const part cand = empty_part(c.cls);
      const std::vector<Ref> refs = entries(c.base);
      for (Ref r : refs) {
        const part p = part_at(ctx, r);
        // The candidate carries no codes, so only the class can be compared here; the stored codes
        // come into play when the forms are generated.
        if (!eq_parts(cand, p)) continue;
        bool done = check_forms(ctx, c.base, p, [&](const std::string& f, int n) {
          // For "cities" the candidate is "city", noun, form 2; a regular noun entry generates
          // "city" as 1 and "cities" as 2, and only the second passes. The number matters for a
          // word like "worked", proposed as forms 2 and 4: without it, each proposal would report
          // both.
          if (n != c.form_no || f != w) return false;
          set_formflag(ctx);
          return each(c.base, p, n);
        });
        if (done) return true;
      }
      return false;
    });
    if (stopped) return true;
  }
  if (!lx.formflag) return each(w, part_unknown{}, 0);
  return false;
}

bool ddic(Context& ctx, std::string_view base, const part& cls, WordFormFn each) {
  Lexicon& lx = ctx.lexicon;
  lx.formflag = false;
  const std::string b(base);
  if (b.empty() && cls.is<part_unknown>()) return each(b, 0);
  for (Ref r : ndic_copy(ctx, dic_trees(ctx), b)) {
    const part p = part_at(ctx, r);
    // Full equality, codes included: two noun entries of one base with different codes are kept
    // apart.
    if (!(p == cls)) continue;
    bool done = check_forms(ctx, b, p, [&](const std::string& f, int n) {
      set_formflag(ctx);
      return each(f, n);
    });
    if (done) return true;
  }
  // An entry stored as `unknown` generates nothing, so such a base also ends up here.
  if (cls.is<part_unknown>() && !lx.formflag) return each(b, 0);
  return false;
}

std::optional<BaseForm> check_word(Context& ctx, std::string_view word, const part& cls) {
  std::optional<BaseForm> found;
  ddic(ctx, word, [&](const std::string& b, const part& p, int n) {
    // Declining an analysis lets the walk go on to the next one; the final `unknown` answer can
    // match too, giving form 0.
    if (!(p == cls)) return false;
    found = BaseForm{b, n};
    return true;
  });
  return found;
}

std::optional<wchars> restore_chars(const part& cls, int form_no, std::string_view base) {
  // Form 0 is settled before the class is looked at, so it gives no_chars for every class.
  if (form_no == 0) return no_chars{};
  if (cls.is<part_v>()) {
    static const char* const names[] = {"infinitive", "past_indefinite", "participle_1",
                                        "participle_2", "person_3", "person_1",
                                        "present_plural", "past_singular", "past_plural"};
    if (form_no >= 1 && form_no <= 5) return v_chars{names[form_no - 1]};
    // Names 6 to 9 exist for "be" only: form 8 picks names[7], "past_singular", while the same
    // number for another verb has no name.
    if (form_no >= 6 && form_no <= 9 && base == "be") return v_chars{names[form_no - 1]};
    return std::nullopt;
  }
  if (cls.is<part_n>()) {
    if (form_no == 1) return n_chars{"singular"};
    if (form_no == 2) return n_chars{"plural"};
    return std::nullopt;
  }
  static const char* const degrees[] = {"initial", "comparative", "superlative"};
  if (cls.is<part_adj>()) {
    if (form_no >= 1 && form_no <= 3) return adj_chars{degrees[form_no - 1]};
    return std::nullopt;
  }
  if (cls.is<part_adv>()) {
    if (form_no >= 1 && form_no <= 3) return adv_chars{degrees[form_no - 1]};
    return std::nullopt;
  }
  if (cls.is<part_unknown>()) return std::nullopt;
  if (form_no == 1) return no_chars{};
  return std::nullopt;
}

}  // namespace kq::lexicon
