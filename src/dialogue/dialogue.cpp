// The dialogue loop: cutting, comments, the partner switch, forwarding and
// the analysis of each sentence under the error trap.

#include "dialogue/dialogue.h"

#include <algorithm>
#include <deque>
#include <tuple>

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogs.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/peer.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/answer_facts.h"
#include "kb/kb.h"
#include "lexicon/scanner.h"
#include "lexicon/word_table.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "parser/start_readings.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/thread_stack.h"
#include "platform/ui/ui.h"
#include "state/loops.h"
#include "state/state.h"

namespace kq::dialogue {

namespace {

// What the scanner asks of the dialogue, over engine_facts.
class LoopScanHooks final : public lexicon::ScanHooks {
 public:
  explicit LoopScanHooks(Context& ctx) : ctx_(ctx) {}
  bool edit_flag() const override { return ctx_.dialogue.facts.has<dialogue::edit_flag>(); }
  void add_edit_flag() override { ctx_.dialogue.facts.add(dialogue::edit_flag{}); }
  bool move_pos(std::int32_t by) override {
    auto& f = ctx_.dialogue.facts;
    auto p = f.first<pos>();
    if (!p) return false;
    pop<pos>(f);
    f.add_front(pos{p->value + by});
    return true;
  }
  bool add_w(Context& ctx, const std::string& word) override {
    if (ctx.dialogue.new_words) return ctx.dialogue.new_words->add_w(ctx, word);
    add_edit_flag();
    return false;
  }
  // A word of the peer's text asks nothing of the local user: it is
  // reported as the peer's errors are, cut as a received text is shown,
  // and the scan fails.
  bool unknown_word(Context& ctx, const std::string& word) override {
    if (!ctx.dialogue.from_peer) return ScanHooks::unknown_word(ctx, word);
    peer_report(ctx, std::string(lexicon::kUnknownWord) + shown_received(word));
    add_edit_flag();
    return false;
  }

 private:
  Context& ctx_;
};

// The parser's report: edit_flag and the current output.
class LoopReport final : public parser::ParseReport {
 public:
  explicit LoopReport(Context& ctx) : ctx_(ctx) {}
  void add_edit_flag() override { ctx_.dialogue.facts.add(edit_flag{}); }
  void new_line() override { ctx_.ui->write("\n"); }
  void write(std::string_view text) override { ctx_.ui->write(text); }

