// Storing statements, semantic definitions and the conscience step.

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "kb/kb_facts.h"
#include "platform/termdb/engine.h"
#include "platform/ui/ui.h"
#include "reactions/reaction.h"
#include "reactions/reactions_state.h"
#include "reactions/relations.h"
#include "reactions/services.h"
#include "terms/convert.h"

namespace kq::reactions {

using namespace parser;
namespace st = terms::st;

namespace {

const sent_s* statement(const sent& s) {
  const auto* ss = s.get_if<sent_s>();
  return ss && ss->type->is<senttype_s>() ? ss : nullptr;
}

bool append_fact(Context& ctx, const std::string& chain, const sent_s& s, const senttype& type) {
  auto head = terms::sent_list(s, type);
  if (!head) return false;
  kb::insert_kb(ctx, 1, chain, terms::kbentry{terms::kbentry_c{std::move(*head), st::a("true")}});
  return true;
}

// Stored with type s("n") in the work chain of the current section.
bool store_statement(Context& ctx, const sent_s& s) {
  std::string chain = kb::get_work_chain(ctx, kb::get_kb_sect(ctx));
  return append_fact(ctx, chain, s, senttype{senttype_s{"n"}});
}

// An acknowledgement follows the commit of what it acknowledges: a failed
// commit is the sentence's run-time error and nothing is acknowledged.
void reply(Context& ctx, std::string_view text) {
  if (ctx.db && !ctx.dialogue.commit_at_end) ctx.db->commit();
  ctx.ui->write("\n");
  ctx.ui->write(text);
}

bool in_chain(Context& ctx, std::string_view chain, const terms::sterm& head) {
  return kb::clause(ctx, chain, [&](const terms::sterm& h, const terms::sterm&, Ref) {
    return h == head;
  });
}

}  // namespace

bool ins_statem(Context& ctx, const sent& s) {
  auto& f = ctx.dialogue.facts;

  // Conscience mode; committed once the switch is on.
  if (f.has<conscience_flag>()) {
    const sent_s* stm = statement(s);
    if (!stm || !store_statement(ctx, *stm)) return false;
    insert_consc(ctx);
    reply(ctx, kGotIt);
    return true;
  }

  // An open problem; committed once one is open.
  if (ctx.kb.facts.has<kb::probl_id0>()) {
    const auto* ss = s.get_if<sent_s>();
    if (!ss) return false;
    auto type = programs(ctx).chk_get_probl(ctx, *ss->type);
    if (!type) return false;
    if (!append_fact(ctx, kb::get_work_chain(ctx, "main"), *ss, std::move(*type))) return false;
    reply(ctx, kAccepted);
    return true;
  }

  const sent_s* stm = statement(s);
  if (!stm) return false;
  if (select_sem(ctx, s)) {
    reply(ctx, kSemanticsAccepted);
    return true;
  }
  if (!store_statement(ctx, *stm)) return false;
  reply(ctx, kAccepted);
  return true;
}

void put_got_consc_flag(Context& ctx) {
  if (!ctx.dialogue.facts.has<got_consc_flag>()) ctx.dialogue.facts.add(got_consc_flag{});
}

// Every conclusion drawn is appended; only one that was not in "conscience"
// yet counts for another pass, so the passes end once nothing new comes.
void insert_consc(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  do {
    f.remove_all<got_consc_flag>();
    inference::frw_inf(ctx, "consc_rules", [&](const terms::sterm& conclusion) {
      if (!in_chain(ctx, "conscience", conclusion)) put_got_consc_flag(ctx);
      kb::insert_kb(ctx, 1, "conscience",
                    terms::kbentry{terms::kbentry_c{conclusion, st::a("true")}});
      return false;
    });
  } while (f.has<got_consc_flag>());
}

}  // namespace kq::reactions
