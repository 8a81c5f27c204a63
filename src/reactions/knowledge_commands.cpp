// Cases 20 to 26 of reaction: the knowledge commands written with a
// command word and a colon. Each runs between trace_comm and trace_comm1;
// a malformed command passes the sentence on.

#include <string>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "kb/kb_facts.h"
#include "reactions/reactions_state.h"
#include "dialogue/dialogue.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "parser/csynt.h"
#include "platform/ui/ui.h"
#include "reactions/internal.h"
#include "reactions/reaction.h"
#include "reactions/services.h"
#include "terms/convert.h"

namespace kq::reactions::detail {

using namespace parser;
using inference::el;

namespace {

// Body of a plain fact: "remember:" stores its sentence with this body, and forget_facts builds
// its goal with the same one.
const terms::sterm kTrue = terms::sterm_a{"true"};

// Unlike write_reply, this writes the line break even when the reply is empty.
void reply_line(Context& ctx, std::string_view reply) {
  ctx.ui->write("\n");
  ctx.ui->write(reply);
}

// Puts the count in place of the '%' of kDeleted, so 3 gives "Deleted 3.". The text must keep its
// '%': without one, replace would get npos as its position and throw.
std::string deleted(std::int32_t n) {
  std::string r(kDeleted);
  r.replace(r.find('%'), 1, std::to_string(n));
  return r;
}

// A deletion from the peer's text is refused (nothing is deleted).
bool refused(Context& ctx, std::string& reply) {
  if (!ctx.dialogue.from_peer) return false;
  reply = std::string(dialogue::kPeerCommandRefused);
  return true;
}

// "forget sentence:": the rules with this head and body.
bool forget_rule(Context& ctx, const sent& s, const sent& inner, std::string& reply) {
  // The form is checked before the peer's rights, so a malformed command returns false and passes
  // on whoever sent it. A refusal returns true: the command counts as handled and the refusal text
  // becomes its reply.
  return traced(ctx, s, [&] {
    const auto* r = inner.get_if<sent_c>();
    if (!r) return false;
    auto head = terms::sent_list(cla_sent(*r->first));
    // A head that could not be converted leaves the body empty too, so the one test below covers
    // both failures.
    auto body = head ? terms::body_list(r->rest) : std::nullopt;
    if (!body) return false;
    if (refused(ctx, reply)) return true;
    inference::Engine& e = ctx.inference;
    // Head and body are unified in one environment, which del_kb also receives, so the two parts
    // of the goal must not get separate ones.
    el env = e.new_env();
    auto eh = e.unify_term1(*head, env);
    auto eb = eh ? inference::unify_bodies(e, *body, env) : std::nullopt;
    if (!eb) return false;
    reply = deleted(inference::del_kb(ctx, {*eh, *eb}, env));
    return true;
  });
}

// "forget:" (every match) and "erase:" (the first): stored facts.
bool forget_facts(Context& ctx, const sent& s, const sent& inner, bool all, std::string& reply) {
  return traced(ctx, s, [&] {
    auto head = terms::sent_list(inner);
    if (!head) return false;
    if (refused(ctx, reply)) return true;
    inference::Engine& e = ctx.inference;
    el env = e.new_env();
    auto eh = e.unify_term1(*head, env);
    auto eb = eh ? inference::unify_bodies(e, kTrue, env) : std::nullopt;
    if (!eb) return false;
    const inference::goal_clause goal{*eh, *eb};
    // del_kb gives a count, while del_kb1 gives a bool that is turned into 1 or 0. Finding no
    // match is still success: "erase:" then replies "Deleted 0.".
    reply = deleted(all ? inference::del_kb(ctx, goal, env)
                        : (inference::del_kb1(ctx, goal, env) ? 1 : 0));
    return true;
  });
}

}  // namespace

// The steps only fill reply; it is written after traced returns, so it follows the success trace.
// False writes no reply and lets reaction try its later cases.
bool knowledge_command(Context& ctx, const sent& s) {
  std::string reply;
  if (const auto* c = s.get_if<sent_comm>()) {
    const std::string& w = c->word;
    const sent& inner = *c->arg;
    bool done = false;
    if (w == "remember") {
      done = traced(ctx, s, [&] {
        auto head = terms::sent_list(inner);
        if (!head) return false;
        kb::insert_kb(ctx, 1, "general", terms::kbentry{terms::kbentry_c{*head, kTrue}});
        reply = std::string(kAccepted);
        return true;
      });
    } else if (w == "forget sentence") {
      done = forget_rule(ctx, s, inner, reply);
    } else if (w == "forget") {
      done = forget_facts(ctx, s, inner, true, reply);
    } else if (w == "erase") {
      done = forget_facts(ctx, s, inner, false, reply);
    } else if (w == "forecast") {
      done = traced(ctx, s, [&] {
        reply = forecast(ctx);
        return true;
      });
    }
    if (done) reply_line(ctx, reply);
    return done;
  }
  const auto* c = s.get_if<sent_comm1>();
  if (!c) return false;
  bool done = false;
  if (c->word == "forecast") {
    done = traced(ctx, s, [&] {
      // Arguments that give no result make the case fail, and the sentence passes on.
      auto r = neighbours(ctx).sel_forec_args(ctx, c->tokens);
      if (!r) return false;
      reply = *r;
      return true;
    });
  } else if (c->word == "contents") {
    done = traced(ctx, s, [&] {
      const std::string* chain = first_quoted(c->tokens);
      // This test comes before the stream is opened, so a rejected command leaves no stream open.
      if (!chain) return false;
      Neighbours& nb = neighbours(ctx);
      nb.open_ansstream(ctx);
      nb.gen_contents(ctx, *chain, 4);
      nb.close_ansstream(ctx);
      reply = std::string(kOK);
      return true;
    });
  }
  if (done) reply_line(ctx, reply);
  return done;
}

}  // namespace kq::reactions::detail
