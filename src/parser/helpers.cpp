// Conjunction tables, tree joins, verb groups, modifier kinds and the
// deterministic helpers of the phrase rules.

#include <algorithm>
#include <array>

#include "parser/phrase.h"

namespace kq::parser {

using namespace lexicon;

namespace {

bool in(std::string_view w, std::initializer_list<std::string_view> list) {
  for (std::string_view x : list) {
    if (x == w) return true;
  }
  return false;
}

const words1_w* as_word(const words1& s) { return s.get_if<words1_w>(); }

}  // namespace

// ---- looking into built phrases ----------------------------------------------

bool any_phrase(const nounp& np, FnRef<bool(const nounp1_n&)> is) {
  // Only the form nounp_n has a chain to walk; other noun phrases give false. The loop ends at the
  // first cell that is no ll, so an empty list gives false too. Items of other kinds, such as a
  // negated phrase, are passed over and not searched inside.
  const auto* list = np.get_if<nounp_n>();
  if (!list) return false;
  for (const llnounps* at = &*list->list->chain;
       const auto* link = at->get_if<ll<nounp1, llnounps>>(); at = &*link->rest) {
    const auto* n = link->item->get_if<nounp1_n>();
    if (n && is(*n)) return true;
  }
  return false;
}

bool any_subject_phrase(const subjp& subj, FnRef<bool(const nounp1_n&)> is) {
  const auto* s = subj.get_if<subjp_s>();
  return s && any_phrase(*s->np, is);
}

// ---- verb groups and modifier kinds ----------------------------------------

std::optional<Slot> chk_tense(const Parse& p, int inf, std::string_view base, const words1_w& word,
                              Toks after) {
  // "will" merges with a following verb of form 1: the slot holds that verb with form 10 and the
  // rest starts after it, so "will" itself is not kept. If the next word has no such reading,
  // "will" stays as the verb through the last return.
  if (inf == 0 && base == "will") {
    if (const std::string* next = word_at(after)) {
      auto v = is_verb(p, *next);
      if (v && v->form_no == 1) {
        v->form_no = 10;
        return Slot{words1{std::move(*v)}, after.subspan(1)};
      }
    }
  } else if (inf == 0 && base == "be") {
    if (const std::string* next = word_at(after)) {
      if (auto v = verb_form(p, *next, 4)) {
        // The participle takes the tense of "be": a "be" of form 5 gives the main verb 5 with the
        // kPassive bit set. Readers of form_no must mask that bit before comparing numbers.
        v->form_no = word.form_no | kPassive;
        return Slot{words1{std::move(*v)}, after.subspan(1)};
      }
    }
  } else if (inf == 1) {
    // After an infinitive mark only form 1 will do, and it is stored as form 0. infin_noun relies
    // on that 0 to recognise an infinitive.
    if (word.form_no != 1) return std::nullopt;
    words1_w w = word;
    w.form_no = 0;
    return Slot{words1{w}, after};
  }
  return Slot{words1{word}, after};
}

std::string select_adv_type(const Parse& p, std::string_view word) {
  const Semantics& s = p.sem();
  // The first meaning that fits wins, so a word of both time and place counts as "t". Direction
  // shares the kind "p" with place. "unknown" is a real answer here, which s_oneadv_mm_1 lets in
  // as manner.
  if (s.means(word, "time")) return "t";
  if (s.means(word, "place")) return "p";
  if (s.means(word, "direction")) return "p";
  if (s.means(word, "manner")) return "m";
  return "unknown";
}

bool is_modifier_word(const Parse& p, const onetok& tok) {
  const auto* w = tok.get_if<lexicon::onetok_t>();
  // A preposition too ("sat down", "walked past"): with no object its
  // phrase is read among the modifiers.
  if (!w) return false;
  auto adv = is_adv(p, w->word);
  return adv && select_adv_type(p, adv->base) != "unknown";
}

std::optional<std::string> select_am_type(const Parse& p, std::string_view prep,
                                          std::string_view word) {
  const Semantics& s = p.sem();
  if (s.means(prep, "time")) return "t";
  // The time test on the noun stands before the place tests on the preposition: a preposition of
  // place before a time word still gives "t".
  if (is_time(p, word)) return "t";
  if (s.means(prep, "place")) return "p";
  if (s.means(prep, "direction")) return "p";
  return std::nullopt;
}

bool check_indirobj(const Parse& p, std::string_view prep, std::string_view word) {
  // The exact opposite of select_am_type: with the same preposition and word, a phrase is either a
  // modifier or an indirect object, never both.
  return !select_am_type(p, prep, word);
}

// These kinds and those of s_oneadv_mm_1 ("m", "unknown") do not overlap, so no kind passes both
// tests.
bool chk_am_type(std::string_view kind) { return in(kind, {"t", "p", "d"}); }

// ---- conjunctions -------------------------------------------------------------

bool is_qword_s(std::string_view w) {
  return in(w, {"that", "whether", "who", "whom", "whose", "what", "which", "when", "where", "how",
                "why"});
}
bool is_qword_d(std::string_view w) {
  return in(w, {"that", "who", "whom", "whose", "which", "when", "where", "why"});
}

namespace {

struct ConjRow {
  std::string_view word;
  std::array<std::string_view, 3> more;  // further words, "" ends them
  std::string_view conj, kind;
};

// Order matters, as is_qword_am takes the first row that fits. Rows with further words stand
// before the bare word: with "as" ahead of "as if", the tokens "as if" would give "as" and leave
// "if" unread. A new row also needs the array size raised.
constexpr std::array<ConjRow, 28> kConjunctions = {{
    {"that", {}, "that", "t"},
    {"when", {}, "when", "t"},
    {"whenever", {}, "whenever", "t"},
    {"while", {}, "while", "t"},
    {"after", {}, "after", "t"},
    {"before", {}, "before", "t"},
    {"till", {}, "till", "t"},
    {"until", {}, "until", "t"},
    {"since", {}, "since", "t"},
    {"directly", {}, "directly", "t"},
    {"as", {"soon", "as"}, "as soon as", "t"},
    {"as", {"long", "as"}, "as long as", "t"},
    {"by", {"time"}, "by time", "t"},
    {"where", {}, "where", "p"},
    {"wherever", {}, "wherever", "p"},
    {"because", {}, "because", "c"},
    {"for", {}, "for", "c"},
    {"now", {"that"}, "now that", "c"},
    {"as", {"if"}, "as if", "m"},
    {"as", {"though"}, "as though", "m"},
    {"as", {}, "as", "m"},
    {"so", {"that"}, "so that", "prp"},
    {"in", {"order", "that"}, "in order that", "prp"},
    {"so", {}, "so", "r"},
    {"though", {}, "though", "cnc"},
    {"although", {}, "although", "cnc"},
    {"despite", {"that"}, "despite that", "cnc"},
    {"in", {"spite", "of", "that"}, "in spite of that", "cnc"},
}};

}  // namespace

std::optional<Conjunction> is_qword_am(std::string_view word, Toks after) {
  for (const ConjRow& row : kConjunctions) {
    if (row.word != word) continue;
    // Each row starts again from `after`, so a row that fits only in part uses up nothing. For
    // "as" followed by "long as he", the row "as soon as" fails at "long"; "as long as" then takes
    // two tokens and leaves "he", with kind "t".
    Toks rest = after;
    bool match = true;
    for (std::string_view m : row.more) {
      if (m.empty()) break;
      if (!word_is(rest, m)) {
        match = false;
        break;
      }
      rest = rest.subspan(1);
    }
    if (match) return Conjunction{rest, std::string(row.conj), std::string(row.kind)};
  }
  return std::nullopt;
}

// ---- verb phrase as noun phrase -------------------------------------------

std::optional<nounp1> gerund_noun(const verbp1& vp) {
  if (const auto* v = vp.get_if<verb_phrase>()) return nounp1{*v};
  // A negation is carried over around the noun phrase with its text. Only one level is opened: a
  // negation inside a negation, or a named phrase, gives nullopt.
  if (const auto* n = vp.get_if<verbp1_no>()) {
    if (const auto* v = n->vp->get_if<verb_phrase>()) return nounp1{nounp1_no{n->text, nounp1{*v}}};
  }
  return std::nullopt;
}

std::optional<nounp1> infin_noun(const verbp1& vp) {
  const verb_phrase* v = vp.get_if<verb_phrase>();
  if (!v) {
    // Looks through one negation to reach the verb, so "not" before an infinitive does not hide
    // its form. The result is still built from the whole `vp`, which keeps the negation.
    if (const auto* n = vp.get_if<verbp1_no>()) v = n->vp->get_if<verb_phrase>();
  }
  if (!v) return std::nullopt;
  const words1_w* w = as_word(*v->verb);
  if (!w || w->form_no != 0) return std::nullopt;
  return gerund_noun(vp);
}

// ---- joining the manner modifiers -------------------------------------------

std::optional<adv_ms> take_adv_mlist(const adv_m& m) {
  // No modifiers count as an empty list, while nullopt means a named placeholder or another form
  // without a list. add_adv_mm needs the two kept apart.
  if (m.is<nil>()) return adv_ms{};
  if (const auto* a = m.get_if<adv_m_a>()) return *a->list;
  return std::nullopt;
}

adv_m take_adv_mlist(const adv_ms& list) {
  // An empty list goes back to nil, since callers test for missing modifiers with is<nil>().
  if (list.or_flag == 0 && list.chain->is<nil>()) return adv_m{nil{}};
  return adv_m{adv_m_a{list}};
}

std::optional<adv_m1> add_adv_mm2(const adv_m1& item) {
  auto single = [](const adv_m1& m) -> std::optional<adv_m1> {
    const auto* a = m.get_if<adv_m1_a>();
    if (!a) return std::nullopt;
    // Only a plain adverb can be rewritten, from a_m_a to a_m_ap with its kind kept. A
    // prepositional phrase or a clause gives nullopt, which makes the whole join in add_adv_mm1
    // fail.
    const auto* w = a->content->get_if<a_m_a>();
    if (!w) return std::nullopt;
    return adv_m1{adv_m1_a{a_m{a_m_ap{w->word}}, a->kind}};
  };
  if (auto s = single(item)) return s;
  if (const auto* n = item.get_if<adv_m1_no>()) {
    if (auto s = single(*n->mod)) return adv_m1{adv_m1_no{n->text, *s}};
    return std::nullopt;
  }
  if (item.is<named>()) return item;
  return std::nullopt;
}

std::optional<adv_ms> add_adv_mm1(const adv_ms& before, const adv_ms& after) {
  // Rewrite the items of `before` in a loop, then rebuild the chain from the
  // back: the or-flag of each step is set_sep_yesno(Sep, flag of the rest).
  struct Link {
    std::string sep;
    adv_m1 item;
  };
  // The links are gathered first because each cell holds the rest of its chain, so the new chain
  // can only be built from its end. One item that cannot be rewritten ends the join before
  // anything is built.
  std::vector<Link> links;
  const lladv_ms* c = &*before.chain;
  while (const auto* l = c->get_if<ll<adv_m1, lladv_ms>>()) {
    auto item = add_adv_mm2(*l->item);
    if (!item) return std::nullopt;
    links.push_back({l->sep, std::move(*item)});
    c = &*l->rest;
  }
  // A remaining chain ends only as ml(0, n): an or-flag of 1 on `before`
  // cannot be joined.
  if (before.or_flag != 0) return std::nullopt;
  adv_ms result = after;
  // With items x, y in `before` and z in `after`, y is put before z and then x before that, giving
  // x, y, z. Each item keeps its own separator, also y at the joint. An empty `before` gives
  // `after` unchanged.
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    int flag = set_sep_yesno(it->sep, result.or_flag);
    result = adv_ms(flag, lladv_ms{ll<adv_m1, lladv_ms>(it->sep, it->item, *result.chain)});
  }
  return result;
}

