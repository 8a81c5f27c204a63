// reaction1 and reaction: the cases in their fixed order.

#include "dialogue/dialogue_state.h"
#include "reactions/reaction.h"

#include <vector>

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "kb/kb.h"
#include "lexicon/word_text.h"
#include "parser/csynt.h"
#include "platform/termdb/engine.h"
#include "platform/text/case_map.h"
#include "platform/ui/ui.h"
#include "questions/answer.h"
#include "reactions/internal.h"
#include "reactions/peer_rights.h"
#include "reactions/reactions_state.h"
#include "reactions/services.h"
#include "terms/accessors.h"
#include "terms/convert.h"

namespace kq::reactions {

using namespace parser;

namespace {

using detail::first_quoted;
using detail::os_switch;
using detail::traced;

template <class K>
std::vector<K> snapshot(const dialogue::engine_facts& f) {
  return {f.all<K>().begin(), f.all<K>().end()};
}

// Cases 7 to 19.
bool program_command(Context& ctx, int blanks, const std::string& text, const sent& s) {
  Programs& pr = programs(ctx);
  if (const auto* c = s.get_if<sent_comm1>()) {
    const std::string& w = c->word;
    if (w == "call") {
      const std::string* name = first_quoted(c->tokens);
      if (!name) return false;
      return traced(ctx, s, [&] {
        std::string lower = kq::text::to_lower(*name);
        auto length = static_cast<std::int32_t>(blanks + static_cast<int>(text.size()));
        return pr.exe_call(ctx, length, lower);
      });
    }
    if (w == "variables") {
      const std::string* type = first_quoted(c->tokens);
      if (!type) return false;
      return traced(ctx, s, [&] {
        onetokl rest(c->tokens.begin() + 1, c->tokens.end());
        return pr.put_proc_vars(ctx, dialogue::get_block_flag(ctx.dialogue.facts), *type, rest);
      });
    }
    if (w == "behavior") {
      return traced(ctx, s, [&] {
        if (!pr.exe_behav(ctx, c->tokens)) return false;
        ctx.dialogue.facts.add(edit_flag{});
        return true;
      });
    }
    if (w == "block") return traced(ctx, s, [&] { return pr.exe_block1(ctx, c->tokens); });
    if (w == "end block")
      return traced(ctx, s, [&] { return pr.exe_end_block1(ctx, c->tokens); });
    if (w == "run") {
      const std::string* name = first_quoted(c->tokens);
      if (!name) return false;
      return traced(ctx, s, [&] { return pr.run_chain(ctx, *name); });
    }
    return false;
  }
  if (const auto* c = s.get_if<sent_comm2>()) {
    if (c->word != ":=" || c->args.size() < 2) return false;
    const auto* name = c->args[0].get_if<terms::sterm_s>();
    if (!name) return false;
    // The sentence is taken whether or not the value could be assigned (the
    // reason is written); only a goal fails with the assignment.
    return traced(ctx, s, [&] {
      pr.sel_assign(ctx, name->text, c->args[1]);
      return true;
    });
  }
  const auto* c = s.get_if<sent_comm>();
  if (!c) return false;
  const std::string& w = c->word;
  const sent& inner = *c->arg;
  if (w == "solve problem")
    return traced(ctx, s, [&] { return pr.exe_solve(ctx, inner, pr.get_bkgr_id(ctx)); });
  if (w == "end problem") return traced(ctx, s, [&] { return pr.exe_end_probl(ctx, inner); });
  if (w == "start block") return traced(ctx, s, [&] { return pr.exe_block(ctx, inner); });
  if (w == "end block") return traced(ctx, s, [&] { return pr.exe_end_block(ctx, inner); });
  if (w == "write") {
    return traced(ctx, s, [&] {
      Neighbours& nb = neighbours(ctx);
      auto written = inner.is<nil>() ? std::nullopt : nb.write_sent(ctx, inner);
      if (!written) return false;
      nb.cond_write(ctx, *written);
      return true;
    });
  }
  if (w == "use chapter") return traced(ctx, s, [&] { return pr.run_chapt(ctx, inner); });
  return false;
}

// ---- rules and questions ------------------------------------------------------

// Case 31.
bool store_rule(Context& ctx, const sent& s) {
  const auto* r = s.get_if<sent_c>();
  if (!r) return false;
  auto head = terms::sent_list(cla_sent(*r->first));
  if (!head) return false;
  auto body = terms::body_list(r->rest);
  if (!body) return false;
  std::string chain = kb::get_work_chain(ctx, "misc");
  kb::insert_kb(ctx, 1, chain, terms::kbentry{terms::kbentry_c{*head, *body}});
  // Acknowledged once stored (a failed commit is the sentence's error).
  if (ctx.db && !ctx.dialogue.commit_at_end) ctx.db->commit();
  ctx.ui->write("\n");
  ctx.ui->write(kRuleAccepted);
  return true;
}

// The code of the question when the first sentence is a simple question.
std::optional<std::string> question_code(const sent& s) {
  auto first = terms::first_sent(s);
  if (!first) return std::nullopt;
  const auto* q = first->get_if<sent_s>();
  if (!q) return std::nullopt;
  const auto* t = q->type->get_if<senttype_q>();
  if (!t) return std::nullopt;
  return t->code;
}

// Cases 32 and 33. The answer is written once: a failed send to the peer is
// said on its own line instead of letting the other answer follow. The
// answer window keeps the answers of the last question that wrote some.
void yes_no(Context& ctx, bool yes) {
  ctx.ui->write("\n");
  ctx.ui->write(yes ? kYes : kNo);
  if (!neighbours(ctx).chk_write_inet(ctx, yes ? "#msg(\"Yes\")" : "#msg(\"No\")")) {
    ctx.ui->write("\n");
    ctx.ui->write(kNotConnected);
  }
}

const words1_w* dict_word(const words1& w, std::string_view base) {
  const auto* d = w.get_if<words1_w>();
  return d && d->base == base ? d : nullptr;
}

// The X of "What do you know about X?": the first noun phrase after the one
// "about" of the one verb phrase "know" whose subject is the one "you".
const nounp1* know_about_x(const sent& s) {
  const auto* ss = s.get_if<sent_s>();
  if (!ss || !ss->adv->is<nil>()) return nullptr;
  const auto* t = ss->type->get_if<senttype_q>();
  if (!t || t->code != "do") return nullptr;

  const auto* subj = ss->subj->get_if<subjp_s>();
  if (!subj) return nullptr;
  const auto* snp = subj->np->get_if<nounp_n>();
  if (!snp) return nullptr;
  const auto* slink = snp->list->chain->get_if<ll<nounp1, llnounps>>();
  if (!slink || !slink->rest->is<nil>()) return nullptr;
  const auto* you = slink->item->get_if<nounp1_n>();
  if (!you || !dict_word(*you->noun, "you")) return nullptr;

  const auto* pred = ss->pred->get_if<predp_p>();
  if (!pred) return nullptr;
  const auto* vps = pred->vp->get_if<verbp_vp>();
  if (!vps) return nullptr;
  const auto* vlink = vps->list->chain->get_if<ll<verbp1, llverbps>>();
  if (!vlink || !vlink->rest->is<nil>()) return nullptr;
  const auto* vp = vlink->item->get_if<verb_phrase>();
  if (!vp || !dict_word(*vp->verb, "know")) return nullptr;

  const auto* io = vp->iobj->get_if<indirobj_i>();
  if (!io) return nullptr;
  const auto* plink = io->list->chain->get_if<ll<prepp1, llprepp>>();
  if (!plink || !plink->rest->is<nil>()) return nullptr;
  const auto* pp = plink->item->get_if<prep_phrase>();
  if (!pp || pp->prep != "about") return nullptr;
  const auto* np = pp->np->get_if<nounp_n>();
  if (!np) return nullptr;
  const auto* xlink = np->list->chain->get_if<ll<nounp1, llnounps>>();
  return xlink ? &xlink->item.get() : nullptr;
}

// Case 34.
void know_about(Context& ctx, const nounp1& x) {
  Neighbours& nb = neighbours(ctx);
  nb.open_ansstream(ctx);
  questions::know_about(ctx, x);
  nb.close_ansstream(ctx);
  std::string text = nb.stream_str(ctx);
  // No answer window: the answer file holds the answer all the same.
  if (clear_txt2(ctx)) add_txt1(ctx, text);
}

}  // namespace

void write_reply(Context& ctx, std::string_view reply) {
  if (reply.empty()) return;
  ctx.ui->write("\n");
  ctx.ui->write(reply);
}

bool reaction1(Context& ctx, int blanks, const std::string& text, const sent& s) {
  auto& f = ctx.dialogue.facts;
  if (ctx.dialogue.from_peer && peer_refused_sentence(ctx, s)) {
    write_reply(ctx, dialogue::kPeerCommandRefused);
    return true;
  }
  if (os_switch(s, "on")) {
    f.remove_all<os_flag>();
    f.add(os_flag{});
    write_reply(ctx, kOK);
    return true;
  }
  if (os_switch(s, "off")) {
    f.remove_all<os_flag>();
    write_reply(ctx, kOK);
    return true;
  }
  if (f.has<os_flag>()) return programs(ctx).interpret(ctx, blanks, text, s);
  reaction(ctx, blanks, text, s);
  return true;
}

void reaction(Context& ctx, int blanks, const std::string& text, const sent& s) {
  auto& f = ctx.dialogue.facts;
  Programs& pr = programs(ctx);

  // Cases 1 to 5, once per instance of their fact, in table order (over
  // copies: the checks may change the facts).
  for (const auto& b : snapshot<block_flag1>(f))
    if (b.kind == "chapt" && pr.chk_chapt(ctx, s)) return;
  for (const auto& b : snapshot<block_flag>(f))
    if (b.kind == "comp" && pr.chk_compile(ctx, s)) return;
  for (const auto& e : snapshot<end_cycle_flag>(f))
    if (pr.chk_end_cycle(ctx, e.name, s)) return;
  for (const auto& c : snapshot<call_flag>(f))
    if (pr.chk_sub(ctx, c.name, s)) return;
  for (const auto& e : snapshot<end_if_flag>(f))
    if (pr.chk_end_if(ctx, e.level, s)) return;

  // Case 6.
  if (ins_statem(ctx, s)) return;

  // Cases 7 to 19.
  if (program_command(ctx, blanks, text, s)) return;

  // Cases 20 to 26.
  if (detail::knowledge_command(ctx, s)) return;

  // Cases 27 to 30.
  const auto* simple = s.get_if<sent_s>();
  if (s.is<sent_fun>() || s.is<sent_pred>() || s.is<sent_b>() ||
      (simple && simple->type->is<senttype_o>())) {
    write_reply(ctx, execute(ctx, s));
    return;
  }

  // Case 31.
  if (store_rule(ctx, s)) return;

  // Cases 32 to 36.
  if (auto code = question_code(s)) {
    // The question's reading with a noun after its modal, for facts stored
    // with the noun there.
    const auto* other = ctx.dialogue.noun_reading;
    const sent* also =
        other && other->of == s && question_code(other->noun) == code ? &other->noun : nullptr;
    if (*code == "g") {
      yes_no(ctx, questions::query_kb(ctx, s, also));
      return;
    }
    if (const nounp1* x = know_about_x(s)) {
      know_about(ctx, *x);
      return;
    }
    if (questions::query_kb(ctx, s, also)) return;
    clear_txt(ctx);  // no answer window: nothing to empty
    ctx.ui->write("\n");
    ctx.ui->write(kDontKnow);
    return;
  }

  // Case 37.
  ctx.ui->write("\n");
  ctx.ui->write(kNoReaction);
  f.add(stop_flag{});
  f.add(edit_flag{});
}

namespace detail {

// "turn" with a modifier "on"/"off" governing the bare noun "OS": any verb
// and any modifier of the sentence, whatever their verb phrases. The parser
// reads a phrase after a verb without object as its indirect object, so the
// prepositional phrases there count as well.
bool os_switch(const sent& s, std::string_view prep) {
  auto is_os = [&](const nounp1& np, const std::string& p) {
    if (p != prep) return false;
    const auto* n = np.get_if<nounp1_n>();
    return n && n->det->is<nil>() && n->attr->is<nil>() && lexicon::word_str(*n->noun, "OS");
  };
  return terms::get_pred(s, [&](const words1& verb) {
    if (!lexicon::word_str(verb, "turn")) return false;
    return terms::get_advmnp_p(s, is_os) || terms::get_indirobjnp_p(s, is_os);
  });
}

const std::string* first_quoted(const onetokl& toks) {
  if (toks.empty()) return nullptr;
  const auto* q = toks.front().get_if<lexicon::onetok_s>();
  return q ? &q->text : nullptr;
}

}  // namespace detail

}  // namespace kq::reactions
