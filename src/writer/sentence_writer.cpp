// Whole sentences, questions, calls and commands, and stored sentence parts.

#include <string>
#include <utility>

#include "writer/detail.h"
#include "writer/sentence_writer.h"

namespace kq::writer {

using namespace parser;

namespace {

// Removes every `write_q_flag` when the wh-question is done, however it ends.
class WriteQScope {
 public:
  // Scopes must not be nested: the destructor clears the flag completely, so an inner scope that
  // ends would switch question mode off for the outer one too.
  explicit WriteQScope(SentenceFlags& f) : f_(f) { f_.add_write_q_flag(); }
  ~WriteQScope() { f_.remove_write_q_flags(); }
  // A copy would clear the flag when destroyed, while the original scope is still writing.
  WriteQScope(const WriteQScope&) = delete;
  WriteQScope& operator=(const WriteQScope&) = delete;

 private:
  SentenceFlags& f_;
};

// Adds one blank, the word and a colon, so "" with "stop" gives " stop:". The command writers put
// their arguments behind it.
std::string head(std::string text, std::string_view word) {
  text += ' ';
  text += word;
  text += ':';
  return text;
}

// The text is moved through write_fun_args as its accumulator and comes back extended. The blank
// passed as separator lands behind the bracket: mark "#", name "f" and arguments whose texts are X
// and 3 give " #f( X, 3)".
std::string call(const Services& s, std::string text, std::string_view mark,
                 std::string_view name, const terms::sterml& args) {
  text += ' ';
  text += mark;
  text += name;
  text += '(';
  text = write_fun_args(s, " ", args, std::move(text));
  text += ')';
  return text;
}

Text write_statement(const SentenceServices& s, std::string text, const sent_s& st) {
  // The passive arrangement when it applies, else the clause as it stands
  // (read in place, not copied).
  auto passive = chk_pred_form(1, *st.subj, *st.pred);
  // When the passive form applies, both references point into `passive`, which therefore has to
  // stay alive until the predicate is written.
  const subjp& subj = passive ? passive->first : *st.subj;
  const predp& pred = passive ? passive->second : *st.pred;
  auto t = write_start_adv(s, std::move(text), *st.adv);
  // Each step runs only if the one before it succeeded, since a failed step leaves no text to
  // extend.
  if (t) t = write_subjp(s, std::move(*t), subj);
  if (t) t = write_predp(s, std::move(*t), pred);
  if (!t) return std::nullopt;
  return write_senttype(std::move(*t), *st.type);
}

}  // namespace

Text write_sent(const SentenceServices& s, std::string text, const sent& sentence) {
  // A yes/no question with a modal in front adds this flag, and it may still be set when that
  // question ends. Clearing it before the dispatch keeps it from changing how the verbs of the
  // next sentence are written.
  s.sentence_flags.remove_modal_do_flags();
  if (auto* st = sentence.get_if<sent_s>()) {
    // Questions branch off before the passive check in write_statement; write_q_g makes its own
    // check, because it needs the auxiliary split from the rest.
    if (auto* q = st->type->get_if<senttype_q>()) {
      return write_q(s, std::move(text), *st->adv, *st->subj, *st->pred, q->code);
    }
    return write_statement(s, std::move(text), *st);
  }
  if (auto* l = sentence.get_if<sent_l>()) return write_logexp(std::move(text), l->exp);
  if (auto* f = sentence.get_if<sent_fun>()) return write_fun(s, std::move(text), f->name, f->args);
  if (auto* p = sentence.get_if<sent_pred>()) {
    return write_predic(s, std::move(text), p->name, p->args);
  }
  // A command can hold a sentence, so write_comm calls back into this function, and the modal
  // flags are then cleared a second time.
  if (auto* c = sentence.get_if<sent_comm>()) return write_comm(s, std::move(text), c->word, *c->arg);
  if (auto* c = sentence.get_if<sent_comm1>()) {
    return write_comm1(s, std::move(text), c->word, c->tokens);
  }
  if (auto* c = sentence.get_if<sent_comm2>()) {
    return write_comm2(s, std::move(text), c->word, c->args);
  }
  if (sentence.is<sent_c>()) return std::move(text) + " <Rule>";
  if (sentence.is<sent_b>()) return std::move(text) + " <Compound sentence>";
  return std::nullopt;  // n
}

Text write_q(const SentenceServices& s, std::string text, const adv_m1& adv, const subjp& subj,
             const predp& pred, std::string_view code) {
  // Handled before the scope is opened, so a yes/no question does not switch question mode on, and
  // named objects in it are written by name instead of being left out.
  if (code == "g") return write_q_g(s, std::move(text), adv, subj, pred);
  // The scope has to be a named local: a temporary would be destroyed at the end of this
  // statement, before write_q_spec runs.
  WriteQScope scope(s.sentence_flags);
  return write_q_spec(s, std::move(text), subj, pred, code);
}

Text write_sentterm(const SentenceServices& s, std::string text, const terms::stkind& part) {
  using namespace terms;
  if (auto* p = part.get_if<stkind_stsent>()) return write_sent(s, std::move(text), p->part);
  if (auto* p = part.get_if<stkind_stsubjp>()) return write_subjp(s, std::move(text), p->part);
  if (auto* p = part.get_if<stkind_stpredp>()) return write_predp(s, std::move(text), p->part);
  if (auto* p = part.get_if<stkind_stdirobj>()) {
    return write_dirobj(s, std::move(text), p->part, false);
  }
  if (auto* p = part.get_if<stkind_stindirobj>()) {
    return write_indirobj(s, std::move(text), p->part);
  }
  if (auto* p = part.get_if<stkind_stadv_m>()) return write_advm(s, std::move(text), p->part, "");
  if (auto* p = part.get_if<stkind_stnounp>()) {
    return write_nounp(s, std::move(text), p->part, false);
  }
  if (auto* p = part.get_if<stkind_stdeterm>()) return write_determ(s, std::move(text), p->part);
  // Every other kind has been tested above, so the part is taken as a word without a check. A new
  // kind needs its own test before this line.
  const auto& w = part.as<stkind_stword>().part;
  if (auto* t = w.get_if<words1_s>()) return detail::add_word(std::move(text), t->text);
  return write_word(s, std::move(text), w);
}

Text write_fun(const Services& s, std::string text, std::string_view name,
               const terms::sterml& args) {
  return call(s, std::move(text), "#", name, args);
}

Text write_predic(const Services& s, std::string text, std::string_view name,
                  const terms::sterml& args) {
  return call(s, std::move(text), "_", name, args);
}

Text write_comm(const SentenceServices& s, std::string text, std::string_view word,
                const sent& sentence) {
  // A nil sentence ends at the colon. Passing it on would fail instead, because write_sent has no
  // form for nil.
  if (sentence.is<nil>()) return head(std::move(text), word);
  return write_sent(s, head(std::move(text), word), sentence);
}

Text write_comm1(const Services& s, std::string text, std::string_view word,
                 const lexicon::onetokl& tokens) {
  auto t = write_tokl(s, " ", tokens, head(std::move(text), word));
  // One token without text fails the whole command, so the head is dropped with it and no full
  // stop is added.
  if (!t) return std::nullopt;
  return std::move(*t) + ".";
}

Text write_comm2(const Services& s, std::string text, std::string_view operation,
                 const terms::sterml& args) {
  // No check is needed here, unlike in write_comm1: write_fun_args returns a plain string and
  // cannot fail.
  return write_fun_args(s, " ", args, head(std::move(text), operation)) + ".";
}

}  // namespace kq::writer