std::optional<adv_m> add_adv_mm(const adv_m& before, const adv_m& after) {
  auto b = take_adv_mlist(before);
  auto a = take_adv_mlist(after);
  if (b && a) {
    auto joined = add_adv_mm1(*b, *a);
    if (!joined) return std::nullopt;  // the case commits
    return take_adv_mlist(*joined);
  }
  // Reached when at least one side has no list. A named placeholder then stands for the whole
  // result, and the one in `after` takes precedence.
  if (after.is<named>()) return after;
  if (before.is<named>()) return before;
  return std::nullopt;
}

// ---- question predicates ----------------------------------------------------

std::optional<Toks> s_predp_wa_pred1(int modal, int wh, Toks t) {
  // Without a modal and outside a wh-question, the next token must be "any", which is dropped.
  // With no tokens left, or in the other cases, the tokens pass through unchanged.
  if (modal == 0 && wh == 0 && !t.empty()) {
    if (!word_is(t, "any")) return std::nullopt;
    return t.subspan(1);
  }
  return t;
}

bool s_predp_wa_pred2(const Parse& p, int wh, const words1& verb, Toks rest) {
  // Lets "what is John like?" end in "like" when the verb is a form of "be". This is only a test:
  // "like" is still in the caller's tokens afterwards.
  if (wh == 1 && !rest.empty() && is_be(p, verb) && word_is(rest, "like") && tom(rest.subspan(1))) {
    return true;
  }
  return tom(rest);
}

