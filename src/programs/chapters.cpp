// Chapters: "start block: "chapter"; "N"; <first sentence>." captures the
// following sentences into chain N, with an entry in tree "N_w" for each
// statement, command and question; "end block: "chapter"; "N"." ends the
// capture; "use chapter: "N"." tells chain N.
//
// The capture target is the innermost open chapter (the first
// block_flag1("chapt", N)), not cur_chain: a chapter opened inside a running
// chain or telling leaves that run's chain alone.

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "kb/kb.h"
#include "kb/kb_facts.h"
#include "parser/csynt.h"
#include "platform/termdb/engine.h"
#include "programs/internal.h"
#include "programs/programs.h"
#include "terms/convert.h"

namespace kq::programs {

using namespace dialogue;
using detail::keyword;
using detail::remove_where;
using parser::cla;
using parser::sent;

namespace {

constexpr const char* kChapt = "chapt";
constexpr std::uint32_t kKeyLength = 10;
constexpr std::uint32_t kOrder = 4;
// "%10" of 1.
constexpr std::string_view kChapterKey = "         1";

std::string tree_name(const std::string& chapter) { return chapter + "_w"; }

std::optional<std::string> innermost(const engine_facts& f) {
  auto b = f.first<block_flag1>([](const block_flag1& x) { return x.kind == kChapt; });
  if (!b) return std::nullopt;
  return b->name;
}

// A "start block" or "end block" command whose argument is a clause list
// that begins with the keyword "chapter".
bool is_chapter_command(const sent& s) {
  const auto* c = s.get_if<parser::sent_comm>();
  if (!c || (c->word != "start block" && c->word != "end block")) return false;
  const auto* b = c->arg->get_if<parser::sent_b>();
  if (!b || b->clauses.empty()) return false;
  auto k = keyword(b->clauses.front());
  return k && *k == "chapter";
}

void index_entry(Context& ctx, const std::string& chapter, Ref ref) {
  if (auto h = detail::chapt_w(ctx, tree_name(chapter)))
    ctx.db->key_insert(*h, kChapterKey, ref);
}

}  // namespace

std::optional<btree_sel> detail::chapt_w(const Context& ctx, const std::string& tree) {
  auto c = ctx.kb.facts.first<kb::chapt_w>([&](const kb::chapt_w& x) { return x.name == tree; });
  if (!c) return std::nullopt;
  return c->handle;
}

void ins_chapt(Context& ctx, const sent& s) {
  auto outer = innermost(ctx.dialogue.facts);
  if (!outer) return;
  kb::insert_kb1(ctx, 1, *outer, sent{parser::sent_comm{"use chapter", s}});
}

bool chk_chapt(Context& ctx, const sent& s) {
  auto target = innermost(ctx.dialogue.facts);
  if (!target) return false;
  const std::string& c = *target;
  if (const auto* ss = s.get_if<parser::sent_s>()) {
    if (ss->type->is<parser::senttype_s>()) {
      auto head = terms::sent_list(detail::plain_statement(*ss));
      if (!head) return true;
      index_entry(ctx, c, kb::insert_kb(ctx, 1, c, detail::fact_entry(*head)));
      return true;
    }
    index_entry(ctx, c, kb::insert_kb1(ctx, 1, c, s));  // a command or a question
    return true;
  }
  if (s.is<parser::sent_fun>()) {
    kb::insert_kb1(ctx, 1, c, s);
    return true;
  }
  if (is_chapter_command(s)) return false;
  if (const auto* cm = s.get_if<parser::sent_comm>(); cm && cm->word == "use chapter") {
    kb::insert_kb1(ctx, 1, c, s);
    return true;
  }
  return true;  // anything else is dropped
}

namespace detail {

bool start_chapter(Context& ctx, const std::vector<cla>& it) {
  if (it.size() != 3) return false;
  auto kind = keyword(it[0]);
  auto name = keyword(it[1]);
  if (!kind || *kind != "chapter" || !name) return false;
  const std::string& n = *name;
  // A peer may not empty a chain of the knowledge base.
  if (refused_from_peer(ctx, n)) return true;
  ins_chapt(ctx, parser::cla_sent(it[1]));
  auto& f = ctx.dialogue.facts;
  remove_where<block_flag1>(f,
                            [&](const block_flag1& b) { return b.kind == kChapt && b.name == n; });
  f.add_front(block_flag1{kChapt, n});
  kb::del_chain(ctx, 1, n);
  std::string tree = tree_name(n);
  kb::del_bt(ctx, tree);
  btree_sel h = ctx.db->bt_create(db_selector::kb, tree, kKeyLength, kOrder, true);
  ctx.kb.facts.add_front(kb::chapt_w{tree, h});
  chk_chapt(ctx, parser::cla_sent(it[2]));
  return true;
}

bool end_chapter(Context& ctx, const std::vector<cla>& it) {
  if (it.size() < 2) return false;
  auto kind = keyword(it[0]);
  auto name = keyword(it[1]);
  if (!kind || *kind != "chapter" || !name) return false;
  kb::close_bt(ctx, tree_name(*name));
  remove_where<block_flag1>(ctx.dialogue.facts, [&](const block_flag1& b) {
    return b.kind == kChapt && b.name == *name;
  });
  return true;
}

}  // namespace detail

bool run_chapt(Context& ctx, const sent& s) {
  const auto* ss = s.get_if<parser::sent_s>();
  if (!ss || !ss->adv->is<parser::nil>()) return false;
  auto name = keyword(cla{*ss});
  if (!name) return false;
  tell_o(ctx, *name);
  return true;
}

}  // namespace kq::programs
