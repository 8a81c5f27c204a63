#pragma once
// The readings of a sentence's first word. The first word of a sentence is
// capitalised by habit, so a capitalised first word may be meant in lower
// case, or be a name; StartReadings lists the texts the dialogue reads a
// sentence as, in their order, the passes over them, and the tests a
// reading of each must pass. The dialogue loop, for each pass while
// tries(pass, asked): for each form, scans form.text (with
// form.lone_name_at), skips the form where refused_alone, parses with
// the pass and form.after_colon, and takes the sentence where keeps; a
// form and the name_apart form after it are read both and give
// either_reading.
//
// The ways a first word is read:
// - lower case: a capitalised first word whose lower-case form is a
//   closed-class dictionary word or opens a command
//   (lexicon::lower_case_start), read both ways; the end mark chooses.
//   Before "?" the lower-case form's readings come first and the name
//   form's after them (a question either way). Before "." or "!" a
//   statement, rule or command comes first, of the lower-case form and then
//   of the name form, and a question only when neither has one. The first
//   word of a command's sentence ("Forget: The cat sleeps.") is lowered the
//   same way, tried before the rest.
// - name alone: a first word whose lower-case form is a number word or has
//   a time, place or manner meaning ("Three", "Yesterday"; the semantics
//   say which), read both ways too; as a name it is a name of its own,
//   never joined to the names after it nor the determiner of the subject,
//   and before "." or "!" only statements are read of it, so a sentence
//   that gives none is refused. A closed-class word keeps its own rule
//   ("May Brown cooks." is about MAY BROWN, whatever "may" means besides);
//   the lower-case form is read only when the dictionary has the word.
// - plural: a first word whose lower-case form is a plural noun ("Dogs",
//   "Children") is read in lower case first, taken where its verb agrees
//   with a plural subject ("Dogs bark."); else it is the name it was
//   ("Brooks sings."). After a command's colon the same.
// - a phrase first: a preposition first, or first after a command's colon,
//   and a name of two words after it ("on Monday Mary works", "in Paris
//   John works"), or of more words whose first is a time word ("on Monday
//   John Smith works"), is read as typed first and then with the name's
//   first word a name of its own, the noun of the phrase (the parser reads
//   a preposition and a noun phrase first as the start adverbial); where
//   both read, differently, the sentence is not read. A
//   capitalised preposition never starts a name: such a first word, or
//   first word after the colon, has no name form ("IN sings." in capitals
//   stays a name).
// - name: the sentence as typed, last.
// Such a word alone before "." or "!" ("What.", "Three.") is neither stored
// as a name nor asked; its lower-case statement or command ("Stop.") stays.
//
// REQUIRES: the Context's dictionary is open and the semantics outlive the
// object.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "lexicon/scanner.h"
#include "parser/csynt.h"
#include "parser/words.h"
#include "syntax/token.h"
#include "syntax/tree.h"

namespace kq::parser {

// One text a sentence is read as.
struct StartForm {
  std::string text;
  bool after_colon = false;       // the first word after a command's colon lowered
  bool name_form = false;         // the sentence as typed
  bool plural = false;            // a plural noun first put in lower case
  // Scan: the capitalised word at this offset of `text` is a name of its
  // own (the first word as a name alone, the name of a phrase first).
  std::size_t lone_name_at = lexicon::kNoLoneName;
  // The form before reads the same text with the name after the first
  // preposition whole: the two are read together (either_reading).
  bool name_apart = false;
};

// The readings of a sentence with the name after its first preposition read
// whole and read apart: the one that reads, and none where both read
// differently ("In New York dogs bark." may be about NEW or NEW YORK, "In
// Paris John walks dogs." about JOHN or PARIS JOHN).
std::optional<sent> either_reading(std::optional<sent> whole, std::optional<sent> apart);

class StartReadings {
 public:
  // `sentence` starts at its first word.
  StartReadings(Context& ctx, const Semantics& sem, std::string_view sentence);

  // The forms in the order they are read; the name form last.
  const std::vector<StartForm>& forms() const { return forms_; }
  // Wanted::any when the first word is read one way only, else told and
  // then question.
  const std::vector<Wanted>& passes() const { return passes_; }
  // Whether `pass` is tried: a question of a number, time or place word
  // first only where "?" asked one (`asked`: a told pass met "?").
  bool tries(Wanted pass, bool asked) const;
  // The form's tokens are refused before they are parsed: a start word
  // alone before "." or "!" as a name, or asked.
  bool refused_alone(const StartForm& form, Wanted pass, const lexicon::onetokl& tokens) const;
  // Whether the reading `s` of `form` in `pass` is taken: a number, time or
  // place word as a name is not joined to the name after it as its
  // determiner; a plural noun lowered is taken where its verb agrees; the
  // name read apart after a first preposition is no determiner.
  bool keeps(const StartForm& form, Wanted pass, const sent& s) const;

 private:
  // `form`, and after it the form read with a phrase first.
  void add(StartForm form, Context& ctx, const Semantics& sem);

  std::vector<StartForm> forms_;
  std::vector<Wanted> passes_;
  bool start_word_ = false;  // the first word may be meant in lower case
  bool name_alone_ = false;  // a number, time, place or manner word first
};

// The sentence's first word, a proper name, goes with what follows it in
// the subject: the first determiner of the first subject phrase ("[THREE
// boys]", "[YESTERDAY JOHN]"), or the first of a list of subject phrases
// ("SOMETIMES, ANN sings").
bool name_leads_subject(const sent& s);
// The first determiner of the first subject phrase is a proper name.
bool name_determines_subject(const sent& s);

}  // namespace kq::parser