// ---- negation and the infinitive mark ---------------------------------------

DoNot s_donot(const Parse& p, int doneg, Toks t) {
  if (doneg == 1) {
    // Both the form of "do" and the negation after it are needed, and two tokens are taken. A "do"
    // without negation is left unread with flag 0, so it can still be read as a main verb. The
    // word itself is returned for add_not.
    if (const std::string* w = word_at(t); w && t.size() >= 2 && t[1].is<onetok_no>() && is_do(p, *w)) {
      return DoNot{t.subspan(2), 1, *w};
    }
  } else if (at<onetok_no>(t)) {
    return DoNot{t.subspan(1), 1, ""};
  }
  return DoNot{t, 0, ""};
}

Tu s_tu(int inf, Toks t) {
  // An infinitive that is already known needs no mark, so the tokens are not looked at.
  if (inf == 1) return Tu{t, 1};
  if (word_is(t, "tu")) return Tu{t.subspan(1), 1};
  return Tu{t, 0};
}

std::optional<Neg> s_donot1(const Parse& p, const words1& verb, int modal, int neg, Toks t) {
  // A form of "have" or "be" takes its negation directly, as a modal does, so it sets the flag to
  // 1 whatever `modal` says.
  return s_donot2(is_have_be(p, verb) ? 1 : modal, neg, t);
}