 private:
  Context& ctx_;
};

// Stores the work of a sentence (a commit writes the log, no sync).
void commit(Context& ctx) {
  if (ctx.db && !ctx.dialogue.commit_at_end) ctx.db->commit();
}

// The end of a text: its work synced into the files. A failure is shown;
// what was committed stays in the log.
void checkpoint(Context& ctx) {
  if (!ctx.db) return;
  try {
    ctx.db->checkpoint();
  } catch (const RunError& e) {
    proc_err(ctx, e.code());
  }
}

// Space, tab and line feed, as skipspaces counts them.
std::string_view after_leading_blanks(std::string_view s) { return lexicon::skipspaces(s).rest; }

void shift_pos(engine_facts& f, std::size_t length) {
  shift_pos1(f, static_cast<std::int32_t>(length));
}

// `run3`: scan, parse, react.
bool analyse_here(Context& ctx, std::string_view sentence) {
  auto& f = ctx.dialogue.facts;
  const lexicon::Skipped sk = lexicon::skipspaces(sentence);
  ctx.words.clear_tw();
  put_err_pos(f, get_pos(f) + 1 + sk.count);
  bee_beep(ctx);
  auto too_long = [&] {
    ctx.ui->write("\n");
    ctx.ui->write(kSentenceTooLong);
    f.add(edit_flag{});
    return false;
  };
  if (sk.rest.size() > kMaxSentenceBytes) return too_long();
  LoopScanHooks hooks(ctx);
  parser::DictionaryForms forms(ctx);
  const parser::Semantics& sem = ctx.dialogue.reactor->semantics(ctx);
  const parser::StartReadings starts(ctx, sem, sk.rest);
  bool too_complex = false;
  bool scan_failed = false;
  bool beeped = false;
  bool asked = false;
  std::optional<Dialogue::NounReading> noun_reading;
  // One reading of a form: nullopt when its scan fails (reported) or it is
  // too long; else the sentence when it reads.
  auto read = [&](const parser::StartForm& form, parser::Wanted wanted) -> std::optional<parser::sent> {
    ctx.words.clear_tw();
    auto tokens = lexicon::tokl(ctx, hooks, sk.count, form.text, nullptr, form.lone_name_at);
    if (!tokens) {
      scan_failed = true;
      return std::nullopt;
    }
    if (tokens->size() > kMaxSentenceTokens) {
      too_long();
      scan_failed = true;
      return std::nullopt;
    }
    if (!beeped) bee_beep(ctx);
    beeped = true;
    if (starts.refused_alone(form, wanted, *tokens)) return std::nullopt;
    // What ends in "?" is only asked: no statement is looked for.
    if (wanted == parser::Wanted::told && parser::ends_in_question_mark(*tokens)) {
      asked = true;
      return std::nullopt;
    }
    parser::TableWords words(ctx.words);
    parser::Grammar g(words, sem, forms);
    auto s = parser::read_sentence(g, *tokens, wanted, form.after_colon);
    too_complex = too_complex || g.limit_hit();
    // A question whose word after a modal was read as the infinitive is
    // read with the noun there too, one with a phrase of place beside a
    // time adverb with the time word as the object, and one with a word
    // after the verb read as a modifier with the noun as the object: facts
    // stored before, or with a modifier after that word, may hold them so.
    if (s && (g.infinitive_after_modal || g.time_then_place || g.modifier_not_noun) &&
        parser::is_question(*s)) {
      parser::Grammar nouns(words, sem, forms);
      nouns.noun_after_modal = g.infinitive_after_modal;
      nouns.time_place_apart = g.time_then_place;
      nouns.noun_object_first = g.modifier_not_noun;
      auto other = parser::read_sentence(nouns, *tokens, wanted, form.after_colon);
      if (other && !(*other == *s)) noun_reading = Dialogue::NounReading{*s, std::move(*other)};
    }
    if (s && !starts.keeps(form, wanted, *s)) return std::nullopt;
    return s;
  };
  // The first word's readings in their order (parser/start_readings.h).
  std::optional<parser::sent> s;
  for (parser::Wanted wanted : starts.passes()) {
    if (!starts.tries(wanted, asked)) break;
    const auto& forms_read = starts.forms();
    for (std::size_t i = 0; i < forms_read.size(); ++i) {
      s = read(forms_read[i], wanted);
      if (scan_failed) return false;
      if (i + 1 < forms_read.size() && forms_read[i + 1].name_apart) {
        auto apart = read(forms_read[++i], wanted);
        if (scan_failed) return false;
        s = parser::either_reading(std::move(s), std::move(apart));
      }
      if (s || asked) break;
    }
    if (s) break;
  }
  if (scan_failed) return false;
  if (!s) {
    LoopReport report(ctx);
    parser::report_rejected(report, too_complex);
    return false;
  }
  show_object(ctx, *s);
  if (noun_reading && !(noun_reading->of == *s)) noun_reading.reset();
  const Dialogue::NounReading* outer = ctx.dialogue.noun_reading;
  ctx.dialogue.noun_reading = noun_reading ? &*noun_reading : nullptr;
  struct Restore {
    Context& ctx;
    const Dialogue::NounReading* outer;
    ~Restore() { ctx.dialogue.noun_reading = outer; }
  } restore{ctx, outer};
  return ctx.dialogue.reactor->reaction1(ctx, sk.count, std::string(sk.rest), *s);
}

// A sentence is read, handled and freed on a stack with the room of a proof
// (the thread's side stack when it has less): a term as deep as the longest
// sentence allows is copied, stored, written and freed there.
bool analyse(Context& ctx, std::string_view sentence) {
  return with_stack(inference::kProofStackBytes, [&] { return analyse_here(ctx, sentence); });
}

// `chk_talk_to`: tells the peer about the switch; a failed send is ignored.
void chk_talk_to(Context& ctx, const std::string& name) {
  Peer* peer = ctx.dialogue.peer;
  if (!peer) return;
  if (name == "remote_user") {
    peer->inetmsg_write(ctx, "#talk_to(\"remote_user\")");
  } else if (talk_to_is(ctx.dialogue.facts, "remote_user")) {
    peer->inetmsg_write(ctx, "#talk_to(\"" + name + "\")");
  }
}

// The engine's cells and bindings made while an outermost sentence is
// analysed go with it, also when a break or a run-time error left them
// behind; inside a running proof or another sentence nothing is dropped.
class SentenceCells {
 public:
  explicit SentenceCells(Context& ctx)
      : ctx_(ctx),
        outer_(ctx.dialogue.sentences++ == 0 && ctx.prover.entries == 0),
        mark_(ctx.inference.store().mark()) {}
  ~SentenceCells() {
    --ctx_.dialogue.sentences;
    if (outer_) ctx_.inference.store().undo(mark_);
  }
  SentenceCells(const SentenceCells&) = delete;
  SentenceCells& operator=(const SentenceCells&) = delete;

