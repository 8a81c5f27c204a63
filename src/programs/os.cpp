// The command processor: while os_flag holds, an imperative sentence is a
// goal to plan for, solved at once as the problem "current_problem_".

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "kb/kb.h"
#include "platform/ui/ui.h"
#include "programs/programs.h"
#include "reactions/reaction.h"
#include "terms/convert.h"
#include "terms/kbentry.h"

namespace kq::programs {

using namespace parser;

namespace {

template <class Item, class Chain>
const Item* single(const ml<Chain>& list) {
  const auto* link = list.chain->template get_if<ll<Item, Chain>>();
  if (!link || !link->rest->template is<nil>()) return nullptr;
  return &link->item.get();
}

subjp one_noun(words1 word) {
  nounp1 np = nounp1_n{determ{nil{}}, std::move(word), relcl{nil{}}};
  llnounps chain = ll<nounp1, llnounps>{"", std::move(np), llnounps{nil{}}};
  return subjp_s{nounp{nounp_n{nounps{0, std::move(chain)}}}};
}

// The clause after "so that" of `do ... so that X`, the only trailing
// modifier of the only verb phrase.
const subcla1_sc* purpose(const sent_s& s) {
  const auto* p = s.pred->get_if<predp_p>();
  const auto* vps = p ? p->vp->get_if<verbp_vp>() : nullptr;
  const verbp1* one = vps ? single<verbp1>(*vps->list) : nullptr;
  const auto* vp = one ? one->get_if<verb_phrase>() : nullptr;
  const auto* verb = vp ? vp->verb->get_if<words1_w>() : nullptr;
  if (!verb || verb->base != "do") return nullptr;
  const auto* mods = vp->mods->get_if<adv_m_a>();
  if (!mods || mods->list->or_flag != 0) return nullptr;
  const adv_m1* mod = single<adv_m1>(*mods->list);
  const auto* a = mod ? mod->get_if<adv_m1_a>() : nullptr;
  if (!a || a->kind != "prp") return nullptr;
  const auto* ca = a->content->get_if<a_m_ca>();
  const auto* sc = ca ? ca->clause->get_if<subcla1_sc>() : nullptr;
  if (!sc || sc->word != "so that" || !sc->adv->is<nil>()) return nullptr;
  return sc;
}

}  // namespace

sent problem_name_sentence(const std::string& name) {
  return sent_s{adv_m1{nil{}}, one_noun(words1_s{name}), predp{nil{}},
                senttype{senttype_s{"n"}}};
}

bool chk_os(const Context& ctx) { return ctx.dialogue.facts.has<dialogue::os_flag>(); }

std::optional<sent_s> chk_do_so(const sent& s) {
  const auto* ss = s.get_if<sent_s>();
  if (!ss) return std::nullopt;
  if (const subcla1_sc* sc = purpose(*ss))
    return sent_s{adv_m1{nil{}}, *sc->subj, *sc->pred, senttype{senttype_s{"n"}}};
  words1 i = words1_w{"i", "i", lexicon::part{lexicon::part_pro{"pers"}}, 1};
  return sent_s{adv_m1{nil{}}, one_noun(std::move(i)), *ss->pred, senttype{senttype_s{"n"}}};
}

bool interpret(Context& ctx, int blanks, const std::string& text, const sent& s) {
  const auto* ss = s.get_if<sent_s>();
  if (!ss || !ss->type->is<senttype_o>()) {
    reactions::reaction(ctx, blanks, text, s);
    return true;
  }
  auto goal = chk_do_so(s);
  if (!goal) return false;
  const sent name = problem_name_sentence(kCurrentProblem);
  if (!exe_solve(ctx, name, get_bkgr_id(ctx))) return false;
  auto type = chk_get_probl(ctx, *goal->type);
  if (!type) return false;
  const std::string chain = kb::get_work_chain(ctx, "main");
  // A goal without a stored form leaves the problem without one: its ending
  // says so, and no problem stays open.
  if (auto head =
          terms::sent_list(sent{sent_s{adv_m1{nil{}}, *goal->subj, *goal->pred, *type}})) {
    kb::insert_kb(ctx, 1, chain,
                  terms::kbentry{terms::kbentry_c{*head, terms::sterm{terms::sterm_a{"true"}}}});
    reactions::write_reply(ctx, reactions::kAccepted);
  }
  return exe_end_probl(ctx, name);
}

}  // namespace kq::programs
