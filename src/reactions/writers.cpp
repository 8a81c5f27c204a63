/*
 * Puts the sentence writer and the semantic relations behind the interfaces that the phrase and
 * proof code call. write_nounp1_text builds a fresh writer for each call, so no flag counts carry
 * over from one phrase to the next. The hooks and prover services hold no data of their own: each
 * answer is looked up in the Context at the time of the call, so a switch changed during a proof
 * is seen at the next question.
 */
#include "dialogue/dialogue_state.h"
#include "reactions/reactions_state.h"
#include "reactions/writers.h"

#include "context/context.h"
#include "questions/answer_writer.h"
#include "writer/dictionary_forms.h"
#include "writer/sentence_writer.h"
#include "writer/writer.h"

namespace kq::reactions {

namespace {

class NoValues final : public writer::WordValues {
 public:
  std::optional<terms::sterm> proc_var(std::string_view) override { return std::nullopt; }
  std::optional<double> eval(const terms::sterm&) override { return std::nullopt; }
};

// The writer's services for one call.
struct WriterSetup {
  // Members are initialised in declaration order, so services, which is built from the other
  // three, has to stay last.
  writer::SentenceFlagCounts flags;
  writer::DictionaryForms forms;
  NoValues values;
  writer::SentenceServices services;
  explicit WriterSetup(Context& ctx) : forms(ctx), services(flags, forms, values) {}
};

}  // namespace

std::optional<std::string> write_nounp1_text(Context& ctx, const parser::nounp1& np) {
  WriterSetup w(ctx);
  return writer::write_nounp1(w.services, "", np, false);
}

bool ReactionHooks::is_a(std::string_view word1, std::string_view word2) {
  return ctx_.reactions.relations.is_a(word1, word2);
}
const parser::Relations* ReactionHooks::is_a_relations() { return &ctx_.reactions.relations; }
bool ReactionHooks::eq_facts(FactFn f) { return ctx_.reactions.relations.eq_facts(f); }
bool ReactionHooks::is_facts(FactFn f) { return ctx_.reactions.relations.is_facts(f); }

bool ProverServices::trace_flag() { return ctx_.dialogue.facts.has<reactions::trace_flag>(); }
bool ProverServices::run_chain_flag() {
  return ctx_.dialogue.facts.has<reactions::run_chain_flag>();
}
std::optional<std::string> ProverServices::write_sent(Context& ctx, const parser::sent& s) {
  questions::SentenceText w(ctx);
  return w.write_sent(ctx, s);
}

}  // namespace kq::reactions
