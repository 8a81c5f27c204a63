#pragma once
// The parse entry and the compound-sentence rules (module csynt): the
// assignment as a whole sentence, two-word commands, "A if B1; B2", the
// purpose forms "A so as to B" / "A in order to B", and rule bodies
// "A; B; C.". Every single clause is read by synt::s_sentence1.
//
// parse() gives the sentence, or rejects the tokens: it then adds
// `edit_flag` and writes a line break and "I don't understand this
// sentence." through the ParseReport. A reading is accepted only when
// nothing but the end of the sentence follows it (no text is dropped), and a
// sentence that ends in "?" only as a question (it is never taken for a
// statement or a rule). A sentence that passes the guard's limits is rejected
// the same way with "The sentence is too complex to read.".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/token.h"
#include "parser/sentence.h"
#include "syntax/tree.h"

namespace kq::parser {

// What a rejected sentence changes outside the parser: the dialogue's
// `edit_flag` and its current output.
class ParseReport {
 public:
  virtual ~ParseReport() = default;
  virtual void add_edit_flag() = 0;
  virtual void new_line() = 0;
  virtual void write(std::string_view text) = 0;
};

// Keeps what it is told: for tests and tools.
class RecordingReport final : public ParseReport {
 public:
  int edit_flags = 0;
  std::string output;
  void add_edit_flag() override { ++edit_flags; }
  void new_line() override { output += '\n'; }
  void write(std::string_view text) override { output += text; }
};

inline constexpr std::string_view kNotUnderstood = "I don't understand this sentence.";
inline constexpr std::string_view kTooComplex = "The sentence is too complex to read.";

std::optional<sent> parse(Grammar& g, const onetokl& tokens, ParseReport& report);
// Which readings read_sentence accepts: any, questions only, or statements,
// rules and commands only.
enum class Wanted { any, question, told };
// The same without the report: nullopt when no reading is accepted
// (g.limit_hit() tells whether the guard ended the search). A sentence that
// ends in "?" reads only as a question; `wanted` narrows the readings
// further. With `lowered_after_colon` (the first word of a command's
// sentence was a capitalised word put in lower case) a command whose
// sentence is a question without a subject is no reading.
std::optional<sent> read_sentence(Grammar& g, const onetokl& tokens, Wanted wanted = Wanted::any,
                                  bool lowered_after_colon = false);
// The report of a rejected sentence: edit_flag, a line break and the message
// (kTooComplex when the guard ended the search, else kNotUnderstood).
void report_rejected(ParseReport& report, bool too_complex);
// The tokens end in "?" (a line end after it aside).
bool ends_in_question_mark(const onetokl& tokens);
// The sentence is a question: a simple sentence of type q(...).
bool is_question(const sent& s);
// The sentence, or the first clause of a rule, is a statement with a subject
// whose first verb agrees with a plural subject: no form in -s, nor "am",
// "is" or "was" ("dogs bark", "dogs are", "dogs can"; not "brooks sings").
bool told_of_plural_subject(const sent& s);

// Clause to sentence: the alternative of the same name.
sent cla_sent(const cla& clause);
// Sentence to clause; nullopt for n, c(...) and b(...).
std::optional<cla> cla_sent(const sent& s);
// The same, moving the clause out of `s`.
std::optional<cla> cla_sent(sent&& s);

}  // namespace kq::parser

namespace kq::parser::csynt {

bool s_sentence2(Grammar& g, Toks t, Out<sent> k);
// Commits to its first reading; k gets it inside the search (so k should
// parse nothing more: its rules would count on the depth of the search).
bool s_sentence(Grammar& g, Toks t, Out<sent> k);
bool s_cla(Grammar& g, Toks t, sent&& first, Out<sent> k);
bool s_clalist(Grammar& g, Toks t, Out<clal> k);
// Exactly one reading: the clauses after each ";" that reads as a clause.
std::pair<clal, Toks> s_clalist1(Grammar& g, Toks t);
// Split at the first "so as to" / "in order to": (before, after).
std::optional<std::pair<Toks, Toks>> srch_so_as(Toks t);
std::optional<Toks> s_cc1(Toks t);
std::optional<Toks> s_cc2(Toks t);
// W1 W2 ":" with "W1 W2" a two-word command.
std::optional<std::pair<std::string, Toks>> s_command(Toks t);
bool sel_comm_arg(Grammar& g, const std::string& word, Toks t, Out<sent> k);
// The tokens without a first word "if".
Toks ignore_if(Toks t);

}  // namespace kq::parser::csynt
