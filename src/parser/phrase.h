#pragma once
// The phrase rules of the grammar and the helpers they call.
//
// Every rule is written in the mechanism of backtrack.h: it takes the Parse,
// its own arguments, the tokens where it starts and a continuation `Out<...>`
// that receives the rest and what was built, once per reading, in the rule's
// fixed order. The comment of each rule gives its readings; "one reading"
// rules call the continuation at most once, and "commits" means that no later
// case is tried once the named step has succeeded. Rules that give exactly
// one result without a choice return it directly.
//
// Named phrases: a token f(Name, Kind) stands for a phrase of the rule that
// accepts Kind ("sp", "pp", "p", "do", "np", "do1", "np1", "sp1", "vp",
// "pp1", "vp1", "att", "det", "att1", "det1", "att2", "io", "io1", "amm",
// "amm1", "advm", "advm1"); followed by "(" it names the phrase written in
// the parentheses.
//
// Coordinated lists: ml(OrFlag, ll(Sep, Item, ...)), the separator after
// each item ("" for a comma and the last item), the longest list first and
// each shorter one after it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/backtrack.h"
#include "syntax/tree.h"
#include "parser/words.h"

namespace kq::parser {

// ---- subject and predicate --------------------------------------------------

// Named "sp" (its only reading when it succeeds), then s(NP) for each subject
// noun phrase, then n reading nothing. Never fails.
bool s_subjp(Parse& p, Toks t, Out<subjp> k);
// After an "sp" token: "(" list ")" gives s(fn(Name, List)) (commits at "(");
// else s(f(Name)).
bool s_fsubjp(Parse& p, const std::string& name, Toks t, Out<subjp> k);
// Named "pp", then p(VP) for each verb-phrase list, then n. Never fails.
bool s_predp(Parse& p, Toks t, Out<predp> k);
// After a "pp" token: "(" list ")" gives p(fvp(Name, List)); otherwise, also
// when no list closed by ")" follows "(", p(f(Name)) reading nothing.
bool s_fpredp(Parse& p, const std::string& name, Toks t, Out<predp> k);
// The verb of a verb phrase, completed by chk_tense: f(Name) for a "p"
// token, else the first verb analysis of the word. One reading.
bool s_pred(Parse& p, int inf, Toks t, Out<words1> k);
// "there" and a form of "be": the be slot. One reading.
bool s_there_is(Parse& p, Toks t, Out<words1> k);
// p(vp(ml(0, ll("", vp(Be, n, Manner, IndirObj, Mods), n)))), the three
// parts combined by backtracking.
bool s_predp_there_is(Parse& p, const words1& be, Toks t, Out<predp> k);
// The subject and predicate after "there is": first the readings whose
// subject keeps no prepositional phrase, so that "on the table" of "there
// are 5 books on the table" is the predicate's as in "5 books are on the
// table"; then the others. With `needs_subject` an empty subject is no
// reading.
bool s_there_is_clause(Parse& p, const words1& be, bool needs_subject, Toks t,
                       FnRef<bool(Toks, const subjp&, const predp&)> k);
// The rest of a question whose verb stood before the subject.
bool s_predp_wa_pred(Parse& p, int modal, int wh, const words1& verb, Toks t, Out<predp> k);
// The expression parsers (SentenceRules), passed through; s_logexp gives le(E).
bool s_exp(Parse& p, Toks t, Out<sterm> k);
bool s_logexp(Parse& p, Toks t, Out<logexp> k);

// ---- objects ----------------------------------------------------------------

// "|" gives n1 (commits); named "do"; d(NP) for each noun phrase (modal 1: a
// bare infinitive may stand); n reading nothing. Never fails.
bool s_dirobj(Parse& p, int modal, Toks t, Out<dirobj> k);
bool s_fdirobj(Parse& p, const std::string& name, Toks t, Out<dirobj> k);
// Named "io"; i(List) for each list of prepositional phrases; n. Never fails.
bool s_indirobj(Parse& p, Toks t, Out<indirobj> k);
bool s_findirobj(Parse& p, const std::string& name, Toks t, Out<indirobj> k);
bool s_indirobj1(Parse& p, Toks t, Out<prepp> k);
bool s_indirobj2(Parse& p, Toks t, Out<int, std::string, llprepp> k);
// "not" + the first phrase after it; named "io1"; a preposition and each noun
// phrase that passes s_oneindirobj1.
bool s_oneindirobj(Parse& p, Toks t, Out<prepp1> k);
bool s_findirobj1(Parse& p, const std::string& name, Toks t, Out<prepp1> k);

// ---- adverbial modifiers ----------------------------------------------------

// Manner modifiers; pos is "p" before the verb, "" after the direct object.
bool s_adv_mm(Parse& p, std::string_view pos, Toks t, Out<adv_m> k);
bool s_fadv_mm(Parse& p, std::string_view pos, const std::string& name, Toks t, Out<adv_m> k);
bool s_adv_mm1(Parse& p, std::string_view pos, Toks t, Out<adv_ms> k);
bool s_adv_mm2(Parse& p, std::string_view pos, Toks t, Out<int, std::string, lladv_ms> k);
// One manner modifier: at most one reading.
bool s_oneadv_mm(Parse& p, std::string_view pos, Toks t, Out<adv_m1> k);
// The other modifiers.
bool s_adv_m(Parse& p, Toks t, Out<adv_m> k);
bool s_fadv_m(Parse& p, const std::string& name, Toks t, Out<adv_m> k);
bool s_adv_m1(Parse& p, Toks t, Out<adv_ms> k);
bool s_adv_m2(Parse& p, Toks t, Out<int, std::string, lladv_ms> k);
// One modifier; named is 1 only inside a named modifier with a written kind.
bool s_oneadv_m(Parse& p, int named, Toks t, Out<adv_m1> k);
bool s_fadv_m1(Parse& p, const std::string& name, Toks t, Out<adv_m1> k);
// The content of a(Content, Kind) or f(Name); nullopt for the others.
std::optional<a_m> sel_am(const adv_m1& m);

// ---- noun-phrase lists and named phrases ------------------------------------

// Object noun phrases; inf 1 lets an infinitive stand without "tu".
bool s_nounp(Parse& p, int inf, Toks t, Out<nounp> k);
bool s_fnounp(Parse& p, const std::string& name, Toks t, Out<nounp> k);
bool s_nounp1(Parse& p, int inf, Toks t, Out<nounps> k);
bool s_nounp2(Parse& p, int inf, Toks t, Out<int, std::string, llnounps> k);
bool s_fnounp1(Parse& p, const std::string& name, Toks t, Out<nounp1> k);
// Subject noun phrases.
bool s_nounp_s(Parse& p, Toks t, Out<nounp> k);
bool s_fnounp_s(Parse& p, const std::string& name, Toks t, Out<nounp> k);
bool s_nounp_s1(Parse& p, Toks t, Out<nounps> k);
bool s_nounp_s2(Parse& p, Toks t, Out<int, std::string, llnounps> k);
bool s_fnounp_s1(Parse& p, const std::string& name, Toks t, Out<nounp1> k);
// Verb-phrase lists (the predicate): items with DoNeg 1, Infinitive 0.
bool s_verbp(Parse& p, Toks t, Out<verbp> k);
bool s_fverbp(Parse& p, const std::string& name, Toks t, Out<verbp> k);
bool s_verbp1(Parse& p, Toks t, Out<verbps> k);
bool s_verbp2(Parse& p, Toks t, Out<int, std::string, llverbps> k);
bool s_fverbp1(Parse& p, int doneg, const std::string& name, Toks t, Out<verbp1> k);
// Determiners: n first when the next token can be a noun, then the lists; a
// connective commits the list to go on.
bool s_determ(Parse& p, Toks t, Out<determ> k);
bool s_fdeterm(Parse& p, const std::string& name, Toks t, Out<determ> k);
bool s_determ1(Parse& p, Toks t, Out<determs> k);
bool s_determ2(Parse& p, Toks t, Out<int, std::string, lldeterms> k);

// ---- one noun phrase --------------------------------------------------------

bool s_onenounp(Parse& p, int inf, Toks t, Out<nounp1> k);
bool s_onenounp_s(Parse& p, Toks t, Out<nounp1> k);
struct Article {
  Toks rest;
  bool read = false;  // an article was read (it goes into no tree)
};
// An article at the start is always read.
Article s_art(const Parse& p, Toks t);
bool s_onedeterm(Parse& p, Toks t, Out<determ1> k);
// After an object noun: relative clauses, "of" + NP, n.
bool s_relcl(Parse& p, Toks t, Out<relcl> k);
// After a subject noun: relative clauses, any preposition + NP, n.
bool s_postmod(Parse& p, Toks t, Out<relcl> k);

// ---- one verb phrase ----------------------------------------------------------

// DoNeg 1: a negation before the verb is a form of "do" + "not"; Inf 1: the
// verb is an infinitive without "tu".
bool s_oneverbp(Parse& p, int doneg, int inf, Toks t, Out<verbp1> k);
// The readings of s_oneverbp whose verb passes `verb_ok`, tested as soon as
// the verb is read: a caller that keeps only some verbs does not read the
// objects of the others.
bool s_oneverbp_if(Parse& p, int doneg, int inf, Toks t, FnRef<bool(const words1&)> verb_ok,
                   Out<verbp1> k);
// no(DoWord, Phrase) when negated and Phrase is a vp; else Phrase.
verbp1 add_not(int negated, const std::string& do_word, verbp1 phrase);

// ---- edges of a sentence ----------------------------------------------------

struct StartAdv {
  Toks rest;
  adv_m1 start;  // a(a(Adverb), Kind), or n
  // The start is a time word read without the rule's comma, or before a
  // name, or a place adverb before a name: a reading must give it a
  // subject and a predicate after it.
  bool time_word = false;
};
// An adverb, a comma and a word that is no adverb or a name: commits to the
// adverb. Else a first adverb with a time meaning, with or without a comma
// after it ("today Mary sings", "yesterday, Tom went"), or a time noun
// before a name ("monday John works"): the start of kind "t"; or an adverb
// of place before a name ("here John works"): kind "p".
StartAdv s_start_adv(const Parse& p, Toks t);
// The word has a time meaning: means(Word, "time") of its base or form, or
// a time noun (is_time).
bool time_meaning(const Parse& p, const words1_w& word);
// A preposition first and a noun phrase ("on Monday", "in the morning",
// "at night" of "at night owls hunt"): each such phrase, shortest first;
// none when the first token is no preposition.
std::vector<Toks> s_start_phrase(Parse& p, Toks t);
struct CommArg {
  onetokl args;
  Toks rest;
};
// The tokens up to the first end of clause.
CommArg s_comm_arg(Toks t);

// ---- verb groups and modifier kinds ----------------------------------------

struct Slot {
  words1 slot;
  Toks rest;
};
// Completes a verb: "will" + infinitive (form 10), "be" + participle 2 (the
// be form | 0x8000), inf 1 (form 1 given as 0, else nullopt), or unchanged.
std::optional<Slot> chk_tense(const Parse& p, int inf, std::string_view base, const words1_w& word,
                              Toks after);
inline constexpr int kPassive = 0x8000;
// "t", "p" (place, direction), "m" or "unknown" from the means facts.
std::string select_adv_type(const Parse& p, std::string_view word);
// A word that is an adverb, not a preposition, whose base the semantics
// gives a meaning of time, place, direction or manner ("yesterday", "home",
// "upstairs", "slowly").
// Standing where an object could start, it is read as a modifier first.
bool is_modifier_word(const Parse& p, const onetok& tok);
// "t" or "p" for a prepositional phrase, or nullopt.
std::optional<std::string> select_am_type(const Parse& p, std::string_view prep,
                                          std::string_view word);
bool check_indirobj(const Parse& p, std::string_view prep, std::string_view word);
bool chk_am_type(std::string_view kind);  // "t", "p" or "d"

// ---- conjunctions and tree joins ------------------------------------------

bool is_qword_s(std::string_view word);  // words that open a noun clause
bool is_qword_d(std::string_view word);  // words that open a relative clause
struct Conjunction {
  Toks rest;         // after the conjunction's further words
  std::string conj;  // its words joined by blanks
  std::string kind;  // "t", "p", "c", "m", "prp", "r", "cnc"
};
// `word` is the first word, `after` the tokens after it.
std::optional<Conjunction> is_qword_am(std::string_view word, Toks after);
std::optional<nounp1> gerund_noun(const verbp1& vp);
std::optional<nounp1> infin_noun(const verbp1& vp);  // verb form number 0 only
std::optional<adv_ms> take_adv_mlist(const adv_m& m);  // n -> ml(0, n), a(L) -> L
adv_m take_adv_mlist(const adv_ms& list);                // ml(0, n) -> n, L -> a(L)
std::optional<adv_m1> add_adv_mm2(const adv_m1& item);
std::optional<adv_ms> add_adv_mm1(const adv_ms& before, const adv_ms& after);
// Joins the manner modifiers before the verb and after the object.
std::optional<adv_m> add_adv_mm(const adv_m& before, const adv_m& after);

// ---- phrase-parser helpers ----------------------------------------------------

std::optional<Toks> s_predp_wa_pred1(int modal, int wh, Toks t);
bool s_predp_wa_pred2(const Parse& p, int wh, const words1& verb, Toks rest);
struct DoNot {
  Toks rest;
  int neg = 0;
  std::string aux;  // the form of "do" as typed, or ""
};
DoNot s_donot(const Parse& p, int doneg, Toks t);
struct Tu {
  Toks rest;
  int tu = 0;
};
Tu s_tu(int inf, Toks t);
struct Neg {
  Toks rest;
  int neg = 0;
};
// nullopt: a negation before an auxiliary rejects the verb phrase.
std::optional<Neg> s_donot1(const Parse& p, const words1& verb, int modal, int neg, Toks t);
std::optional<Neg> s_donot2(int have_be, int neg, Toks t);
bool s_oneindirobj1(const Parse& p, std::string_view prep, const nounp& np);
bool s_oneindirobj2(const Parse& p, std::string_view prep, const nounp1& item);
bool s_oneadv_mm_1(std::string_view kind);
std::optional<std::string> s_oneadv_m1(const Parse& p, int typed, std::string_view prep,
                                       const nounp& np);
std::optional<std::string> s_oneadv_m2(const Parse& p, int typed, std::string_view prep,
                                       const nounp1& item);
bool s_onedeterm1(Parse& p, Toks t, Out<determ1> k);
bool s_adv_list(Parse& p, Toks t, Out<words> k);
bool s_adv_list1(Parse& p, Toks t, Out<int, std::string, llwords> k);
bool s_onesubcla(Parse& p, Toks t, Out<subcla1> k);
bool s_onesubcla_d(Parse& p, Toks t, Out<subcla1> k);
bool s_onesubcla1(Parse& p, const std::string& word, Toks t, Out<subcla1> k);
bool s_subcla_d(Parse& p, Toks t, Out<subcla> k);
bool s_subcla_d1(Parse& p, Toks t, Out<subclas> k);
bool s_subcla_d2(Parse& p, Toks t, Out<int, std::string, llsubclas> k);

// ---- looking into built phrases ------------------------------------------------

// Whether `is` holds for one phrase of a listed noun phrase (nounp_n); false
// for a noun phrase of another kind.
bool any_phrase(const nounp& np, FnRef<bool(const nounp1_n&)> is);
// The same for the noun phrase of a plain subject (subjp_s).
bool any_subject_phrase(const subjp& subj, FnRef<bool(const nounp1_n&)> is);

}  // namespace kq::parser