 private:
  Context& ctx_;
  bool outer_;
  inference::Store::Mark mark_;
};

// `run2`: one sentence. False when the loop is to end at once.
bool handle(Context& ctx, std::string_view sentence, bool open_quote) {
  auto& f = ctx.dialogue.facts;
  state::let_events_run(*ctx.ui, ctx.state.screencfg);

  if (after_leading_blanks(sentence).substr(0, 1) == "%") {
    shift_pos(f, sentence.size());
    return true;
  }

  if (auto name = talk_to_name(sentence)) {
    if (ctx.dialogue.from_peer) {
      // Only the local user chooses the partner.
      ctx.ui->write("\n");
      ctx.ui->write(kPeerTalkToRefused);
      shift_pos(f, sentence.size());
      return true;
    }
    chk_talk_to(ctx, *name);
    put(f, talk_to{*name});
    ctx.ui->write("\nTalk to ");
    ctx.ui->write(*name);
    ctx.ui->write(".");
    shift_pos(f, sentence.size());
    return true;
  }

  if (talk_to_is(f, "remote_machine") || talk_to_is(f, "remote_user")) {
    try {
      Peer* peer = ctx.dialogue.peer;
      if (!peer || !peer->inetmsg_write(ctx, sentence)) {
        ctx.ui->write("\n");
        ctx.ui->write(kNoConnection);
        return false;
      }
      shift_pos(f, sentence.size());
    } catch (const RunError& e) {
      proc_err(ctx, e.code());
    }
    return true;
  }

  if (open_quote) {
    // Reported once, by the cutting: the scan would only say it again.
    put_err_pos(f, get_pos(f) + 1 + lexicon::skipspaces(sentence).count);
    return true;
  }
  bool done = false;
  try {
    SentenceCells cells(ctx);
    const bool analysed = analyse(ctx, sentence);
    // What the sentence changed is stored before the next one is read; a
    // failed commit is the error of this sentence.
    commit(ctx);
    done = analysed;
  } catch (const RunError& e) {
    proc_err(ctx, e.code());
  }
  if (done) {
    shift_pos(f, sentence.size());
  } else if (!f.has<edit_flag>()) {
    // Whatever failed, the loop ends here: the sentence is not analysed
    // again (pos stays on it).
    f.add(edit_flag{});
  }
  return true;
}

// `run1` / `inet_run1` over a text of the loop's own: a nested loop or a
// new GO cannot change the text under it.
void run_loop(Context& ctx, const std::string& text, bool typed) {
  auto& f = ctx.dialogue.facts;
  for (;;) {
    if (f.has<edit_flag>()) {
      if (typed) f.remove_all<noexit_flag>();
      return;
    }
    const auto p = static_cast<std::size_t>(std::max<std::int32_t>(get_pos(f), 0));
    bool open_quote = false;
    std::size_t length =
        p <= text.size() ? sentence_length(ctx, std::string_view(text).substr(p), &open_quote) : 0;
    if (length == 0) {
      f.add(edit_flag{});
      ctx.ui->write("\n");
      ctx.ui->write(kSetCursor);
      return;
    }
    const bool go_on = handle(ctx, std::string_view(text).substr(p, length), open_quote);
    ctx.ui->output_stored();
    if (!go_on) return;
    if (f.has<tell_flag>() || f.has<run_chain_flag>() || ctx.state.peer_work.ended())
      f.add(edit_flag{});
  }
}

// The sentence programs at the end of a text; what they write is the
// text's.
void text_ends(Context& ctx, const std::deque<call_flag>& searching) {
  if (!ctx.dialogue.programs) return;
  try {
    ctx.dialogue.programs->text_ends(ctx, searching);
  } catch (const RunError& e) {
    proc_err(ctx, e.code());
  }
}

void clear_loop_switches(engine_facts& f) {
  f.remove_all<stop_flag>();
  f.remove_all<edit_flag>();
  f.remove_all<pause_flag>();
  f.remove_all<not_shift_pos_flag>();
}

// What a loop puts back on every way out, an exception included (which
// then goes on to the caller): noexit_flag gone (typed text) or the `pos`
// facts from before (received text, so a typed-text loop it ran inside
// keeps its position), the trace dialog's wait ended, the loop's stream
// kind popped, the origin mark of the text restored. Left by an exception,
// the answer file is closed and the output that was current at the start
// comes back.
// REQUIRES: made after the loop's stream kind is pushed (typed text) or
// before its `pos` is set (received text).
class LoopScope {
 public:
  LoopScope(Context& ctx, bool typed)
      : ctx_(ctx),
        typed_(typed),
        from_peer_(ctx.dialogue.from_peer),
        output_(ctx.ui->output()),
        file_(ctx.answers.ansfil.get()),
        reading_(ctx.dialogue, &Dialogue::text) {
    if (!typed) outer_ = ctx.dialogue.facts.all<pos>();
    ctx.dialogue.from_peer = !typed;
    // The peer's text counts its work from none; a typed text inside it
    // counts none.
    state::PeerWork& w = ctx.state.peer_work;
    if (!typed) {
      const std::uint64_t bound = w.bound;
      w = state::PeerWork{};
      w.bound = bound;
    }
    w.counting = !typed;
  }
  LoopScope(const LoopScope&) = delete;
  LoopScope& operator=(const LoopScope&) = delete;
  void ended() { ended_ = true; }
  ~LoopScope() {
    auto& f = ctx_.dialogue.facts;
    if (typed_) {
      f.remove_all<noexit_flag>();
    } else {
      f.remove_all<pos>();
      for (const pos& p : outer_) f.add(p);
    }
    ctx_.prover.continue_step();  // the trace dialog's wait ends with the loop
    rmv_continue_dlog(ctx_);
    pop<stream_type>(f);
    ctx_.dialogue.from_peer = from_peer_;
    ctx_.state.peer_work = work_;
    if (!ended_) {
      close_ansfil(ctx_);
      // An answer file current at the start is closed now.
      ctx_.ui->set_output(file_ && output_ == file_ ? nullptr : output_);
    }
  }

