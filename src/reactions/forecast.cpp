// Forecasts: the stored rules run forward one step at a time over the work
// chains of the present and the future.

#include <string>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "kb/kb_facts.h"
#include "reactions/reactions_state.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "questions/answer.h"
#include "reactions/reaction.h"
#include "reactions/services.h"
#include "terms/accessors.h"
#include "terms/convert.h"

namespace kq::reactions {

using namespace parser;

namespace {

// The verbs of the sentence in the future tense ("will" and an infinitive).
int future_verbs(const sent& s) {
  int n = 0;
  terms::get_pred(s, [&](const words1& v) {
    const auto* w = v.get_if<words1_w>();
    if (w && w->cls.is<lexicon::part_v>() && w->form_no == 10) ++n;
    return false;
  });
  return n;
}

// Step 1: the conclusions of one step.
void forecast1(Context& ctx) {
  ctx.dialogue.facts.add(dialogue::unify_tense_flag{});
  inference::frw_inf(ctx, [&](const terms::sterm& conclusion) {
    if (auto s = terms::sent_list(conclusion)) forecast2(ctx, *s);
    return false;
  });
}

}  // namespace

void forecast2(Context& ctx, const sent& s) {
  if (s.is<sent_comm>() || s.is<sent_comm2>() || s.is<sent_fun>()) {
    execute(ctx, s);
    return;
  }
  const int verbs = future_verbs(s);
  for (int i = 0; i < verbs; ++i) {
    sent agreed = questions::agree_pred(ctx, s);
    auto t = terms::sent_list(agreed);
    if (!t) continue;
    remem_forec(ctx, *t);
    auto text = neighbours(ctx).write_sent(ctx, agreed);
    ctx.ui->write("\n");
    if (text) ctx.ui->write(*text);
  }
}

void remem_forec(Context& ctx, const terms::sterm& t) {
  if (!ctx.dialogue.facts.has<dialogue::remem_forec_flag>()) return;
  std::string future = kb::get_work_chain(ctx, "future");
  kb::insert_kb(ctx, 0, future, terms::kbentry{terms::kbentry_c{t, terms::sterm_a{"true"}}});
}

void forec_err(Context& ctx, int code) {
  ctx.ui->write("\n");
  if (code == 0) {
    ctx.ui->write(kForecastBreak);
    return;
  }
  std::string m(kForecastError);
  m.replace(m.find('%'), 1, std::to_string(code));
  ctx.ui->write(m);
}

std::string forecast(Context& ctx) {
  // The work chains of an open problem are its own chain: a step would
  // delete it.
  if (ctx.kb.facts.has<kb::probl_id0>()) {
    ctx.ui->write("\n");
    ctx.ui->write(kNoForecastInProblem);
    return "";
  }
  try {
    forecast1(ctx);
  } catch (const RunError& e) {
    forec_err(ctx, e.code());
    // A user break ends a repeating forecast too.
    if (e.code() == 0) ctx.dialogue.facts.remove_all<dialogue::modell_flag>();
  }
  ctx.dialogue.facts.remove_all<dialogue::unify_tense_flag>();
  std::string present = kb::get_work_chain(ctx, "present");
  if (kb::adj_ind_del(ctx, 1, present)) ctx.db->chain_delete(db_selector::kb, present);
  std::string future = kb::get_work_chain(ctx, "future");
  kb::adj_ind_ins(ctx, 2, future);
  kb::swap_work_chains(ctx);
  return "";
}

std::optional<std::string> forecast(Context& ctx, std::string_view mode, double period) {
  auto& f = ctx.dialogue.facts;
  if (mode == "off") {
    f.remove_all<dialogue::modell_flag>();
    return "";
  }
  if (mode != "on") return std::nullopt;
  Neighbours& nb = neighbours(ctx);
  if (!nb.set_wait_t(ctx, terms::sterm_r{period})) return std::nullopt;
  f.remove_all<dialogue::modell_flag>();
  f.add(dialogue::modell_flag{});
  do {
    forecast(ctx);
    ctx.ui->process_events();
    nb.wait_tim(ctx);
    // A break between steps: a step that proves nothing never sees it.
    if (f.has<dialogue::modell_flag>() && ctx.ui->break_requested()) {
      ctx.ui->clear_break();
      forec_err(ctx, 0);
      f.remove_all<dialogue::modell_flag>();
    }
  } while (f.has<dialogue::modell_flag>());
  return "";
}

}  // namespace kq::reactions
