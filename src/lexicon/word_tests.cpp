/*
 * Decides what a token or word can be in the grammar, mostly by asking the word table for the
 * first entry that fits and wrapping it as a slot. Tests that accept several classes run one walk
 * per class, so the order of those walks ranks the classes ahead of table order. The has_
 * functions restate the conditions of their slot-building namesakes and must change together with
 * them. The may_be_ predicates and command tests rest on the constant lists at the top, while
 * is_num1 reads the inference store instead of the table.
 */
#include "lexicon/word_tests.h"

#include <algorithm>
#include <array>

#include "platform/text/run_error.h"

namespace kq::lexicon {

using namespace parser;

namespace {

constexpr int kUnbound = 1040;

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

// The declared size must equal the number of words. A larger size would compile and pad the array
// with empty views, and one_of would then accept an empty word. The same holds for the other lists
// searched with one_of.
constexpr std::array<std::string_view, 22> kDeterminers = {
    "my",   "his",   "her",   "its",     "our",  "your", "their", "whose",
    "what", "which", "each",  "every",   "all",  "either", "both", "other",
    "another", "some", "any", "no",      "none", "neither"};

// Words listed here pass both may_be_obj and may_be_subj. Some, such as "his" and "none", are also
// determiners, so the list alone does not settle a word's role.
constexpr std::array<std::string_view, 21> kNounPronouns = {
    "one",       "mine",     "his",       "hers",      "ours",     "yours",     "theirs",
    "this",      "these",    "whoever",   "everybody", "everyone", "everything", "somewhat",
    "somebody",  "anybody",  "something", "anything",  "none",     "nobody",    "nothing"};

struct CasePair {
  std::string_view subject, object;
};
// Read in both directions by the two prn_obj_case functions, so a form may appear only once per
// column to be reachable. "it" and "you" are the same in both columns and therefore count as
// subject and object alike.
constexpr std::array<CasePair, 9> kCases = {{{"i", "me"},
                                             {"he", "him"},
                                             {"she", "her"},
                                             {"it", "it"},
                                             {"we", "us"},
                                             {"you", "you"},
                                             {"they", "them"},
                                             {"who", "whom"},
                                             {"whoever", "whomever"}}};

constexpr std::array<std::string_view, 11> kCommands = {
    "write", "variables", "call",   "block",    "run",     "behavior",
    "remember", "forget", "erase", "forecast", "contents"};

constexpr std::array<std::string_view, 7> kCommands1 = {
    "start block",   "use chapter",       "solve problem",   "end problem",
    "end block",     "remember sentence", "forget sentence"};

// These words are also in kCommands; a word added to one list does not enter the other.
constexpr std::array<std::string_view, 6> kRawCommands = {"call",     "variables", "run",
                                                          "behavior", "forecast",  "contents"};

struct BlockArg {
  std::string_view command, arg;
};
// Both halves must match exactly, and the opening and closing texts can differ: "block" goes with
// "compile to", but "end block" goes with "compile".
constexpr std::array<BlockArg, 8> kBlockArgs = {{{"block", "subroutine"},
                                                 {"end block", "subroutine"},
                                                 {"block", "statements"},
                                                 {"end block", "statements"},
                                                 {"block", "rules"},
                                                 {"end block", "rules"},
                                                 {"block", "compile to"},
                                                 {"end block", "compile"}}};

words1 slot(const tw& e) { return words1_w{e.word, e.base, e.cls, e.form_no}; }

// A null pointer becomes an empty slot, so the result of tw_find can be passed in directly.
Slot slot(const tw* e) {
  if (!e) return std::nullopt;
  return slot(*e);
}

template <class P>
Slot first_of(const words_facts& t, std::string_view word) {
  return slot(tw_find(t, word, [](const tw& e) { return e.cls.is<P>(); }));
}

Slot first(const words_facts& t, std::string_view word, FnRef<bool(const tw&)> fits) {
  return slot(tw_find(t, word, fits));
}

Slot verb_with_base(const words_facts& t, std::string_view word, std::string_view base) {
  return first(t, word, [&](const tw& e) { return e.base == base && e.cls.is<part_v>(); });
}

// pro(Group), compared without making a part.
bool is_pro(const part& cls, std::string_view group) {
  const auto* p = cls.get_if<part_pro>();
  return p && p->group == group;
}

// Base `base` as pro(`group`).
Slot base_as_pro(const words_facts& t, std::string_view word, std::string_view base,
                 std::string_view group) {
  return first(t, word, [&](const tw& e) { return e.base == base && is_pro(e.cls, group); });
}

bool has_base_as_pro(const words_facts& t, std::string_view word, std::string_view base,
                     std::string_view group) {
  return tw_find(t, word, [&](const tw& e) { return e.base == base && is_pro(e.cls, group); });
}

Slot pronoun_passing(const words_facts& t, std::string_view word, bool (*test)(std::string_view)) {
  // The test is given the base of the entry, not the word as written, so the case lists have to
  // hold bases.
  return first(t, word, [&](const tw& e) { return e.cls.is<part_pro>() && test(e.base); });
}

// The token kinds that stand as nouns as they are.
Slot noun_token(const onetok& tok, bool with_fun) {
  if (auto* s = tok.get_if<onetok_s>()) return words1_s{s->text};
  if (auto* p = tok.get_if<onetok_p>()) return words1_p{p->words};
  if (auto* v = tok.get_if<onetok_v>()) return words1_v{v->name};
  // Only callers that pass with_fun take a function token as a noun. is_det and is_noun_s pass
  // false, so for them it yields nothing.
  if (with_fun)
    if (auto* f = tok.get_if<onetok_fun>()) return words1_fun{f->name, f->args};
  return std::nullopt;
}

// w(Form, Base, v(..), N) whose very entry is in the table gives Form.
std::optional<std::string> verb_slot_form(const words_facts& t, const words1& s,
                                          std::string_view base) {
  const auto* w = s.get_if<words1_w>();
  if (!w || w->base != base || !w->cls.is<part_v>()) return std::nullopt;
  // A slot of the right shape is not enough: word, base, class and form number must all agree with
  // one table entry. A slot whose form number differs from the table's is refused even though its
  // text is right.
  if (!tw_holds(t, w->form, base, w->cls, w->form_no)) return std::nullopt;
  return w->form;
}

}  // namespace

// ---- tokens ------------------------------------------------------------------

Slot is_det(const words_facts& t, const onetok& tok) {
  if (auto* w = tok.get_if<onetok_t>()) {
    const std::string& word = w->word;
    // Each step walks the whole table again, so an adjective entry wins even when it stands later.
    // With entries (light, noun) then (light, adjective), the slot is the adjective one.
    if (auto s = first_of<part_adj>(t, word)) return s;
    if (auto s = first_of<part_n>(t, word)) return s;
    if (auto s = first(t, word, [](const tw& e) { return is_pro(e.cls, "demo"); }))
      return s;
    // The demonstrative group was tried just before, so a word with such an entry never gets this
    // far, whatever its other pronoun entries are.
    if (auto s = pronoun_passing(t, word, may_be_det)) return s;
    // "many" and "one" count the noun after it ("many birds fly", "one cat
    // sleeps").
    if (auto s = first(t, word, [](const tw& e) {
          return e.cls.is<part_pro>() && (e.base == "many" || e.base == "one");
        }))
      return s;
    // Participles come last: a word that also has a noun or adjective entry is taken as that. A
    // verb entry with form number 3 or 4 passes; other form numbers leave the slot empty.
    return first(t, word, [](const tw& e) {
      return e.cls.is<part_v>() && is_participle(e.form_no).has_value();
    });
  }
  // Numbers are handled here because noun_token does not accept them; for the noun tests a number
  // is therefore no noun.
  if (auto* i = tok.get_if<onetok_i>()) return words1_i{i->value};
  if (auto* r = tok.get_if<onetok_r>()) return words1_r{r->value};
  return noun_token(tok, false);
}

Slot is_det1(const words_facts& t, const onetok& tok) {
  // There is no fallback from the adjective walk, so a word known only as noun, pronoun or
  // participle fails here although is_det may accept it.
  if (auto* w = tok.get_if<onetok_t>()) return first_of<part_adj>(t, w->word);
  if (auto* i = tok.get_if<onetok_i>()) return words1_i{i->value};
  if (auto* r = tok.get_if<onetok_r>()) return words1_r{r->value};
  return std::nullopt;
}

Slot is_noun(const words_facts& t, const onetok& tok) {
  if (auto* w = tok.get_if<onetok_t>()) {
    if (auto s = first_of<part_n>(t, w->word)) return s;
    // Reached only when the word has no noun entry. A pronoun with base "him" passes as an object
    // form, while base "he" fails.
    return pronoun_passing(t, w->word, may_be_obj);
  }
  return noun_token(tok, true);
}

Slot is_noun_s(const words_facts& t, const onetok& tok) {
  if (auto* w = tok.get_if<onetok_t>()) {
    if (auto s = first_of<part_n>(t, w->word)) return s;
    // The mirror of is_noun: base "he" passes and base "him" fails, while "it", "you" and the
    // words of kNounPronouns pass in both.
    return pronoun_passing(t, w->word, may_be_subj);
  }
  return noun_token(tok, false);
}

Slot is_noun_so(const words_facts& t, const onetok& tok) {
  if (auto* w = tok.get_if<onetok_t>()) {
    if (auto s = first_of<part_n>(t, w->word)) return s;
    // Two walks rather than one joint condition: when a word has several pronoun entries, one that
    // fits as object is preferred to an earlier one that fits only as subject.
    if (auto s = pronoun_passing(t, w->word, may_be_obj)) return s;
    return pronoun_passing(t, w->word, may_be_subj);
  }
  return noun_token(tok, true);
}

// ---- words -------------------------------------------------------------------

Slot is_art(const words_facts& t, std::string_view word) { return first_of<part_art>(t, word); }
Slot is_verb(const words_facts& t, std::string_view word) { return first_of<part_v>(t, word); }
Slot is_adj(const words_facts& t, std::string_view word) { return first_of<part_adj>(t, word); }
Slot is_adv(const words_facts& t, std::string_view word) { return first_of<part_adv>(t, word); }

Slot is_rel(const words_facts& t, std::string_view word) {
  return first(t, word, [](const tw& e) { return is_pro(e.cls, "rel"); });
}

Slot is_prep(const words_facts& t, std::string_view word) { return first_of<part_pre>(t, word); }

Slot is_do(const words_facts& t, std::string_view word) { return verb_with_base(t, word, "do"); }

Slot is_have_be(const words_facts& t, std::string_view word) {
  // An entry with base "have" is preferred even if a "be" entry stands before it in the table.
  if (auto s = verb_with_base(t, word, "have")) return s;
  return verb_with_base(t, word, "be");
}

Slot is_be(const words_facts& t, std::string_view word) { return verb_with_base(t, word, "be"); }

std::optional<std::string> is_have_be(const words_facts& t, const words1& slot) {
  if (auto f = verb_slot_form(t, slot, "have")) return f;
  return verb_slot_form(t, slot, "be");
}

std::optional<std::string> is_be(const words_facts& t, const words1& slot) {
  return verb_slot_form(t, slot, "be");
}

// Takes the slot at its word, so it also accepts one that matches no table entry, where is_be
// would fail. Base and class are still checked; the form number is not.
std::optional<std::string> is_be1(const words1& slot) {
  const auto* w = slot.get_if<words1_w>();
  if (!w || w->base != "be" || !w->cls.is<part_v>()) return std::nullopt;
  return w->form;
}

Slot is_who_what(const words_facts& t, std::string_view word) {
  if (auto s = base_as_pro(t, word, "who", "int")) return s;
  return base_as_pro(t, word, "what", "int");
}

Slot is_what_whom(const words_facts& t, std::string_view word) {
  if (auto s = base_as_pro(t, word, "what", "int")) return s;
  return base_as_pro(t, word, "whom", "int");
}

bool has_noun_so(const words_facts& t, const onetok& tok) {
  if (auto* w = tok.get_if<onetok_t>()) {
    // One walk with a joint condition is enough here, since a yes or no does not depend on which
    // entry fits first. The conditions are those of the three walks in is_noun_so.
    return tw_find(t, w->word, [](const tw& e) {
      return e.cls.is<part_n>() ||
             (e.cls.is<part_pro>() && (may_be_obj(e.base) || may_be_subj(e.base)));
    });
  }
  // Must list the same token kinds as noun_token with with_fun set, or this answer and is_noun_so
  // would disagree.
  return tok.is<onetok_s>() || tok.is<onetok_p>() || tok.is<onetok_v>() || tok.is<onetok_fun>();
}

bool has_art(const words_facts& t, std::string_view word) {
  return tw_find(t, word, [](const tw& e) { return e.cls.is<part_art>(); });
}

bool has_rel(const words_facts& t, std::string_view word) {
  return tw_find(t, word, [](const tw& e) { return is_pro(e.cls, "rel"); });
}

bool has_prep(const words_facts& t, std::string_view word) {
  return tw_find(t, word, [](const tw& e) { return e.cls.is<part_pre>(); });
}

bool has_who_what(const words_facts& t, std::string_view word) {
  return has_base_as_pro(t, word, "who", "int") || has_base_as_pro(t, word, "what", "int");
}

bool has_what_whom(const words_facts& t, std::string_view word) {
  return has_base_as_pro(t, word, "what", "int") || has_base_as_pro(t, word, "whom", "int");
}

Slot is_many_much(const words_facts& t, std::string_view word) {
  // Class is not checked, so an adjective or noun entry with this base passes as well as a
  // pronoun.
  if (auto s = first(t, word, [](const tw& e) { return e.base == "many"; })) return s;
  return first(t, word, [](const tw& e) { return e.base == "much"; });
}

// ---- fixed lists -------------------------------------------------------------

std::int32_t is_have_be1(std::string_view base) { return base == "have" || base == "be" ? 1 : 0; }
bool is_have_be1(std::string_view base, std::int32_t flag) {
  // Flag 0 accepts any base, including "have" itself: ("have", 0) and ("go", 0) hold, ("go", 1)
  // does not. A flag other than 0 or 1 fails for every base.
  return flag == 0 || (flag == 1 && is_have_be1(base) == 1);
}

std::int32_t is_modal(std::string_view w) {
  return w == "can" || w == "may" || w == "must" || w == "shall";
}
bool is_modal(std::string_view w, std::int32_t flag) {
  return flag == 0 || (flag == 1 && is_modal(w) == 1);
}
bool is_modal_q(std::string_view w, std::int32_t flag) {
  // "ought" is added here alone, so ("ought", 1) holds in this test but fails in is_modal.
  return flag == 0 || (flag == 1 && (is_modal(w) == 1 || w == "ought"));
}

std::optional<std::int32_t> is_participle(std::int32_t form_no) {
  if (form_no == 3) return 1;
  if (form_no == 4) return 2;
  return std::nullopt;
}

bool is_time(std::string_view word, FnRef<bool(std::string_view, std::string_view)> is0) {
  // The callback runs only when the word is not literally "time".
  return word == "time" || is0(word, "time");
}

bool is_compar(std::string_view s) {
  return s == "=" || s == ">" || s == ">=" || s == "<" || s == "<=";
}

bool is_command(std::string_view word) { return one_of(kCommands, word); }
bool is_command1(std::string_view text) { return one_of(kCommands1, text); }

bool simple_comm_arg(std::string_view command, const onetok& first) {
  const auto* s = first.get_if<onetok_s>();
  // Only an s token can match; the same text as a plain word token t does not.
  if (!s) return false;
  return std::any_of(kBlockArgs.begin(), kBlockArgs.end(), [&](const BlockArg& b) {
    return b.command == command && b.arg == s->text;
  });
}

bool simple_comm_arg1(std::string_view command) { return one_of(kRawCommands, command); }

std::optional<std::string> is_indef(const words1& slot) {
  const auto* w = slot.get_if<words1_w>();
  // The class is compared as a whole, so pronouns of other groups fail. The result is the base,
  // which can differ from the form in the sentence.
  if (!w || !(w->cls == part{part_pro{"indef"}})) return std::nullopt;
  return w->base;
}

std::optional<Separator> is_separator(const onetok& tok) {
  // A comma gives a present value with empty texts, so callers must test the optional itself and
  // not the text to tell it from "no separator".
  if (tok.is<onetok_comma>()) return Separator{"", ""};
  const auto* w = tok.get_if<onetok_t>();
  if (!w) return std::nullopt;
  if (w->word == "and") return Separator{"and", "and"};
  // "but" keeps its own text but shares the class of "and", so lists joined by either fall in one
  // class.
  if (w->word == "but") return Separator{"but", "and"};
  if (w->word == "or") return Separator{"or", "or"};
  return std::nullopt;
}

bool is_and(std::string_view sep) {
  // Expects the separator's text, not its class. The empty text is the comma; "or" and unlisted
  // texts give false.
  return sep.empty() || sep == kSideBySide || sep == "but" || sep == "and";
}

bool is_a(std::string_view word1, std::string_view word2,
          FnRef<bool(std::string_view, std::string_view, std::string_view)> is_a1) {
  return word1 == word2 || is_a1(word1, word2, "");
}

bool may_be_det(std::string_view base) { return one_of(kDeterminers, base); }
bool may_be_noun(std::string_view base) { return one_of(kNounPronouns, base); }
bool may_be_obj(std::string_view base) {
  // The lookup reads crosswise: having a subject form is what proves that the base is an object
  // form. "whom" passes through the pair, "something" through the noun list, and "they" through
  // neither.
  return prn_obj_case_subj(base).has_value() || may_be_noun(base);
}
bool may_be_subj(std::string_view base) {
  return prn_obj_case_obj(base).has_value() || may_be_noun(base);
}

std::optional<std::string> prn_obj_case_obj(std::string_view subject) {
  // Searches the subject column only: "who" gives "whom", but "him" gives nothing because it is
  // already an object form.
  for (const CasePair& c : kCases)
    if (c.subject == subject) return std::string(c.object);
  return std::nullopt;
}

std::optional<std::string> prn_obj_case_subj(std::string_view object) {
  // Searches the object column only, so "whom" gives "who" and "he" gives nothing.
  for (const CasePair& c : kCases)
    if (c.object == object) return std::string(c.subject);
  return std::nullopt;
}

std::optional<double> is_num1(const inference::Store& s, inference::term t) {
  using inference::talt;
  // A free term would be bound to r with an unbound value: that value is
  // needed at once.
  if (s.is_free(t)) throw RunError(kUnbound);
  if (s.is(t, talt::r)) {
    const inference::cell v = s.arg(t, 0);
    // The term can be bound while its argument is still free, so the argument needs its own check
    // before its value is read.
    if (s.is_free(v)) throw RunError(kUnbound);
    return s.real_value(v);
  }
  if (s.is(t, talt::i)) {
    const inference::cell v = s.arg(t, 0);
    if (s.is_free(v)) throw RunError(kUnbound);
    // Integers are widened so that callers handle one number type: i(7) gives 7.0.
    return static_cast<double>(s.int_value(v));
  }
  return std::nullopt;
}

}  // namespace kq::lexicon