 private:
  Context& ctx_;
  bool typed_;
  bool from_peer_;
  state::PeerWork work_ = ctx_.state.peer_work;
  ui::Ui::Sink* output_;
  const ui::Ui::Sink* file_;
  std::deque<pos> outer_;
  bool ended_ = false;
  Reading reading_;  // the positions recorded in the text hold in it only
};

// The facts of the kinds K of a table, kept and put back in their order.
template <class Table, class... K>
class Kept {
 public:
  explicit Kept(const Table& t) : saved_(t.template all<K>()...) {}
  void put_back(Table& t) const { (put_back_one<K>(t), ...); }
  template <class X>
  const std::deque<X>& saved() const {
    return std::get<std::deque<X>>(saved_);
  }

 private:
  template <class X>
  void put_back_one(Table& t) const {
    t.template remove_all<X>();
    for (const X& x : saved<X>()) t.add(x);
  }
  std::tuple<std::deque<K>...> saved_;
};

// What a text from the peer may leave open for the sentences after it is
// put back as it was when the text began, on every way out: the blocks of
// every kind (cycles, conditions, subroutines, statements, rules, compile,
// chapters) with their positions, variables and the skips they started,
// a subroutine search, a problem, and the switches of a loop the text ran
// inside. So a block or a chapter the peer opens ends with its text, and
// the local user's sentences run as if the peer had sent nothing. A
// chapter's tree that the text opened is closed.
class PeerTextScope {
 public:
  explicit PeerTextScope(Context& ctx) : ctx_(ctx), facts_(ctx.dialogue.facts), kb_(ctx.kb.facts) {}
  PeerTextScope(const PeerTextScope&) = delete;
  PeerTextScope& operator=(const PeerTextScope&) = delete;
  ~PeerTextScope() {
    auto& k = ctx_.kb.facts;
    // Each tree stays open only when it was open before and still is.
    const auto& before = kb_.saved<kb::chapt_w>();
    std::deque<kb::chapt_w> open;
    for (const kb::chapt_w& c : k.all<kb::chapt_w>()) {
      if (std::find(before.begin(), before.end(), c) != before.end()) {
        open.push_back(c);
      } else if (ctx_.db) {
        try {
          ctx_.db->bt_close(c.handle);
        } catch (const RunError&) {
          // A handle the engine no longer knows is closed already; the
          // rest is put back all the same.
        }
      }
    }
    facts_.put_back(ctx_.dialogue.facts);
    kb_.put_back(k);
    k.remove_all<kb::chapt_w>();
    for (const kb::chapt_w& c : open) k.add(c);
    put_back_work_chains(k);
  }

