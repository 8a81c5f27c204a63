#pragma once
// The simple-sentence rules (module synt): statements, yes/no questions, the
// main sentence rule with its wh-questions, one-word commands and
// assignments. Written in the mechanism of backtrack.h over the phrase rules
// of phrase.h. The compound-sentence rules (csynt.h) read every clause
// through synt::s_sentence1.
//
// Grammar is the Parse of a whole sentence: the word table and relations of
// Parse, and the dictionary's word forms, which the yes/no questions need to
// move the tense of "do" onto the main verb. Its constructor installs the
// sentence rules the phrase rules call (SentenceRules: s_stat3 and the
// expression parsers).
//
// Rules that commit call their continuation once and return what it
// returned; rules that "pass on" give every reading of the rule they end in.
//
// REQUIRES: the word table, semantics and word forms outlive the Grammar.

#include <optional>
#include <string>
#include <string_view>

#include "syntax/part.h"
#include "parser/backtrack.h"
#include "syntax/tree.h"
#include "parser/words.h"
#include "platform/fn_ref.h"

namespace kq::parser {

// The forms of a dictionary word (check_forms).
class WordForms {
 public:
  virtual ~WordForms() = default;
  // Each form of `base` filed as `cls` with the form number `form_no`, in
  // the dictionary's order, until `each` returns true; returns whether it did.
  virtual bool forms(std::string_view base, const lexicon::part& cls, int form_no,
                     FnRef<bool(const std::string& form)> each) const = 0;
};

// No dictionary: no forms.
class NoWordForms final : public WordForms {
 public:
  bool forms(std::string_view, const lexicon::part&, int, FnRef<bool(const std::string&)>) const override {
    return false;
  }
};

class Grammar : public Parse {
 public:
  Grammar(const lexicon::words_facts& words, const Semantics& sem, const WordForms& forms,
          Limits limits = {});
  const WordForms& forms() const { return *forms_; }

 private:
  const WordForms* forms_;
};

// Puts the sentence rules the phrase rules call into p.rules.
void install_sentence_rules(Parse& p);

// ---- word tests of the sentence rules ---------------------------------------
// (the lexicon's, lexicon/word_tests.h and word_table.h)

// A pronoun analysis pro("int") with base "who", else "what".
std::optional<words1_w> is_who_what(const Parse& p, std::string_view word);
// A pronoun analysis pro("int") with base "what", else "whom".
std::optional<words1_w> is_what_whom(const Parse& p, std::string_view word);
// Whether is_who_what / is_what_whom find an analysis (nothing is copied).
bool has_who_what(const Parse& p, std::string_view word);
bool has_what_whom(const Parse& p, std::string_view word);
// An analysis with base "many" (any class), else "much".
std::optional<words1_w> is_many_much(const Parse& p, std::string_view word);
// A verb analysis with base "have", else one with base "be".
std::optional<words1_w> is_have_be(const Parse& p, std::string_view word);
// "can", "may", "must", "ought".
inline bool is_modal_q(std::string_view base) { return lexicon::is_modal_q(base, 1); }
using lexicon::is_command;        // the eleven one-word commands
using lexicon::is_command1;       // the seven two-word commands
using lexicon::simple_comm_arg;   // a block command whose first argument stays raw
using lexicon::simple_comm_arg1;  // commands with raw arguments
using lexicon::tom1;              // end of a sentence
using lexicon::tom2;              // end inside parentheses
// The word with its first character in upper case (a question word as name).
std::string upper_first(std::string_view word);

}  // namespace kq::parser

namespace kq::parser::synt {

// "e" when the tokens are exactly one "!", else "n".
std::string make_senttype(Toks t);

// Statement: start adverbial, subject, predicate, passive turned active, end
// of clause (commits); else a logical expression l(E) (passes on).
bool s_stat(Parse& p, Toks t, Out<sent> k);
// The first subject and predicate as read, no end test; commits.
bool s_stat1(Parse& p, Toks t, Out<sent> k);
// Inside a logical expression: type s("n"), end tom2 (commits); else a
// first pred or fun token.
bool s_stat2(Parse& p, Toks t, Out<sent> k);
// Inside sub-clauses: every subject and predicate split, in order.
bool s_stat3(Parse& p, Toks t, Out<sent> k);

// Yes/no questions; wh is 1 when a question word has been read.
bool s_gen_q(Grammar& g, int wh, Toks t, Out<sent> k);
// The predicate with the tense of "do" (form number) on its verb.
bool s_gen_q2(Grammar& g, int form_no, const predp& pred, FnRef<bool(const predp&)> k);
// A "do" question whose rest the caller reads; commits.
bool s_gen_q1(Grammar& g, Toks t, Out<sent> k);
std::optional<dirobj> set_modal_dirobj(const Parse& p, const words1& verb, const std::string& name,
                                       const dirobj& obj);
// The end of a wh question: a final "like" after "be" skipped.
std::optional<Toks> s_q_do(const Parse& p, Toks t, const words1& verb);

// The main sentence rule: its 21 cases in their fixed order.
bool s_sentence(Grammar& g, Toks t, Out<sent> k);
bool s_sentence3(Grammar& g, Toks t, Out<sent> k);

// One clause: an assignment, a one-word command, or the main sentence rule
// after a leading "if".
bool s_sentence1(Grammar& g, Toks t, Out<sent> k);
// W ":" with W a one-word command: the word and the tokens after ":".
std::optional<std::pair<std::string, Toks>> s_command(Toks t);
bool sel_comm_arg(Grammar& g, const std::string& word, Toks t, Out<sent> k);

}  // namespace kq::parser::synt
