// The commands that stored rules run (comm, comm1, comm2) and the answer
// writing they share with the typed commands: cond_write, gen_contents,
// sel_forec_args.
#include <algorithm>
#include <vector>

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue_state.h"
#include "functions/entries.h"
#include "functions/functions.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/answer.h"
#include "kb/answer_facts.h"
#include "kb/kb.h"
#include "platform/facts/binary_codec.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "platform/ui/ui.h"
#include "reactions/reaction.h"
#include "reactions/services.h"
#include "terms/convert.h"

namespace kq::functions {

using inference::cell;
using inference::Store;
using inference::talt;

namespace {

void reply(Context& ctx, std::string_view text) {
  if (!ctx.ui) return;
  ctx.ui->write("\n");
  ctx.ui->write(text);
}

std::string deleted(std::int32_t n) {
  std::string r(reactions::kDeleted);
  r.replace(r.find('%'), 1, std::to_string(n));
  return r;
}

// The stored form of an engine term under a new environment; the cells the
// conversion makes are given back.
std::optional<terms::sterm> stored(Context& ctx, cell t) {
  inference::Engine& e = ctx.inference;
  inference::Attempt scratch(e.store());
  return e.unify_term1(t, e.new_env());
}

std::optional<terms::sterml> stored_list(Context& ctx, inference::terml l) {
  inference::Engine& e = ctx.inference;
  inference::Attempt scratch(e.store());
  return e.unify_terml1(l, e.new_env());
}

const std::string* quoted(const lexicon::onetok& t) {
  const auto* s = t.get_if<lexicon::onetok_s>();
  return s ? &s->text : nullptr;
}

struct OutputBack {
  ui::Ui& ui;
  ui::Ui::Sink* before;
  explicit OutputBack(ui::Ui& u) : ui(u), before(u.output()) {}
  ~OutputBack() { ui.set_output(before); }
};

// Closes the answer stream on every way out.
struct AnswerStream {
  Context& ctx;
  explicit AnswerStream(Context& c) : ctx(c) { reactions::neighbours(ctx).open_ansstream(ctx); }
  ~AnswerStream() { reactions::neighbours(ctx).close_ansstream(ctx); }
  AnswerStream(const AnswerStream&) = delete;
  AnswerStream& operator=(const AnswerStream&) = delete;
};

// Deletes the stored facts matching c(X, true): all of them or the first.
std::int32_t forget_facts(Context& ctx, cell x, bool all) {
  inference::Engine& e = ctx.inference;
  inference::Attempt scratch(e.store());
  const inference::goal_clause goal{x, e.store().a("true")};
  const inference::el env = e.new_env();
  if (all) return inference::del_kb(ctx, goal, env);
  return inference::del_kb1(ctx, goal, env) ? 1 : 0;
}

}  // namespace

// ---- comm, comm1, comm2

bool comm(Context& ctx, std::string_view word, inference::terml args) {
  Store& s = ctx.inference.store();
  const bool known = word == "remember" || word == "forget" || word == "erase" ||
                     word == "write" || word == "forecast";
  if (!known || s.kind_of(args) != inference::kind::cons) return false;
  const cell x = s.head(args);
  if (word == "remember") {
    auto h = stored(ctx, x);
    if (!h) return false;
    kb::insert_kb(ctx, 1, "general", terms::kbentry{terms::kbentry_c{*h, terms::sterm_a{"true"}}});
    reply(ctx, reactions::kAccepted);
    return true;
  }
  if (word == "forget" || word == "erase") {
    if (peer_refused(ctx)) return false;
    reply(ctx, deleted(forget_facts(ctx, x, word == "forget")));
    return true;
  }
  if (word == "write") {
    auto h = stored(ctx, x);
    auto sentence = h ? terms::sent_list(*h) : std::nullopt;
    if (!sentence) return false;
    auto text = reactions::neighbours(ctx).write_sent(ctx, *sentence);
    if (!text) return false;
    cond_write(ctx, *text);
    return true;
  }
  reactions::forecast(ctx);  // "forecast": one step, its reply dropped
  return true;
}

bool comm(Context& ctx, std::string_view word, const terms::sterm& sentence) {
  inference::Engine& e = ctx.inference;
  inference::Attempt scratch(e.store());
  auto t = e.unify_term1(sentence, e.new_env());
  if (!t) return false;
  return comm(ctx, word, e.store().mk_list({*t}));
}

bool comm1(Context& ctx, std::string_view word, inference::terml args) {
  if (word != "run" && word != "behavior" && word != "forecast" && word != "contents")
    return false;
  auto st = stored_list(ctx, args);
  if (!st) return false;
  if (word == "run") {
    const auto* name = st->empty() ? nullptr : st->front().get_if<terms::sterm_s>();
    return name && reactions::programs(ctx).run_chain(ctx, name->text);
  }
  auto tokens = terms::tokl_terml(*st);
  if (!tokens) return false;
  if (word == "behavior") return reactions::programs(ctx).exe_behav(ctx, *tokens);
  if (word == "forecast") {
    // The repeating forecast and the wait time it sets are the local user's.
    if (peer_refused(ctx)) return false;
    return sel_forec_args(ctx, *tokens).has_value();
  }
  const std::string* chain = tokens->empty() ? nullptr : quoted(tokens->front());
  if (!chain) return false;
  reactions::clear_txt(ctx);  // the listing's lines replace the answers shown, then stay
  AnswerStream stream(ctx);
  gen_contents(ctx, 4, *chain);
  return true;
}

bool comm2(Context& ctx, std::string_view op, inference::terml args) {
  if (op != ":=") return false;
  // Also inside a local rule that the peer's text proves: the variables
  // are the local user's.
  if (peer_refused(ctx)) return false;
  Store& s = ctx.inference.store();
  if (s.kind_of(args) != inference::kind::cons) return false;
  const cell first = s.head(args);
  const cell rest = s.tail(args);
  if (s.kind_of(rest) != inference::kind::cons || !s.is(first, talt::s)) return false;
  std::optional<terms::sterm> name, value;
  {
    inference::Engine& e = ctx.inference;
    inference::Attempt scratch(s);
    const inference::el env = e.new_env();
    name = e.unify_term1(first, env);
    if (name) value = e.unify_term1(s.head(rest), env);
  }
  const auto* n = name ? name->get_if<terms::sterm_s>() : nullptr;
  if (!n || !value) return false;
  return reactions::programs(ctx).sel_assign(ctx, n->text, *value);
}

// ---- cond_write

void cond_write(Context& ctx, std::string_view text) {
  auto& f = ctx.dialogue.facts;
  bool to_answer = false;
  for (const auto& w : f.all<dialogue::write_to>()) to_answer = to_answer || w.target == "answer";
  const std::string line = "\n" + std::string(text);
  if (to_answer && dialogue::stream_type_is(f, "ansfile") && ctx.answers.channel) {
    // The answer file, then its whole text into the answer window.
    ui::Ui::Sink* was_open = ctx.answers.ansfil.get();
    {
      OutputBack back(*ctx.ui);
      if (!was_open) kb::open_ansfil(ctx);
      ctx.ui->set_output(ctx.answers.ansfil.get());
      ctx.ui->write(line);
    }
    if (!was_open) {
      if (ctx.ui->output() == ctx.answers.ansfil.get()) ctx.ui->set_output(nullptr);
      ctx.answers.ansfil.reset();
    } else if (auto* f = dynamic_cast<fs::TextFile*>(was_open)) {
      f->flush();  // the answer stream's file stays open: its text is read back below
    }
    auto path = dialogue::make_wf_name(ctx, dialogue::kAnswerFile);
    const std::string all = path && fs::file_exists(*path) ? fs::read_text(*path) : std::string();
    reactions::replace_txt(ctx, all);  // no answer window: the file holds it all the same
    return;
  }
  if (to_answer) {
    dialogue::write_stream(ctx, line);  // written once, with or without an answer window
    return;
  }
  ctx.ui->write(line);
}

// ---- gen_contents

namespace {

// The chapter a kept "use chapter" sentence names: a simple sentence
// without an adverbial whose subject is one noun phrase of one quoted text.
const std::string* chapter_of(const terms::kbentry& e) {
  const auto* ks = e.get_if<terms::kbentry_s>();
  const auto* c = ks ? ks->sentence.get_if<parser::sent_comm>() : nullptr;
  if (!c || c->word != "use chapter") return nullptr;
  const auto* s = c->arg->get_if<parser::sent_s>();
  if (!s || !s->adv->is<parser::adv_m1_n>()) return nullptr;
  const auto* sp = s->subj->get_if<parser::subjp_s>();
  const auto* np = sp ? sp->np->get_if<parser::nounp_n>() : nullptr;
  if (!np) return nullptr;
  const auto* one = np->list->chain->get_if<parser::ll<parser::nounp1, parser::llnounps>>();
  if (!one || !one->rest->is<parser::nil>()) return nullptr;
  const auto* n1 = one->item->get_if<parser::nounp1_n>();
  const auto* w = n1 ? n1->noun->get_if<parser::words1_s>() : nullptr;
  return w ? &w->text : nullptr;
}

// `wc_header`, `wc_header1`: the first entry of a chain, when it is a clause
// whose head is a sentence, after `indent` blanks.
void wc_header(Context& ctx, std::int32_t indent, const terms::kbentry& e) {
  auto& f = ctx.functions_facts;
  if (!f.has<wc_first_term_flag>()) return;
  f.remove_all<wc_first_term_flag>();
  const auto* c = e.get_if<terms::kbentry_c>();
  auto head = c ? terms::sent_list(c->head) : std::nullopt;
  if (!head) return;
  auto text = reactions::neighbours(ctx).write_sent(ctx, *head);
  if (!text) return;
  const std::string prefix(static_cast<std::size_t>(std::max(indent, 0)), ' ');
  dialogue::write_stream(ctx, "\n" + prefix + *text);
}

void contents(Context& ctx, std::int32_t indent, const std::string& chain,
              std::vector<std::string>& path) {
  // A chapter that uses itself on the way down is not listed again.
  if (std::find(path.begin(), path.end(), chain) != path.end()) return;
  path.push_back(chain);
  auto& f = ctx.functions_facts;
  f.remove_all<wc_first_term_flag>();
  f.add(wc_first_term_flag{});
  for (auto r = ctx.db->chain_first(db_selector::kb, chain); r;
       r = ctx.db->chain_next(db_selector::kb, *r)) {
    const auto e = facts::from_binary<terms::kbentry>(ctx.db->ref_term(db_selector::kb, *r));
    wc_header(ctx, indent, e);
    if (const std::string* chapter = chapter_of(e)) contents(ctx, indent + 2, *chapter, path);
  }
  f.remove_all<wc_first_term_flag>();
  path.pop_back();
}

}  // namespace

void gen_contents(Context& ctx, std::int32_t indent, const std::string& chain) {
  std::vector<std::string> path;
  contents(ctx, indent, chain, path);
}

// ---- sel_forec_args

std::optional<double> conv_val1(const lexicon::onetok& token) {
  if (const auto* r = token.get_if<lexicon::onetok_r>()) return r->value;
  if (const auto* i = token.get_if<lexicon::onetok_i>()) return static_cast<double>(i->value);
  return std::nullopt;
}

std::optional<std::string> sel_forec_args(Context& ctx, const lexicon::onetokl& tokens) {
  const std::string* mode = tokens.empty() ? nullptr : quoted(tokens.front());
  if (!mode) return std::nullopt;
  if (*mode == "off") return reactions::forecast(ctx, "off", 0.0);
  if (tokens.size() != 2) return std::nullopt;
  auto period = conv_val1(tokens[1]);
  if (!period) return std::nullopt;
  return reactions::forecast(ctx, *mode, *period);
}

}  // namespace kq::functions
