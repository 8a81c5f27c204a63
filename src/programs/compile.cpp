// Statement, rule and compile blocks: "block: "statements" "S".",
// "block: "rules" "C"." and "block: "compile to" "C"." with their ends, and
// the capture of a compile block.
//
// The compile target is block_flag1("comp", C), not cur_chain: a compile
// block opened inside a running chain or telling leaves that run's chain
// alone.

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "kb/kb.h"
#include "kb/kb_facts.h"
#include "platform/termdb/engine.h"
#include "platform/ui/ui.h"
#include "programs/internal.h"
#include "programs/programs.h"
#include "terms/convert.h"

namespace kq::programs {

using namespace dialogue;
using detail::remove_where;

namespace {

// Kind shared by two facts that are set and removed together: block_flag1 carries the name of the
// chain being compiled into, block_flag marks the block as open.
constexpr const char* kComp = "comp";

// The pointer goes into toks, so it is good only while that list lives. An index past the end and
// a token of another kind both give nullptr.
const std::string* quoted_token(const lexicon::onetokl& toks, std::size_t i) {
  if (i >= toks.size()) return nullptr;
  const auto* q = toks[i].get_if<lexicon::onetok_s>();
  return q ? &q->text : nullptr;
}

// Flags of the same kind go first, so reopening a block moves its flag to the front and never
// leaves two.
void push_block(engine_facts& f, const std::string& b) {
  remove_where<block_flag>(f, [&](const block_flag& x) { return x.kind == b; });
  f.add_front(block_flag{b});
}

}  // namespace

namespace detail {

// A chain without entries has nothing to lose, so a peer may still name it. True means the refusal
// is already written and the caller must leave the chain alone.
bool refused_from_peer(Context& ctx, const std::string& chain) {
  if (!ctx.dialogue.from_peer || !ctx.db) return false;
  if (!ctx.db->chain_first(db_selector::kb, chain)) return false;
  ctx.ui->write("\n");
  ctx.ui->write(kPeerCommandRefused);
  return true;
}

// True means the command was handled, a refused compile included. False means a token is missing
// or not quoted, or the kind is none of these three, and no fact was changed.
bool exe_block1_blocks(Context& ctx, const lexicon::onetokl& tokens) {
  const std::string* kind = quoted_token(tokens, 0);
  const std::string* name = quoted_token(tokens, 1);
  if (!kind || !name) return false;
  auto& f = ctx.dialogue.facts;
  auto& k = ctx.kb.facts;
  if (*kind == "statements") {
    k.remove_all<kb::kb_section>();
    k.add(kb::kb_section{*name});
    push_block(f, "stat");
    return true;
  }
  if (*kind == "rules") {
    k.remove_all<kb::work_chain>();
    k.add(kb::work_chain{"misc", *name});
    push_block(f, "rul");
    return true;
  }
  if (*kind == "compile to") {
    // A peer may not empty a chain of the knowledge base.
    if (refused_from_peer(ctx, *name)) return true;
    // A refused command never gets here, so an earlier target stays in place. Only one target is
    // held: opening "B" while "A" is open sends later sentences to "B", and the end of the block
    // does not bring "A" back.
    remove_where<block_flag1>(f, [](const block_flag1& b) { return b.kind == kComp; });
    f.add_front(block_flag1{kComp, *name});
    push_block(f, kComp);
    // The chain is emptied at the opening, so compiling to it again replaces its entries instead
    // of adding to them.
    kb::del_chain(ctx, 1, *name);
    return true;
  }
  return false;
}

bool exe_end_block1_blocks(Context& ctx, const lexicon::onetokl& tokens) {
  const std::string* kind = quoted_token(tokens, 0);
  if (!kind) return false;
  auto& f = ctx.dialogue.facts;
  if (*kind == "statements") {
    ctx.kb.facts.remove_all<kb::kb_section>();
    drop_scope(f, "stat");
    return true;
  }
  if (*kind == "rules") {
    ctx.kb.facts.remove_all<kb::work_chain>();
    drop_scope(f, "rul");
    return true;
  }
  if (*kind == "compile") {
    remove_where<block_flag1>(f, [](const block_flag1& b) { return b.kind == kComp; });
    // Unlike the two cases above, this does not go through drop_scope, so proc_var facts are left
    // as they are.
    remove_where<block_flag>(f, [](const block_flag& b) { return b.kind == kComp; });
    return true;
  }
  return false;
}

parser::sent plain_statement(const parser::sent_s& s) {
  parser::sent_s plain = s;
  *plain.type = parser::senttype{parser::senttype_s{"n"}};
  return parser::sent{std::move(plain)};
}

terms::kbentry fact_entry(const terms::sterm& head) {
  return terms::kbentry{terms::kbentry_c{head, terms::sterm{terms::sterm_a{"true"}}}};
}

}  // namespace detail

std::optional<std::string> compile_target(const engine_facts& f) {
  auto b = f.first<block_flag1>([](const block_flag1& x) { return x.kind == kComp; });
  if (!b) return std::nullopt;
  return b->name;
}

// True tells the caller that the sentence is used up, even where nothing was stored.
bool chk_compile(Context& ctx, const parser::sent& s) {
  auto target = compile_target(ctx.dialogue.facts);
  if (!target) return false;
  const std::string& c = *target;
  auto keep = [&] {
    kb::insert_kb1(ctx, 1, c, s);
    return true;
  };
  if (const auto* ss = s.get_if<parser::sent_s>()) {
    if (ss->type->is<parser::senttype_o>()) return keep();
    if (ss->type->is<parser::senttype_s>()) {
      // A statement becomes a fact with the body "true". One for which sent_list gives no head is
      // dropped and still counts as taken.
      if (auto head = terms::sent_list(detail::plain_statement(*ss)))
        kb::insert_kb(ctx, 1, c, detail::fact_entry(*head));
      return true;
    }
    return true;  // a question is dropped
  }
  if (s.is<parser::sent_fun>() || s.is<parser::sent_comm>()) return keep();
  if (const auto* c1 = s.get_if<parser::sent_comm1>()) {
    if (c1->word == "end block") {
      // Only the end of the compile block itself gets out. An end of "rules", say, is stored in
      // the chain like other commands instead of acting now.
      const std::string* first = quoted_token(c1->tokens, 0);
      if (first && *first == "compile") return false;
    }
    return keep();
  }
  if (s.is<parser::sent_comm2>() || s.is<parser::sent_c>()) return keep();
  return true;  // anything else is dropped
}

}  // namespace kq::programs