 private:
  Context& ctx_;
  Kept<engine_facts, cycle_pos, end_cycle_pos, sub_pos, ret_sub_pos, cycle_cpos, end_cycle_cpos,
       sub_cpos, ret_sub_cpos, end_cycle_flag, next_cycle_flag, if_flag, end_if_flag, call_flag,
       block_flag, block_flag1, pr_sp, bkgr_flag, probl_flag, no_solu_flag, proc_var, edit_flag,
       stop_flag, pause_flag, not_shift_pos_flag, not_shift_cpos_flag>
      facts_;
  // A rules block's target ("misc") as it was. The tense work chains that
  // a rules block took away come back; those a forecast step swapped stay
  // swapped (the step moved the knowledge with them).
  void put_back_work_chains(kb::kb_facts& k) const {
    auto misc = [](const kb::work_chain& w) { return w.section == "misc"; };
    std::deque<kb::work_chain> now = k.all<kb::work_chain>();
    const bool tenses_left = std::any_of(now.begin(), now.end(), [&](const auto& w) { return !misc(w); });
    k.remove_all<kb::work_chain>();
    for (const kb::work_chain& w : work_chains_)
      if (misc(w) || !tenses_left) k.add(w);
    for (const kb::work_chain& w : now)
      if (!misc(w) && tenses_left) k.add(w);
  }

  Kept<kb::kb_facts, kb::kb_section, kb::probl_id0, kb::probl_id, kb::find_solu_flag, kb::chapt_w>
      kb_;
  std::deque<kb::work_chain> work_chains_ = ctx_.kb.facts.all<kb::work_chain>();
};

}  // namespace

std::optional<std::string> talk_to_name(std::string_view sentence) {
  std::string_view s = after_leading_blanks(sentence);
  if (s.substr(0, 1) != "#") return std::nullopt;
  auto t = lexicon::fronttoken(s.substr(1));
  if (!t || t->token != "talk_to") return std::nullopt;
  if (t->rest.substr(0, 2) != "(\"") return std::nullopt;
  auto name = lexicon::fronttoken(t->rest.substr(2));
  if (!name) return std::nullopt;
  return std::string(name->token);
}

std::size_t sentence_length(Context& ctx, std::string_view rest, bool* open_quote) {
  std::size_t count = 0;
  std::string_view s = rest;
  for (;;) {
    auto t = lexicon::fronttoken(s);
    if (!t) return count;
    if (t->token == "\"") {
      // The first quotation mark not right after a backslash closes.
      std::string_view after = t->rest;
      std::size_t close = std::string_view::npos;
      for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == '"' && (i == 0 || after[i - 1] != '\\')) {
          close = i;
          break;
        }
      }
      if (close != std::string_view::npos) {
        count += t->skipped + 1 + close + 1;
        s = after.substr(close + 1);
        continue;
      }
      // The scanner's report of an open quotation; pos is left where it is.
      if (open_quote) *open_quote = true;
      ctx.dialogue.facts.add(edit_flag{});
      ctx.ui->write("\n");
      ctx.ui->write(lexicon::kQuotesNotClosed);
    } else if (t->token == "." || t->token == "?" || t->token == "!") {
      return count + t->skipped + 1;
    }
    count += t->skipped + t->token.size();
    s = t->rest;
  }
}

