/*
 * Tests stored records against a search template by two routes that must give the same answer.
 * templ_m works straight from the template: the type goes through compare_str, then each template
 * field must find a partner among the record's fields, by compare_obj5 for full records and
 * compare_obj5a for compact ones. TemplateMatcher splits wildcards and parses range bounds once in
 * its constructor, applies them in operator(), and hands compact records and templates it cannot
 * prepare back to templ_m. A change to a matching rule therefore belongs in both routes. Record
 * texts are folded to lower case, template texts are not.
 */
#include "records/match.h"

#include <string>

#include "context/context.h"
#include "platform/text/numbers.h"
#include "platform/text/run_error.h"
#include "records/store.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::records {

namespace {

// Lower-cased text in a buffer of the caller's; no allocation once the
// buffer has grown.
std::string_view fold(std::string& buf, std::string_view text) {
  // The returned view points into buf, so it holds only until the next fold into the same buffer.
  buf.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) buf[i] = state::up_low(text[i]);
  return buf;
}

// Only `name` is folded; an upper-case letter in `lower` would make equal names differ.
bool fold_equal(std::string_view lower, std::string_view name) {
  if (lower.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (state::up_low(name[i]) != lower[i]) return false;
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A RunError from the conversion counts as "not a number", so an unreadable text fails its
// comparison instead of passing the error to the caller.
bool to_real(std::string_view s, double& out) {
  try {
    return text::str_to_real(s, out);
  } catch (const RunError&) {
    return false;
  }
}

// Text order: bytes as unsigned, a proper prefix first.
int text_cmp(std::string_view a, std::string_view b) {
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// The field name is compared exactly here, unlike in fold_equal, and the first interval setting
// found decides. Null means that a "<" in the pattern is a plain character.
const state::comparison* interval_setting(const state::State& s, std::string_view field) {
  for (const auto& c : s.dbcfg.all<state::comparison>())
    if (c.a1 == field && c.a3 == "interval") return &c;
  return nullptr;
}

// A pattern without its leading and trailing "*", and which of them it had.
struct WildParts {
  std::string_view core;
  bool open_start = false, open_end = false;
};

// The front is taken first, so a lone "*" gives an empty core with only open_start set. "*ab*"
// gives the core "ab" open at both ends, and "a*b" stays whole.
WildParts split_wild(std::string_view pattern) {
  WildParts w;
  if (!pattern.empty() && pattern.front() == '*') {
    w.open_start = true;
    pattern.remove_prefix(1);
  }
  if (!pattern.empty() && pattern.back() == '*') {
    w.open_end = true;
    pattern.remove_suffix(1);
  }
  w.core = pattern;
  return w;
}

}  // namespace

bool check_wild(std::string_view pattern_text, std::string_view text) {
  const auto [pattern, open_start, open_end] = split_wild(pattern_text);
  if (pattern.empty()) return true;
  // Keeps the subtraction below from wrapping round when the text is shorter than the core.
  if (text.size() < pattern.size()) return false;
  if (!open_start && !open_end) return text == pattern;
  if (open_start && !open_end) return text.substr(text.size() - pattern.size()) == pattern;
  if (!open_start) return text.substr(0, pattern.size()) == pattern;
  return text.find(pattern) != std::string_view::npos;
}

// An empty pattern matches even an empty text, but "*" needs at least one character: the empty
// text is turned away here, before check_wild, which would accept it.
bool compare_str(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return true;
  if (text.empty()) return false;
  static thread_local std::string buf;
  return check_wild(pattern, fold(buf, text));
}

// The kind decides the order. With bounds 5 and 10 the text "7" passes under "re", but fails as
// text, because "7" sorts after "10".
bool compare_interval(std::string_view kind, std::string_view lower, std::string_view upper,
                      std::string_view text) {
  if (kind == "re") {
    double t, b;
    if (!to_real(text, t)) return false;
    if (!lower.empty() && (!to_real(lower, b) || b > t)) return false;
    if (!upper.empty() && (!to_real(upper, b) || t > b)) return false;
    return true;
  }
  if (!lower.empty() && text_cmp(lower, text) > 0) return false;
  if (!upper.empty() && text_cmp(text, upper) > 0) return false;
  return true;
}

// Splits at the first "<" and drops the blanks around it, so "10 < 20" gives the bounds "10" and
// "20"; blanks at the outer ends stay. A bare "<" leaves both bounds open and still refuses an
// empty text.
bool compare_str1(const state::State& s, std::string_view field, std::string_view pattern,
                  std::string_view text) {
  const auto* c = interval_setting(s, field);
  const auto lt = pattern.find('<');
  if (!c || lt == std::string_view::npos) return compare_str(pattern, text);
  if (text.empty()) return false;
  std::string_view lower = pattern.substr(0, lt), upper = pattern.substr(lt + 1);
  while (!lower.empty() && is_blank(lower.back())) lower.remove_suffix(1);
  while (!upper.empty() && is_blank(upper.front())) upper.remove_prefix(1);
  static thread_local std::string buf;
  return compare_interval(c->a2, lower, upper, fold(buf, text));
}

bool member_lo(std::string_view pattern, const std::vector<std::string>& texts) {
  for (const std::string& t : texts)
    if (compare_str(pattern, t)) return true;
  return false;
}

// One text may satisfy several patterns, and surplus texts do no harm. An empty pattern list
// always holds, yet a list with one empty pattern needs at least one text, because member_lo finds
// nothing in an empty list.
bool compare_strlist(const std::vector<std::string>& patterns, const std::vector<std::string>& texts) {
  for (const std::string& p : patterns)
    if (!member_lo(p, texts)) return false;
  return true;
}

// An empty template value holds even when the record lacks the field. Otherwise the name may occur
// several times in the record, and one occurrence with a matching value is enough.
bool member_prop(const state::State& s, const prop& tp, const std::vector<prop>& props) {
  const auto* t = tp.get_if<prop_pr>();
  if (!t) return false;
  const auto* ts = t->value.get_if<propval_s>();
  const auto* tl = t->value.get_if<propval_sl>();
  const bool list = t->kind == "list";
  if (ts && !list && ts->text.empty()) return true;
  if (tl && list && tl->texts.empty()) return true;
  for (const prop& p : props) {
    const auto* r = p.get_if<prop_pr>();
    if (!r || !fold_equal(t->name, r->name)) continue;
    if (ts && !list && r->kind != "list") {
      if (const auto* rs = r->value.get_if<propval_s>(); rs && compare_str1(s, t->name, ts->text, rs->text))
        return true;
    } else if (tl && list && r->kind == "list") {
      if (const auto* rl = r->value.get_if<propval_sl>(); rl && compare_strlist(tl->texts, rl->texts))
        return true;
    }
  }
  return false;
}

// The compact counterpart of member_prop: names and kinds come from `fields`, texts from `values`,
// paired by position.
bool member_prop2(const prop& tp, const std::vector<prnam>& fields, const std::vector<propval>& values) {
  const auto* t = tp.get_if<prop_pr>();
  if (!t) return false;
  const auto* ts = t->value.get_if<propval_s>();
  const auto* tl = t->value.get_if<propval_sl>();
  const bool list = t->kind == "list";
  if (ts && !list && ts->text.empty()) return true;
  if (tl && list && tl->texts.empty()) return true;
  // Where the two lists differ in length, the surplus entries have no partner and are left out.
  const std::size_t n = std::min(fields.size(), values.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!fold_equal(t->name, fields[i].name)) continue;
    const bool rlist = fields[i].kind == "list";
    if (ts && !list && !rlist) {
      if (const auto* rs = values[i].get_if<propval_s>(); rs && compare_str(ts->text, rs->text)) return true;
    } else if (tl && list && rlist) {
      if (const auto* rl = values[i].get_if<propval_sl>(); rl && compare_strlist(tl->texts, rl->texts))
        return true;
    }
  }
  return false;
}

bool compare_obj5(const state::State& s, const std::vector<prop>& tprops, const std::vector<prop>& props) {
  for (const prop& tp : tprops)
    if (!member_prop(s, tp, props)) return false;
  return true;
}

// The field list is fetched once per record and shared by all template fields. A body of another
// form than recbody_obrf never matches.
bool compare_obj5a(Context& ctx, const std::vector<prop>& tprops, const recbody& body) {
  const auto* rf = body.get_if<recbody_obrf>();
  if (!rf) return false;
  const std::vector<prnam> fields = find_tml(ctx, rf->tml);
  for (const prop& tp : tprops)
    if (!member_prop2(tp, fields, rf->values)) return false;
  return true;
}

// Only a template with exactly one object can be compared, and a full record must also have
// exactly one. With compare 1 and any other number of template objects the last line gives false.
bool templ_m(Context& ctx, const tmpl& t, const dbrecord& rec, int compare) {
  if (compare == 1 && t.objects.size() == 1) {
    bool matched = false;
    if (const auto* r = rec.get_if<rec_r>()) {
      if (r->objects.size() != 1) return false;
      matched = compare_str(t.type, r->type) && compare_obj5(ctx.state, t.objects.front(), r->objects.front());
    } else {
      const auto& r2 = rec.as<rec_r2>();
      matched = compare_str(t.type, r2.type) && compare_obj5a(ctx, t.objects.front(), r2.body);
    }
    if (matched) ctx.state.main.remove_all<state::del_flag>();
    return matched;
  }
  return compare == 0;
}

// `any` is set from the whole pattern, since "*" also ends with an empty core but must not match
// an empty text. The core is a view, so the pattern's characters must outlive the Wild.
TemplateMatcher::Wild::Wild(std::string_view pattern) : any(pattern.empty()) {
  const WildParts w = split_wild(pattern);
  core = w.core;
  open_start = w.open_start;
  open_end = w.open_end;
}

bool TemplateMatcher::Wild::matches(std::string_view text) const {
  if (any) return true;
  if (text.empty()) return false;
  if (core.empty()) return true;
  // same_at does no bounds check of its own; this test keeps its indexes and the subtraction below
  // within the text.
  if (text.size() < core.size()) return false;
  // The lower-cased text against the pattern, folded only where compared.
  auto same_at = [&](std::size_t from) {
    for (std::size_t i = 0; i < core.size(); ++i)
      if (state::up_low(text[from + i]) != core[i]) return false;
    return true;
  };
  if (!open_start && !open_end) return text.size() == core.size() && same_at(0);
  if (open_start && !open_end) return same_at(text.size() - core.size());
  if (!open_start) return same_at(0);
  static thread_local std::string buf;
  return fold(buf, text).find(core) != std::string_view::npos;
}

TemplateMatcher::TemplateMatcher(const state::State& s, const tmpl& t)
    : t_(t), s_(s), type_(t.type), fast_(t.objects.size() == 1) {
  if (!fast_) return;
  for (const prop& tp : t.objects.front()) {
    const auto* p = tp.get_if<prop_pr>();
    if (!p) {
      // The fields prepared so far stay unused: operator() sends every record to templ_m, where
      // member_prop answers false for such a field.
      fast_ = false;
      return;
    }
    Field f;
    f.tp = &tp;
    f.t = p;
    // Stays so when value and kind disagree, such as a single text under kind "list"; member_prop
    // then gives the answer.
    f.how = How::other;
    const auto* ts = p->value.get_if<propval_s>();
    const auto* tl = p->value.get_if<propval_sl>();
    const bool list = p->kind == "list";
    if (ts && !list) {
      const state::comparison* c = interval_setting(s, p->name);
      const std::size_t lt = ts->text.find('<');
      if (!c || lt == std::string::npos || ts->text.empty()) {
        f.how = How::single;
        f.wild = Wild(ts->text);
      } else {
        f.how = How::range;
        std::string_view pattern(ts->text);
        f.lower = pattern.substr(0, lt);
        f.upper = pattern.substr(lt + 1);
        while (!f.lower.empty() && is_blank(f.lower.back())) f.lower.remove_suffix(1);
        while (!f.upper.empty() && is_blank(f.upper.front())) f.upper.remove_prefix(1);
        f.numbers = c->a2 == "re";
        if (f.numbers) {
          // A bound that does not convert is remembered as not ok and makes in_range refuse every
          // text, as compare_interval does when it meets that bound.
          f.lower_ok = f.lower.empty() || to_real(f.lower, f.lower_n);
          f.upper_ok = f.upper.empty() || to_real(f.upper, f.upper_n);
        }
      }
    } else if (tl && list) {
      f.how = How::list;
      for (const std::string& e : tl->texts) f.elements.emplace_back(e);
    }
    fields_.push_back(std::move(f));
  }
}

// Must stay in step with compare_interval; the difference is that the bounds were converted
// beforehand, so only the record's text is parsed for each call.
bool TemplateMatcher::Field::in_range(std::string_view text) const {
  if (numbers) {
    double t;
    if (!to_real(text, t)) return false;
    if (!lower.empty() && (!lower_ok || lower_n > t)) return false;
    if (!upper.empty() && (!upper_ok || t > upper_n)) return false;
    return true;
  }
  if (!lower.empty() && text_cmp(lower, text) > 0) return false;
  if (!upper.empty() && text_cmp(text, upper) > 0) return false;
  return true;
}

bool TemplateMatcher::operator()(Context& ctx, const dbrecord& rec) const {
  const auto* r = rec.get_if<rec_r>();
  if (!fast_ || !r) return templ_m(ctx, t_, rec, 1);
  if (r->objects.size() != 1 || !type_.matches(r->type)) return false;
  const std::vector<prop>& props = r->objects.front();
  for (const Field& f : fields_) {
    if (f.how == How::other) {
      if (!member_prop(s_, *f.tp, props)) return false;
      continue;
    }
    // An empty value or an empty list matches anything.
    if ((f.how == How::single && f.wild.any) || (f.how == How::list && f.elements.empty())) continue;
    bool found = false;
    for (const prop& p : props) {
      const auto* rp = p.get_if<prop_pr>();
      // A candidate needs the same shape, list or single, and the same name. The cheap shape test
      // comes before the name comparison.
      if (!rp || (rp->kind == "list") != (f.how == How::list) || !fold_equal(f.t->name, rp->name)) continue;
      if (f.how == How::list) {
        const auto* rl = rp->value.get_if<propval_sl>();
        if (!rl) continue;
        // Assumes success until a template element has no partner; the next field of the same name
        // then gets its own try.
        found = true;
        for (const Wild& w : f.elements) {
          bool any = false;
          for (const std::string& e : rl->texts)
            if (w.matches(e)) {
              any = true;
              break;
            }
          if (!any) {
            found = false;
            break;
          }
        }
      } else if (const auto* rs = rp->value.get_if<propval_s>()) {
        if (f.how == How::single) {
          found = f.wild.matches(rs->text);
        } else if (!rs->text.empty()) {
          static thread_local std::string buf;
          found = f.in_range(fold(buf, rs->text));
        }
      }
      // Leaves at the first matching occurrence, so a later field of the same name cannot
      // overwrite the result.
      if (found) break;
    }
    if (!found) return false;
  }
  // Reached only when all fields matched, so a record that fails leaves del_flag as it was.
  ctx.state.main.remove_all<state::del_flag>();
  return true;
}

// `ref` must name a stored record, since the result of record_at is used without a test.
bool templ_rm(Context& ctx, const tmpl& t, Ref ref, int compare) {
  return templ_m(ctx, t, *record_at(ctx, ref), compare);
}

}  // namespace kq::records