std::optional<Neg> s_donot2(int have_be, int neg, Toks t) {
  // A verb of this kind cannot be negated a second time, so an earlier negation fails the rule
  // even if no onetok_nt follows. With have_be other than 1, a onetok_nt is left unread and `neg`
  // is passed on.
  if (have_be == 1 && neg == 1) return std::nullopt;
  if (have_be == 1 && at<onetok_nt>(t)) return Neg{t.subspan(1), 1};
  return Neg{t, neg};
}

// ---- admission tests --------------------------------------------------------

namespace {

// The first simple noun phrase of n(List), or nullptr.
const nounp1* first_item(const nounp& np) {
  const auto* n = np.get_if<nounp_n>();
  if (!n) return nullptr;
  const auto* l = n->list->chain->get_if<ll<nounp1, llnounps>>();
  return l ? &*l->item : nullptr;
}

}  // namespace

bool s_oneindirobj1(const Parse& p, std::string_view prep, const nounp& np) {
  if (np.is<nounp_n>()) {
    const nounp1* item = first_item(np);
    // The first item decides for the whole list; later ones are not tested. An empty list is
    // refused.
    return item && s_oneindirobj2(p, prep, *item);
  }
  return true;  // fn(Name, List), f(Name)
}

bool s_oneindirobj2(const Parse& p, std::string_view prep, const nounp1& item) {
  if (const auto* n = item.get_if<nounp1_n>()) {
    auto text = word_str(*n->noun);
    return text && check_indirobj(p, prep, *text);
  }
  // These forms are accepted whatever the preposition. Negated phrases and verb phrases are
  // refused.
  return item.is<nounp1_cn>() || item.is<nounp1_fn>() || item.is<named>();
}

bool s_oneadv_mm_1(std::string_view kind) { return kind == "m" || kind == "unknown"; }

std::optional<std::string> s_oneadv_m1(const Parse& p, int typed, std::string_view prep,
                                       const nounp& np) {
  if (np.is<nounp_n>()) {
    const nounp1* item = first_item(np);
    if (!item) return std::nullopt;
    return s_oneadv_m2(p, typed, prep, *item);
  }
  // Without a word to test, the kind is "u", but only if the caller sets `typed` to 1; otherwise
  // the phrase is no modifier.
  if (typed == 1) return std::string("u");  // fn(Name, List), f(Name)
  return std::nullopt;
}

std::optional<std::string> s_oneadv_m2(const Parse& p, int typed, std::string_view prep,
                                       const nounp1& item) {
  const words1* word = nullptr;
  if (const auto* n = item.get_if<nounp1_n>()) word = &*n->noun;
  if (const auto* v = item.get_if<verb_phrase>()) word = &*v->verb;
  // A noun or the verb of a verb phrase supplies the word for select_am_type. A word with no text
  // ends the search here and does not fall through to "u".
  if (word) {
    auto text = word_str(*word);
    if (!text) return std::nullopt;
    return select_am_type(p, prep, *text);
  }
  if (typed == 1 && (item.is<nounp1_fn>() || item.is<named>())) return std::string("u");
  return std::nullopt;
}

// ---- edges of a sentence ----------------------------------------------------

