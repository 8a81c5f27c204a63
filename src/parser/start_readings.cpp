#include "parser/start_readings.h"

#include "lexicon/scanner.h"
#include "parser/question_vars.h"

namespace kq::parser {

StartReadings::StartReadings(Context& ctx, const Semantics& sem, std::string_view sentence) {
  auto lower = lexicon::lower_case_start(ctx, sentence);
  const bool closed_class = lower.has_value();
  // A closed-class word keeps its own rule; the name stands alone whatever
  // the dictionary has.
  const auto first = closed_class ? std::nullopt : lexicon::capitalised_start(sentence);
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
  if (after) forms_.push_back({*after, true, false, plural_after});
  if (lower) forms_.push_back({*lower, false, false, plural_first});
  forms_.push_back({std::string(sentence), false, true, false, name_alone_});
  if (forms_.size() > 1 || name_alone_)
    passes_ = {Wanted::told, Wanted::question};
  else
    passes_ = {Wanted::any};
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
  if (form.plural && pass == Wanted::told) {
    const auto* c = s.get_if<sent_comm>();
    if (!told_of_plural_subject(c && form.after_colon ? *c->arg : s)) return false;
  }
  return true;
}

bool name_leads_subject(const sent& s) {
  const auto* ss = s.get_if<sent_s>();
  const auto* subj = ss ? ss->subj->get_if<subjp_s>() : nullptr;
  const auto* list = subj ? subj->np->get_if<nounp_n>() : nullptr;
  const auto* cell = list ? list->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
  const auto* n = cell ? cell->item->get_if<nounp1_n>() : nullptr;
  if (!n) return false;
  if (n->det->is<nil>()) return n->noun->is<words1_p>() && !cell->rest->is<nil>();
  const auto* det = n->det->get_if<determ_d>();
  const auto* first = det ? det->list->chain->get_if<ll<determ1, lldeterms>>() : nullptr;
  const auto* d1 = first ? first->item->get_if<determ1_d1>() : nullptr;
  return d1 && d1->word->is<words1_p>();
}

}  // namespace kq::parser
