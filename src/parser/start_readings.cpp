#include "parser/start_readings.h"

#include "lexicon/scanner.h"
#include "parser/question_vars.h"
#include "platform/text/case_map.h"

namespace kq::parser {

namespace {

// The time word of "on Monday John Smith works": a name after a first
// preposition may end after it.
bool time_name(const Semantics& sem, std::string_view word) {
  const std::string lower = text::to_lower(word);
  return sem.is0(lower, "time") || sem.is0(text::to_upper(word), "time") ||
         sem.means(lower, "time");
}

}  // namespace

StartReadings::StartReadings(Context& ctx, const Semantics& sem, std::string_view sentence) {
  auto lower = lexicon::lower_case_start(ctx, sentence);
  const bool closed_class = lower.has_value();
  const auto first_lower = lexicon::capitalised_start(sentence);
  // A closed-class word keeps its own rule; the name stands alone whatever
  // the dictionary has.
  const auto first = closed_class ? std::nullopt : first_lower;
  if (first) {
    name_alone_ = number_word(*first) || sem.means(*first, "time") ||
                  sem.means(*first, "place") || sem.means(*first, "manner") ||
                  sem.is0(*first, "time") || sem.is0(*first, "place");
    if (name_alone_ && lexicon::in_dictionary(ctx, *first))
      lower = lexicon::with_first_lowered(sentence);
  }
  start_word_ = lower.has_value() || name_alone_;
  bool plural_first = false;
  if (first && !lower && lexicon::plural_noun(ctx, *first)) {
    plural_first = true;
    lower = lexicon::with_first_lowered(sentence);
  }
  const std::string_view start = lower ? std::string_view(*lower) : sentence;
  auto after = lexicon::lower_case_after_command(ctx, start);
  bool plural_after = false;
  if (!after) {
    after = lexicon::plural_after_command(ctx, start);
    plural_after = after.has_value();
  }
  // A capitalised preposition never starts a name, first or after a
  // command's colon.
  const bool preposition_first = closed_class && lexicon::preposition(ctx, *first_lower);
  const auto colon_word = after ? lexicon::word_after_colon(*after) : std::nullopt;
  const bool preposition_after = colon_word && lexicon::preposition(ctx, *colon_word);
  if (after || lower || name_alone_)
    passes_ = {Wanted::told, Wanted::question};
  else
    passes_ = {Wanted::any};
  if (after) add({*after, true, false, plural_after}, ctx, sem);
  if (lower && !preposition_after) add({*lower, false, false, plural_first}, ctx, sem);
  if (!preposition_first && !preposition_after) {
    const std::size_t alone = name_alone_ ? lexicon::first_word_at(sentence) : lexicon::kNoLoneName;
    add({std::string(sentence), false, true, false, alone}, ctx, sem);
  }
}

void StartReadings::add(StartForm form, Context& ctx, const Semantics& sem) {
  const auto name = lexicon::name_after_preposition(ctx, form.text);
  forms_.push_back(form);
  // A preposition first and a name of two words after it ("on Monday Mary
  // works", "in Paris John works"), or of more whose first is a time word:
  // read again with the name's first word a name of its own, the phrase.
  if (name && (name->words.size() == 2 || time_name(sem, name->words.front()))) {
    form.lone_name_at = name->at;
    form.name_apart = true;
    forms_.push_back(std::move(form));
  }
}

bool StartReadings::tries(Wanted pass, bool asked) const {
  return !(pass == Wanted::question && name_alone_ && !asked);
}

bool StartReadings::refused_alone(const StartForm& form, Wanted pass,
                                  const lexicon::onetokl& tokens) const {
  return start_word_ && tokens.size() == 2 && !ends_in_question_mark(tokens) &&
         (form.name_form || pass == Wanted::question);
}

bool StartReadings::keeps(const StartForm& form, Wanted pass, const sent& s) const {
  if (name_alone_ && form.name_form && name_leads_subject(s)) return false;
  // The name read apart is the subject, never its determiner ("in NEW
  // [YORK children]").
  if (form.name_apart && name_determines_subject(s)) return false;
  if (form.plural && pass == Wanted::told) {
    const auto* c = s.get_if<sent_comm>();
    if (!told_of_plural_subject(c && form.after_colon ? *c->arg : s)) return false;
  }
  return true;
}

std::optional<sent> either_reading(std::optional<sent> whole, std::optional<sent> apart) {
  if (!whole) return apart;
  if (apart && !(*apart == *whole)) return std::nullopt;
  return whole;
}

namespace {

// The first phrase of the sentence's subject, and the link that holds it.
const ll<nounp1, llnounps>* first_subject_link(const sent& s) {
  const auto* ss = s.get_if<sent_s>();
  const auto* subj = ss ? ss->subj->get_if<subjp_s>() : nullptr;
  const auto* list = subj ? subj->np->get_if<nounp_n>() : nullptr;
  return list ? list->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
}

}  // namespace

bool name_determines_subject(const sent& s) {
  const auto* cell = first_subject_link(s);
  const auto* n = cell ? cell->item->get_if<nounp1_n>() : nullptr;
  const auto* det = n ? n->det->get_if<determ_d>() : nullptr;
  const auto* first = det ? det->list->chain->get_if<ll<determ1, lldeterms>>() : nullptr;
  const auto* d1 = first ? first->item->get_if<determ1_d1>() : nullptr;
  return d1 && d1->word->is<words1_p>();
}

bool name_leads_subject(const sent& s) {
  const auto* cell = first_subject_link(s);
  const auto* n = cell ? cell->item->get_if<nounp1_n>() : nullptr;
  if (!n) return false;
  if (n->det->is<nil>()) return n->noun->is<words1_p>() && !cell->rest->is<nil>();
  return name_determines_subject(s);
}

}  // namespace kq::parser