void dialogue(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  f.remove_all<noexit_flag>();
  f.add(noexit_flag{});
  clear_loop_switches(f);
  f.add_front(stream_type{"ansfile"});
  LoopScope scope(ctx, true);
  kb::restore_ind_stack_level(ctx, kb::kFirstLevel);
  auto text = ctx.state.main.first<state::tmp_str1>();
  const std::deque<call_flag> searching = f.all<call_flag>();
  run_loop(ctx, text ? text->value : std::string(), true);
  text_ends(ctx, searching);
  checkpoint(ctx);
  ctx.ui->output_stored();
  scope.ended();
}

void inet_dialogue(Context& ctx, const std::string& text) {
  auto& f = ctx.dialogue.facts;
  // A Break pressed before is spent, as GO spends it, unless local work
  // runs under this text: the Break is that work's.
  if (!f.has<noexit_flag>() && ctx.dialogue.sentences == 0 && ctx.prover.entries == 0)
    ctx.ui->clear_break();
  PeerTextScope opened(ctx);
  ctx.state.main.remove_all<state::tmp_str2>();
  ctx.state.main.add(state::tmp_str2{text});
  LoopScope scope(ctx, false);
  clear_loop_switches(f);
  put_pos(f, 0);
  f.add_front(stream_type{"inet"});
  const std::deque<call_flag> searching = f.all<call_flag>();
  run_loop(ctx, text, false);
  text_ends(ctx, searching);
  checkpoint(ctx);
  ctx.ui->output_stored();
  scope.ended();
}

std::string get_errmsg(const Context& ctx, int code) {
  if (code == 0) return std::string(kBreak);
  auto it = ctx.dialogue.messages.find(code);
  if (it != ctx.dialogue.messages.end()) return it->second;
  return "Error " + std::to_string(code) + ".";
}

std::string error_text(const Context& ctx, const RunError& e) {
  std::string text = get_errmsg(ctx, e.code());
  if (!e.detail().empty()) text += " (" + e.detail() + ")";
  return text;
}

void proc_err(Context& ctx, int code) {
  ctx.ui->tone(1000, 50);
  ctx.dialogue.facts.add(edit_flag{});
  show_error(ctx, code);
  close_ansfil(ctx);
}

void show_error(Context& ctx, int code) {
  if (ctx.dialogue.from_peer) {
    // The stop at the bound of work is said once, by the first trap it
    // meets; the traps further out meet it again at their next turn.
    if (code == state::kErrPeerTextTurns) {
      if (ctx.state.peer_work.reported) return;
      ctx.state.peer_work.reported = true;
    }
    peer_error(ctx, code);
    return;
  }
  ctx.ui->error(get_errmsg(ctx, code), ui::kProgramName);
}

void peer_error(Context& ctx, int code) { peer_report(ctx, get_errmsg(ctx, code)); }

void peer_report(Context& ctx, const std::string& text) {
  ctx.ui->message_append("\n");
  ctx.ui->message_append(text);
  if (!ctx.dialogue.peer) return;
  try {
    ctx.dialogue.peer->inetmsg_write(ctx, "#msg(\"" + text + "\")");
  } catch (const RunError&) {
    // The connection failed: the line here is all there is.
  }
}

void bee_beep(Context& ctx) {
  if (ctx.dialogue.facts.has<beep_flag>()) ctx.ui->tone(1000, 50);
}

void show_object(Context& ctx, const parser::sent& s) {
  if (!ctx.dialogue.facts.has<object_flag>()) return;
  ctx.ui->note(facts::to_text(s), kObjectTitle);
}

}  // namespace kq::dialogue
