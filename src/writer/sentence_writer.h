#pragma once
// The sentence writer: a whole sentence, a question, a call or a command, or
// any stored part of a sentence, as one line of English.
//
// Calling form, as for the phrase writers (writer.h): each function takes the
// text written so far and gives it extended, or nullopt when the term has no
// written form; a failure gives no partial text and prints nothing. Every
// word, command head or call appended begins with one blank; the end marks
// ".", "!" and "?" follow the last word with no blank. So a
// sentence written from "" reads " does John go home?".
//
// Flags: the sentence writer changes the two switch facts the phrase writers
// read. `write_sent` removes every `modal_do_flag` first (also when the
// sentence then has no written form); a yes/no question with a modal verb in
// front adds one; `write_q` holds `write_q_flag` only while it writes a
// wh-question and removes every instance afterwards, also on failure and
// when a RunError passes through.
//
// Errors: a RunError raised while a word or argument is evaluated (1040 for
// an unbound value) passes through unchanged.
//
// REQUIRES: the objects a SentenceServices refers to outlive every call made
// with it. Nothing is kept between calls.

#include <optional>
#include <string>
#include <string_view>

#include "syntax/token.h"
#include "syntax/tree.h"
#include "terms/convert.h"
#include "syntax/sterm.h"
#include "writer/services.h"
#include "writer/writer.h"

namespace kq::writer {

// The two switch facts with the changes the sentence writer makes to them.
class SentenceFlags : public Flags {
 public:
  virtual void add_write_q_flag() = 0;
  // Removes every `write_q_flag` fact.
  virtual void remove_write_q_flags() = 0;
  virtual void add_modal_do_flag() = 0;
  // Removes every `modal_do_flag` fact.
  virtual void remove_modal_do_flags() = 0;

 protected:
  ~SentenceFlags() = default;
};

// The flags as plain counters, for a state struct to hold or a test to use.
class SentenceFlagCounts final : public SentenceFlags {
 public:
  int write_q = 0;
  int modal_do = 0;

  bool write_q_flag() const override { return write_q > 0; }
  bool modal_do_flag() const override { return modal_do > 0; }
  bool remove_modal_do_flag() override {
    if (modal_do <= 0) return false;
    --modal_do;
    return true;
  }
  void add_write_q_flag() override { ++write_q; }
  void remove_write_q_flags() override { write_q = 0; }
  void add_modal_do_flag() override { ++modal_do; }
  void remove_modal_do_flags() override { modal_do = 0; }
};

// The phrase writers' services with flags that can be changed; passes as
// Services to every phrase writer.
struct SentenceServices : Services {
  SentenceFlags& sentence_flags;
  SentenceServices(SentenceFlags& f, WordForms& w, WordValues& v)
      : Services{f, w, v}, sentence_flags(f) {}
};

// ---- sentences --------------------------------------------------------------

// A whole sentence: a statement (a passive one in passive order) with its end
// mark, a question, a logical expression (only the constant true), a call, a
// command; a rule gives " <Rule>" and a compound sentence
// " <Compound sentence>". nullopt for n and wherever a part has no written
// form; a question never falls back to the statement form.
Text write_sent(const SentenceServices& s, std::string text, const parser::sent& sentence);

// A stored sentence part by its kind; stword(s(T)) gives " " + T unquoted.
Text write_sentterm(const SentenceServices& s, std::string text, const terms::stkind& part);

// A question: code "g" a yes/no question, any other code a wh-question
// (written without the start adverbial, with `write_q_flag` held).
Text write_q(const SentenceServices& s, std::string text, const parser::adv_m1& adv,
             const parser::subjp& subj, const parser::predp& pred, std::string_view code);

// " #Name(Args)", " _Name(Args)": the arguments as write_fun_args gives them.
Text write_fun(const Services& s, std::string text, std::string_view name,
               const terms::sterml& args);
Text write_predic(const Services& s, std::string text, std::string_view name,
                  const terms::sterml& args);
// " Word:" when the sentence is n, else the head and the sentence with its
// own end mark.
Text write_comm(const SentenceServices& s, std::string text, std::string_view word,
                const parser::sent& sentence);
// " Word:", the tokens, "."; nullopt when a token has no text.
Text write_comm1(const Services& s, std::string text, std::string_view word,
                 const lexicon::onetokl& tokens);
// " Operation:", the arguments, "." (an assignment reads " :=: X, 3.").
Text write_comm2(const Services& s, std::string text, std::string_view operation,
                 const terms::sterml& args);

// ---- arguments and tokens ---------------------------------------------------

// Text + " true" for the constant a("true") (case-sensitive); nullopt else.
Text write_logexp(std::string text, const terms::sterm& exp);
// Acc + the text of each argument, `sep` before the first and ", " before
// every further one. Never fails.
std::string write_fun_args(const Services& s, std::string_view sep, const terms::sterml& args,
                           std::string acc);
// One argument as its word's text; "_X_" when it has none.
std::string write_fun_args1(const Services& s, const terms::sterm& arg);
// As write_fun_args for tokens; nullopt as soon as one token has no text.
Text write_tokl(const Services& s, std::string_view sep, const lexicon::onetokl& tokens,
                std::string acc);
// The text of one token; nullopt for fun, pred, a proper name with no words
// or an empty word, and a named-phrase reference with an empty name.
Text tok_str(const Services& s, const lexicon::onetok& tok);

// ---- end marks --------------------------------------------------------------

// "." for s("n") and o, "!" for s("e"), "?" for every q(Code); nullopt for
// any other statement code.
Text write_senttype(std::string text, const parser::senttype& type);

// ---- questions --------------------------------------------------------------

// A yes/no question in question order: the "be" of a passive verb, " will",
// the modal, the form of "be" or the form of "do" in front of the subject.
// nullopt when the predicate is not one verb phrase of a kind these cover.
Text write_q_g(const SentenceServices& s, std::string text, const parser::adv_m1& adv,
               const parser::subjp& subj, const parser::predp& pred);
// Start adverbial, subject, predicate and "?" in statement order.
Text write_q1(const Services& s, std::string text, const parser::adv_m1& adv,
              const parser::subjp& subj, const parser::predp& pred, std::string_view code);
// A wh-question for one of the codes "sp", "sd", "sa", "pp", "do", "dod",
// "doa", "io", "iod", "ioa", "amm", "amt", "amp": the question word in front,
// the questioned part left out of its place. Expects `write_q_flag` to be
// held (write_q does that). nullopt for any other code or when the phrases
// do not have the shape the code asks about.
Text write_q_spec(const SentenceServices& s, std::string text, const parser::subjp& subj,
                  const parser::predp& pred, std::string_view code);

}  // namespace kq::writer
