// execute: the 29 command cases in their fixed order.
//    1 stop            2 pause           3 continue        4 forget rules
//    5 calculate       6-9 short / full answers            10-12 virtual machine
//   13-14 conscience  15-16 add / overwrite answers        17-18 forecast memory
//   19-20 trace       21 combine        22-23 sound       24-25 object
//   26-27 erase knowledge                28 an action the rules prove
//   29 "Now I can't execute this action."

#include <string>
#include <string_view>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "kb/kb_facts.h"
#include "reactions/reactions_state.h"
#include "dialogue/dialogue.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "lexicon/store.h"
#include "lexicon/word_text.h"
#include "parser/csynt.h"
#include "platform/ui/ui.h"
#include "questions/answer.h"
#include "reactions/internal.h"
#include "reactions/reaction.h"
#include "reactions/services.h"
#include "terms/accessors.h"
#include "terms/convert.h"

namespace kq::reactions {

using namespace parser;
using inference::el;

namespace {

bool has_verb(const sent& s, std::string_view base) {
  return terms::get_pred(s, [&](const words1& v) { return lexicon::word_str(v, base); });
}

bool has_verb_and_object(const sent& s, std::string_view verb, std::string_view noun) {
  return has_verb(s, verb) &&
         terms::get_dirobjnoun(s, [&](const words1& n) { return lexicon::word_str(n, noun); });
}

// The one item of a coordinated list, or nullptr for another length.
template <class Item, class Chain>
const Item* only_item(const ml<Chain>& list) {
  const auto* link = list.chain->template get_if<ll<Item, Chain>>();
  if (!link || !link->rest->template is<nil>()) return nullptr;
  return &link->item.get();
}

// ---- turn on / turn off ---------------------------------------------------------

// A switch command: the verb "turn", the preposition, and a noun phrase
// that is the bare noun or the noun after exactly one plain modifier.
struct Switch {
  std::string_view prep;
  std::string_view modifier;  // "": the bare noun
  std::string_view noun;
};

bool switch_np(const nounp1& np, const Switch& w) {
  const auto* n = np.get_if<nounp1_n>();
  if (!n || !n->attr->is<nil>() || !lexicon::word_str(*n->noun, w.noun)) return false;
  if (w.modifier.empty()) return n->det->is<nil>();
  const auto* d = n->det->get_if<determ_d>();
  if (!d) return false;
  const determ1* one = only_item<determ1>(*d->list);
  const auto* d1 = one ? one->get_if<determ1_d1>() : nullptr;
  return d1 && d1->advs->chain->is<nil>() && lexicon::word_str(*d1->word, w.modifier);
}

// The particle read as a word in front of the modifier: "turn on short
// answers" as the object "on short answers".
bool particle_np(const nounp1& np, const Switch& w) {
  if (w.modifier.empty()) return false;
  const auto* n = np.get_if<nounp1_n>();
  if (!n || !n->attr->is<nil>() || !lexicon::word_str(*n->noun, w.noun)) return false;
  const auto* d = n->det->get_if<determ_d>();
  if (!d) return false;
  const determ1* one = only_item<determ1>(*d->list);
  const auto* d1 = one ? one->get_if<determ1_d1>() : nullptr;
  if (!d1 || !lexicon::word_str(*d1->word, w.modifier)) return false;
  const words1* particle = only_item<words1>(*d1->advs);
  const auto* pw = particle ? particle->get_if<words1_w>() : nullptr;
  return pw && pw->form == w.prep;
}

// Any verb "turn" of the sentence with any modifier of the preposition (in
// the modifier slot, or read as an indirect object or as the object), in
// whichever verb phrases they stand.
bool turn_switch(const sent& s, const Switch& w) {
  return terms::get_pred(s, [&](const words1& verb) {
    if (!lexicon::word_str(verb, "turn")) return false;
    auto fits = [&](const nounp1& np, const std::string& p) { return p == w.prep && switch_np(np, w); };
    return terms::get_advmnp_p(s, fits) || terms::get_indirobjnp_p(s, fits) ||
           terms::get_dirobjnounp(s, [&](const nounp1& np) { return particle_np(np, w); });
  });
}

// ---- whole-shape commands ----------------------------------------------------------

// Exactly "<verb> <noun>": an imperative of one verb phrase whose object is
// one bare noun, with nothing else in the sentence.
bool whole_shape(const sent& s, std::string_view verb, std::string_view noun) {
  const auto* ss = s.get_if<sent_s>();
  if (!ss || !ss->adv->is<nil>() || !ss->subj->is<nil>() || !ss->type->is<senttype_o>())
    return false;
  const auto* p = ss->pred->get_if<predp_p>();
  const auto* vps = p ? p->vp->get_if<verbp_vp>() : nullptr;
  const verbp1* one = vps ? only_item<verbp1>(*vps->list) : nullptr;
  const auto* vp = one ? one->get_if<verb_phrase>() : nullptr;
  if (!vp || !vp->manner->is<nil>() || !vp->iobj->is<nil>() || !vp->mods->is<nil>()) return false;
  const auto* d = vp->dobj->get_if<dirobj_d>();
  const auto* np = d ? d->np->get_if<nounp_n>() : nullptr;
  const nounp1* item = np ? only_item<nounp1>(*np->list) : nullptr;
  const auto* n = item ? item->get_if<nounp1_n>() : nullptr;
  return n && n->det->is<nil>() && n->attr->is<nil>() && lexicon::word_str(*vp->verb, verb) &&
         lexicon::word_str(*n->noun, noun);
}

// Every switch that execute carries out.
constexpr Switch kSwitches[] = {
    {"on", "short", "answer"},   {"on", "full", "answer"},  {"on", "virtual", "machine"},
    {"off", "virtual", "machine"}, {"on", "", "conscience"}, {"off", "", "conscience"},
    {"on", "", "trace"},         {"off", "", "trace"},      {"on", "", "sound"},
    {"off", "", "sound"},        {"on", "", "object"},      {"off", "", "object"},
};

// ---- the cases -----------------------------------------------------------------------

template <class K>
void switch_on(Context& ctx) {
  ctx.dialogue.facts.remove_all<K>();
  ctx.dialogue.facts.add(K{});
}
template <class K>
void switch_off(Context& ctx) {
  ctx.dialogue.facts.remove_all<K>();
}

// Case 5: "calculate #fun(X); question."
std::optional<std::string> calculate(Context& ctx, const sent& s) {
  const auto* b = s.get_if<sent_b>();
  if (!b || b->clauses.empty()) return std::nullopt;
  sent first = cla_sent(b->clauses.front());
  if (!has_verb(first, "calculate")) return std::nullopt;
  trace_comm(ctx, s);
  auto fun = terms::get_calc_fun(first);
  if (!fun) return std::nullopt;
  el env = ctx.inference.new_env();
  sent question = sent_b{clal(b->clauses.begin() + 1, b->clauses.end())};
  // Its answer line takes the place of the answers shown, as a how-many
  // question's does (the answer stream only adds lines).
  clear_txt(ctx);
  questions::calc_amount(ctx, "o", fun->name, fun->var, question, env);
  return std::string(kOK);
}

// Case 11: the machine runs inside the command.
std::string start_vm(Context& ctx) {
  write_reply(ctx, kVmStarting);
  programs(ctx).run_vm(ctx);
  return std::string(kVmStopped);
}

// Case 15. Without an answer window the answers are collected all the same.
std::string add_answers(Context& ctx) {
  switch_on<add_flag>(ctx);
  std::string text = neighbours(ctx).stream_str(ctx);
  if (clear_txt2(ctx)) add_txt1(ctx, text);
  return std::string(kOK);
}

// A run of a chain, a telling, the virtual machine, a chapter or a compile
// block holds references into the knowledge base.
bool kb_in_use(const Context& ctx) {
  const auto& f = ctx.dialogue.facts;
  return f.has<run_chain_flag>() || f.has<tell_flag>() || ctx.dialogue.vm.has<dialogue::vm_flag>() ||
         f.first<block_flag1>([](const block_flag1& b) { return b.kind == "chapt"; }).has_value() ||
         f.first<block_flag>([](const block_flag& b) { return b.kind == "comp"; }).has_value();
}

// Cases 26 and 27.
std::string erase_knowledge(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  f.add(edit_flag{});
  if (kb_in_use(ctx)) return std::string(kNotErased);
  const lexicon::kb_name k = lexicon::get_kb_name(ctx);
  std::string question(kEraseAsk);
  question.replace(question.find("%s"), 2, k.file_name);
  if (ctx.ui->ask("Warning", question, {"OK", "Cancel"}) != 0) return std::string(kNotErased);
  kb::erase_kb(ctx);
  return std::string(kErased);
}

}  // namespace

namespace detail {

bool peer_refused_command(const sent& s) {
  for (const Switch& w : kSwitches)
    if (turn_switch(s, w)) return true;
  // The Interrupts setting has no command here, but asked for from the
  // peer it is a mode switch like the others.
  if (turn_switch(s, {"on", "", "interrupt"}) || turn_switch(s, {"off", "", "interrupt"}))
    return true;
  // The switches later local work runs under: a pause of running chains
  // and tellings, answers added or overwritten, forecasts remembered.
  if (has_verb(s, "pause") || has_verb(s, "continue") || whole_shape(s, "add", "answer") ||
      whole_shape(s, "overwrite", "answer") || has_verb_and_object(s, "remember", "forecast") ||
      has_verb_and_object(s, "forget", "forecast"))
    return true;
  return has_verb_and_object(s, "forget", "rule") || whole_shape(s, "erase", "knowledge");
}

}  // namespace detail

std::optional<std::string> execute1(Context& ctx, const terms::sterm& action) {
  el env = ctx.inference.new_env();
  bool proved = inference::run_goal(ctx, action, env, [](const terms::sterm&) { return true; });
  if (!proved) return std::nullopt;
  return std::string();
}

std::string execute(Context& ctx, const sent& s) {
  auto& f = ctx.dialogue.facts;
  const bool peer = ctx.dialogue.from_peer;
  // Also for the sentences of a local chain that the peer's text runs.
  if (peer && detail::peer_refused_command(s)) return std::string(dialogue::kPeerCommandRefused);

  if (has_verb(s, "stop")) {
    put_stop(ctx);
    return std::string(kStop);
  }
  if (has_verb(s, "pause")) {
    f.add(dialogue::pause_flag{});
    return std::string(kPause);
  }
  if (has_verb(s, "continue")) {
    f.remove_all<dialogue::pause_flag>();
    return std::string(kContinue);
  }
  if (has_verb_and_object(s, "forget", "rule")) return kb::del_rules(ctx, s);
  if (auto r = calculate(ctx, s)) return *r;

  const Switch short_answers{"on", "short", "answer"};
  const Switch full_answers{"on", "full", "answer"};
  if (turn_switch(s, short_answers)) {
    if (dialogue::short_answers(f)) return std::string(kShortAlready);
    f.add(flag{1, 1});
    return std::string(kOK);
  }
  if (turn_switch(s, full_answers)) {
    if (!dialogue::short_answers(f)) return std::string(kFullAlready);
    while (f.remove_first(flag{1, 1})) {
    }
    return std::string(kOK);
  }
  if (turn_switch(s, {"on", "virtual", "machine"})) {
    if (ctx.dialogue.vm.has<dialogue::vm_flag>()) return std::string(kVmRunning);
    return start_vm(ctx);
  }
  if (turn_switch(s, {"off", "virtual", "machine"})) {
    ctx.dialogue.vm.add(dialogue::stop_vm_flag{});
    return std::string(kOK);
  }
  if (turn_switch(s, {"on", "", "conscience"})) {
    switch_on<conscience_flag>(ctx);
    return std::string(kOK);
  }
  if (turn_switch(s, {"off", "", "conscience"})) {
    switch_off<conscience_flag>(ctx);
    return std::string(kOK);
  }

  if (whole_shape(s, "add", "answer")) return add_answers(ctx);
  if (whole_shape(s, "overwrite", "answer")) {
    switch_off<add_flag>(ctx);
    return std::string(kOK);
  }
  if (has_verb_and_object(s, "remember", "forecast")) {
    switch_on<dialogue::remem_forec_flag>(ctx);
    return std::string(kOK);
  }
  if (has_verb_and_object(s, "forget", "forecast")) {
    switch_off<dialogue::remem_forec_flag>(ctx);
    return std::string(kOK);
  }
  if (turn_switch(s, {"on", "", "trace"})) {
    switch_on<trace_flag>(ctx);
    return std::string(kOK);
  }
  if (turn_switch(s, {"off", "", "trace"})) {
    switch_off<trace_flag>(ctx);
    return std::string(kOK);
  }
  if (has_verb(s, "combine")) {
    trace_comm(ctx, s);
    Neighbours& nb = neighbours(ctx);
    nb.open_ansstream(ctx);
    std::string reply = find_comb(ctx, s);
    nb.close_ansstream(ctx);
    std::string text = nb.stream_str(ctx);
    // Without an answer window the answer file holds the listing all the same.
    if (clear_txt2(ctx)) add_txt1(ctx, text);
    return reply;
  }
  if (turn_switch(s, {"on", "", "sound"})) {
    switch_on<dialogue::beep_flag>(ctx);
    return std::string(kOK);
  }
  if (turn_switch(s, {"off", "", "sound"})) {
    switch_off<dialogue::beep_flag>(ctx);
    return std::string(kOK);
  }
  if (turn_switch(s, {"on", "", "object"})) {
    switch_on<dialogue::object_flag>(ctx);
    return std::string(kOK);
  }
  if (turn_switch(s, {"off", "", "object"})) {
    switch_off<dialogue::object_flag>(ctx);
    return std::string(kOK);
  }
  if (whole_shape(s, "erase", "knowledge")) return erase_knowledge(ctx);

  const std::uint64_t refusals = ctx.dialogue.peer_refusals;
  if (auto stored = terms::csent_list(s)) {
    if (auto r = execute1(ctx, *stored)) return *r;
  }
  // A call refused on the way said so already.
  if (ctx.dialogue.peer_refusals != refusals) return std::string();
  return std::string(kCantExecute);
}

}  // namespace kq::reactions