StartAdv s_start_adv(const Parse& p, Toks t) {
  // The word after the comma may be a name ("slowly, John walks.").
  if (t.size() >= 3 && t[0].is<onetok_t>() && t[1].is<onetok_comma>() &&
      (t[2].is<onetok_t>() || t[2].is<onetok_p>())) {
    auto adv = is_adv(p, t[0].as<onetok_t>().word);
    // Two adverbs in a row ("slowly, quietly") are not split here. The test below can still take
    // the first one if it is a time word.
    if (adv && (t[2].is<onetok_p>() || !is_adv(p, t[2].as<onetok_t>().word))) {
      std::string kind = select_adv_type(p, adv->base);
      return StartAdv{t.subspan(2), adv_m1{adv_m1_a{a_m{a_m_a{words1{std::move(*adv)}}}, std::move(kind)}}};
    }
  }
  // A time word first is the start, never the determiner of a name after it.
  // A preposition heads a phrase of its own.
  if (t.size() >= 2 && t[0].is<onetok_t>()) {
    const std::string& w = t[0].as<onetok_t>().word;
    Toks rest = t.subspan(1);
    if (at<onetok_comma>(rest)) rest = rest.subspan(1);
    // An adverb is tried first. A noun counts only when a name follows, with or without a comma
    // between them.
    std::optional<words1_w> slot = is_adv(p, w);
    if (!slot && at<onetok_p>(rest)) {
      auto noun = is_noun(p, t[0]);
      const auto* n = noun ? noun->get_if<words1_w>() : nullptr;
      if (n && n->cls.is<lexicon::part_n>()) slot = *n;
    }
    // So is an adverb of place before a name ("here John works").
    const char* kind = nullptr;
    // Time is tested before place, so a word with both meanings gets "t". If neither fits, `kind`
    // stays null and the tokens are returned untouched with nil as the adverb.
    if (slot && !has_prep(p, w)) {
      if (time_meaning(p, *slot))
        kind = "t";
      else if (slot->cls.is<lexicon::part_adv>() && at<onetok_p>(rest) &&
               p.sem().means(slot->base, "place"))
        kind = "p";
    }
    if (kind) return StartAdv{rest, adv_m1{adv_m1_a{a_m{a_m_a{words1{std::move(*slot)}}}, kind}}, true};
  }
  return StartAdv{t, adv_m1{nil{}}};
}

bool time_meaning(const Parse& p, const words1_w& word) {
  return p.sem().means(word.base, "time") || p.sem().means(word.form, "time") ||
         is_time(p, word.base);
}

std::vector<Toks> s_start_phrase(Parse& p, Toks t) {
  std::vector<Toks> phrases;
  const std::string* w = word_at(t);
  if (!w || !has_prep(p, *w)) return phrases;
  std::vector<std::size_t> lengths;
  s_nounp(p, 0, t.subspan(1), [&](Toks r, nounp&&) {
    lengths.push_back(t.size() - r.size());
    // Returning false asks s_nounp for its next reading, so the lengths of all the readings it
    // offers are gathered. They count the preposition: with 7 tokens in `t` and 4 left, the phrase
    // is 3 long.
    return false;
  });
  // Different readings may end at the same token. Sorting first brings equal lengths together, as
  // std::unique needs, so each length is offered once and the shortest comes first. The phrases
  // are views into the tokens of `t` and own nothing.
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  for (std::size_t n : lengths) phrases.push_back(t.first(n));
  return phrases;
}

CommArg s_comm_arg(Toks t) {
  CommArg r;
  // The end mark is not taken: it stays at the front of `rest`. If it comes first, `args` is
  // empty.
  while (!tom(t)) {
    r.args.push_back(t.front());
    t = t.subspan(1);
  }
  r.rest = t;
  return r;
}

Article s_art(const Parse& p, Toks t) {
  if (const std::string* w = word_at(t)) {
    if (has_art(p, *w)) return Article{t.subspan(1), true};
  }
  return Article{t, false};
}

verbp1 add_not(int negated, const std::string& do_word, verbp1 phrase) {
  // Only a plain verb phrase is wrapped, so one that is already negated does not get a second
  // negation.
  if (negated == 1 && phrase.is<verb_phrase>()) return verbp1{verbp1_no{do_word, std::move(phrase)}};
  return phrase;
}

std::optional<a_m> sel_am(const adv_m1& m) {
  if (const auto* a = m.get_if<adv_m1_a>()) return *a->content;
  // A named placeholder stands for its own content. A negated modifier gives nullopt, as its
  // content alone would lose the negation.
  if (const auto* f = m.get_if<named>()) return a_m{*f};
  return std::nullopt;
}

}  // namespace kq::parser
