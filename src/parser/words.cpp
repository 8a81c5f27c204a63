#include "parser/words.h"

#include "lexicon/word_text.h"

#include <algorithm>
#include <array>

namespace kq::parser {

namespace {

using namespace lexicon;

// The first analysis of `word` that `fits`, as its word slot.
template <class Fits>
std::optional<words1_w> first_fit(const Parse& p, std::string_view word, Fits fits) {
  std::optional<words1_w> got;
  p.words().analyses(word, [&](const std::string& base, const part& cls, int form_no) {
    if (!fits(base, cls, form_no)) return false;
    got = words1_w{std::string(word), base, cls, form_no};
    return true;
  });
  return got;
}

template <class Alt>
std::optional<words1_w> first_of(const Parse& p, std::string_view word) {
  return first_fit(p, word, [](const std::string&, const part& c, int) { return c.is<Alt>(); });
}

std::optional<words1_w> first_pronoun(const Parse& p, std::string_view word,
                                      bool (*base_ok)(std::string_view)) {
  return first_fit(p, word, [&](const std::string& base, const part& c, int) {
    return c.is<part_pro>() && base_ok(base);
  });
}

bool in(std::string_view w, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kCases = {{
    {"i", "me"},
    {"he", "him"},
    {"she", "her"},
    {"it", "it"},
    {"we", "us"},
    {"you", "you"},
    {"they", "them"},
    {"who", "whom"},
    {"whoever", "whomever"},
}};

// The kinds s, p, v (and fun when `fun`) as their slots.
std::optional<words1> other_noun(const onetok& tok, bool fun) {
  if (const auto* s = tok.get_if<onetok_s>()) return words1{words1_s{s->text}};
  if (const auto* n = tok.get_if<onetok_p>()) return words1{words1_p{n->words}};
  if (const auto* v = tok.get_if<onetok_v>()) return words1{words1_v{v->name}};
  if (const auto* f = tok.get_if<onetok_fun>(); f && fun) {
    return words1{words1_fun{f->name, f->args}};
  }
  return std::nullopt;
}

bool slot_in_table(const Parse& p, const words1& slot, std::string_view base) {
  const auto* w = slot.get_if<words1_w>();
  if (!w || w->base != base || !w->cls.is<part_v>()) return false;
  return p.words().analyses(w->form, [&](const std::string& b, const part& c, int n) {
    return b == w->base && c == w->cls && n == w->form_no;
  });
}

}  // namespace

bool WordTable::analyses(std::string_view word, AnalysisFn each) const {
  for (const Entry& e : entries_) {
    if (e.form == word && each(e.base, e.cls, e.form_no)) return true;
  }
  return false;
}

bool SemanticTable::means(std::string_view word, std::string_view kind) const {
  return std::any_of(means_.begin(), means_.end(),
                     [&](const auto& f) { return f.first == word && f.second == kind; });
}
bool SemanticTable::is0(std::string_view word, std::string_view cls) const {
  return std::any_of(is0_.begin(), is0_.end(),
                     [&](const auto& f) { return f.first == word && f.second == cls; });
}

std::optional<words1_w> is_art(const Parse& p, std::string_view word) {
  return first_of<part_art>(p, word);
}
std::optional<words1_w> is_verb(const Parse& p, std::string_view word) {
  return first_of<part_v>(p, word);
}
std::optional<words1_w> is_adv(const Parse& p, std::string_view word) {
  return first_of<part_adv>(p, word);
}
std::optional<words1_w> is_rel(const Parse& p, std::string_view word) {
  return first_fit(p, word, [](const std::string&, const part& c, int) {
    return c == part{part_pro{"rel"}};
  });
}
std::optional<words1_w> is_prep(const Parse& p, std::string_view word) {
  return first_of<part_pre>(p, word);
}
std::optional<words1_w> is_do(const Parse& p, std::string_view word) {
  return first_fit(p, word, [](const std::string& b, const part& c, int) {
    return b == "do" && c.is<part_v>();
  });
}
std::optional<words1_w> is_be(const Parse& p, std::string_view word) {
  return first_fit(p, word, [](const std::string& b, const part& c, int) {
    return b == "be" && c.is<part_v>();
  });
}
std::optional<words1_w> verb_form(const Parse& p, std::string_view word, int form_no) {
  return first_fit(p, word, [&](const std::string&, const part& c, int n) {
    return c.is<part_v>() && n == form_no;
  });
}

bool is_be(const Parse& p, const words1& slot) { return slot_in_table(p, slot, "be"); }
bool is_have_be(const Parse& p, const words1& slot) {
  return slot_in_table(p, slot, "have") || slot_in_table(p, slot, "be");
}

std::optional<words1> is_noun(const Parse& p, const onetok& tok) {
  if (const auto* t = tok.get_if<onetok_t>()) {
    if (auto w = first_of<part_n>(p, t->word)) return words1{*w};
    if (auto w = first_pronoun(p, t->word, may_be_obj)) return words1{*w};
    return std::nullopt;
  }
  return other_noun(tok, true);
}
std::optional<words1> is_noun_s(const Parse& p, const onetok& tok) {
  if (const auto* t = tok.get_if<onetok_t>()) {
    if (auto w = first_of<part_n>(p, t->word)) return words1{*w};
    if (auto w = first_pronoun(p, t->word, may_be_subj)) return words1{*w};
    return std::nullopt;
  }
  return other_noun(tok, false);
}
std::optional<words1> is_noun_so(const Parse& p, const onetok& tok) {
  if (const auto* t = tok.get_if<onetok_t>()) {
    if (auto w = first_of<part_n>(p, t->word)) return words1{*w};
    if (auto w = first_pronoun(p, t->word, may_be_obj)) return words1{*w};
    if (auto w = first_pronoun(p, t->word, may_be_subj)) return words1{*w};
    return std::nullopt;
  }
  return other_noun(tok, true);
}

std::optional<words1> is_det(const Parse& p, const onetok& tok) {
  if (const auto* i = tok.get_if<onetok_i>()) return words1{words1_i{i->value}};
  if (const auto* r = tok.get_if<onetok_r>()) return words1{words1_r{r->value}};
  const auto* t = tok.get_if<onetok_t>();
  if (!t) return other_noun(tok, false);
  const std::string& w = t->word;
  if (auto x = first_of<part_adj>(p, w)) return words1{*x};
  if (auto x = first_of<part_n>(p, w)) return words1{*x};
  if (auto x = first_fit(p, w, [](const std::string&, const part& c, int) {
        return c == part{part_pro{"demo"}};
      })) {
    return words1{*x};
  }
  if (auto x = first_pronoun(p, w, may_be_det)) return words1{*x};
  if (auto x = first_fit(p, w, [](const std::string&, const part& c, int n) {
        return c.is<part_v>() && (n == 3 || n == 4);
      })) {
    return words1{*x};
  }
  return std::nullopt;
}

std::optional<words1> is_det1(const Parse& p, const onetok& tok) {
  if (const auto* t = tok.get_if<onetok_t>()) {
    if (auto x = first_of<part_adj>(p, t->word)) return words1{*x};
    return std::nullopt;
  }
  if (const auto* i = tok.get_if<onetok_i>()) return words1{words1_i{i->value}};
  if (const auto* r = tok.get_if<onetok_r>()) return words1{words1_r{r->value}};
  return std::nullopt;
}

bool is_modal(std::string_view base) { return in(base, {"can", "may", "must"}); }

bool may_be_det(std::string_view b) {
  return in(b, {"my",    "his",  "her",   "its",    "our",  "your",    "their", "whose",
                "what",  "which", "each", "every",  "all",  "either",  "both",  "other",
                "another", "some", "any", "no",     "none", "neither"});
}
bool may_be_noun(std::string_view b) {
  return in(b, {"one",      "mine",      "his",        "hers",      "ours",     "yours",
                "theirs",   "this",      "these",      "whoever",   "everybody", "everyone",
                "everything", "somewhat", "somebody",  "anybody",   "something", "anything",
                "none",     "nobody",    "nothing"});
}
bool may_be_obj(std::string_view b) {
  for (const auto& c : kCases) {
    if (c.second == b) return true;
  }
  return may_be_noun(b);
}
bool may_be_subj(std::string_view b) {
  for (const auto& c : kCases) {
    if (c.first == b) return true;
  }
  return may_be_noun(b);
}

bool is_time(const Parse& p, std::string_view word) {
  return word == "time" || p.sem().is0(word, "time");
}

std::optional<std::string> word_str(const words1& slot) { return lexicon::word_str(slot); }

std::optional<Separator> is_separator(const onetok& tok) {
  if (tok.is<onetok_comma>()) return Separator{"", ""};
  const auto* t = tok.get_if<onetok_t>();
  if (!t) return std::nullopt;
  if (t->word == "and") return Separator{"and", "and"};
  if (t->word == "but") return Separator{"but", "and"};
  if (t->word == "or") return Separator{"or", "or"};
  return std::nullopt;
}

bool tom(Toks t) {
  if (t.empty()) return true;
  if (t.size() == 1 && (t[0].is<onetok_fullstop>() || t[0].is<onetok_questionmark>() ||
                        t[0].is<onetok_exclmmark>())) {
    return true;
  }
  if (t[0].is<onetok_semicolon>() || word_is(t, "if")) return true;
  return t.size() >= 3 && word_is(t, "so") && word_is(t.subspan(1), "as") &&
         word_is(t.subspan(2), "to");
}

}  // namespace kq::parser
