#include "dialogue/dialogue_state.h"
#include "reactions/reactions_state.h"
#include "startup/startup.h"

#include <filesystem>

#include "dialogue/channels.h"
#include "dialogue/dialogue.h"
#include "dialogue/peer.h"
#include "kb/kb.h"
#include "lexicon/store.h"
#include "platform/facts/fact_table.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "questions/answer_writer.h"
#include "reactions/reaction.h"
#include "reactions/relations.h"
#include "reactions/services.h"
#include "reactions/writers.h"
#include "startup/wiring.h"
#include "state/state.h"

namespace kq::startup {

namespace {

// The reactions under the dialogue loop.
class ReactionsReactor final : public dialogue::Reactor {
 public:
  bool reaction1(Context& ctx, int blanks, const std::string& text,
                 const parser::sent& s) override {
    return reactions::reaction1(ctx, blanks, text, s);
  }
  const parser::Semantics& semantics(Context& ctx) override { return ctx.reactions.relations; }
  bool clear_txt(Context& ctx) override { return reactions::clear_txt(ctx); }
  bool add_txt(Context& ctx, std::string_view text) override {
    return reactions::add_txt(ctx, text);
  }
};

// The dialogue's answer stream and peer line under the reactions; the Trace
// dialog and the writers as the stand-in has them.
class DialogueNeighbours final : public reactions::StandInNeighbours {
 public:
  void open_ansstream(Context& ctx) override { dialogue::open_ansstream(ctx); }
  void close_ansstream(Context& ctx) override { dialogue::close_ansstream(ctx); }
  std::string stream_str(Context& ctx) override { return dialogue::stream_str(ctx); }
  bool chk_write_inet(Context& ctx, std::string_view line) override {
    return dialogue::chk_write_inet(ctx, line);
  }
};

// The inference's hooks: the semantic relations, the user break, and the
// dialogue's tense switch and program variables.
class CoreHooks final : public reactions::ReactionHooks {
 public:
  using ReactionHooks::ReactionHooks;
  bool unify_tense_flag() override {
    return ctx_.dialogue.facts.has<dialogue::unify_tense_flag>();
  }
  std::optional<terms::sterm> proc_var(std::string_view name) override {
    std::optional<terms::sterm> found;
    const auto& f = ctx_.dialogue.facts;
    dialogue::get_block_flags(f, [&](const std::string& scope) {
      auto v = f.first<dialogue::proc_var>(
          [&](const dialogue::proc_var& p) { return p.scope == scope && p.name == name; });
      if (v) found = v->value;
      return v.has_value();
    });
    return found;
  }
};

void report(Context& ctx, const std::string& file, const RunError& e) {
  ctx.ui->write("\n");
  ctx.ui->write(file);
  ctx.ui->write(": ");
  ctx.ui->write(e.what());
}

template <class Table>
void read_if_there(Context& ctx, Table& table, const std::string& path, const char* name) {
  if (!fs::file_exists(path)) return;
  try {
    facts::consult_fact_file(table, path);
  } catch (const RunError& e) {
    table.clear();
    report(ctx, name, e);
  }
}

}  // namespace

struct Core::Neighbours {
  explicit Neighbours(Context& ctx) : writer(ctx), hooks(ctx), services(ctx), peer(ctx) {}
  ReactionsReactor reactor;
  DialogueNeighbours neighbours;
  dialogue::DialogueChannel channel;
  questions::SentenceText writer;
  CoreHooks hooks;
  reactions::ProverServices services;
  dialogue::PeerSessions peer;
  Wiring wiring() {
    return {&reactor, &neighbours, &channel, &writer, &hooks, &services, &peer};
  }
};

Core::Core(ui::Ui& ui) {
  ctx_.ui = &ui;
  ctx_.db = &db_;
  folder_ = std::filesystem::current_path().string();
  if (folder_.empty() || folder_.back() != '/') folder_ += '/';
  try {
    open();
  } catch (...) {
    close();
    throw;
  }
}

Core::~Core() {
  try {
    close();
  } catch (const RunError&) {
    // Shut-down goes on: the engine's destructor commits what it can.
  }
}

void Core::open() {
  Context& c = ctx_;
  c.state.main.add(state::exe_dir{folder_});
  c.state.main.add(state::work_dir{folder_});
  // Without the file every setting is off; the shipped default file turns
  // Indexing on.
  if (fs::file_exists(folder_ + kScreenCfg))
    read_if_there(c, c.state.screencfg, folder_ + kScreenCfg, kScreenCfg);

  lexicon::begin_dic(c);
  dic_open_ = true;
  read_if_there(c, c.state.convdic, folder_ + kConvDic, kConvDic);
  dialogue::load_errmsgs(c, folder_ + std::string(dialogue::kErrorFile));

  kb::open_kb(c, db_selector::kb, folder_ + std::string(kb::kKbFile), db_place::in_file);
  kb_open_ = true;
  const std::string sem = folder_ + std::string(reactions::kSemFile);
  if (fs::file_exists(sem) && !reactions::load_relations(c.reactions.relations, sem)) {
    c.ui->write("\n");
    c.ui->write(reactions::kSemFile);
    c.ui->write(": not a semantics file.");
  }

  n_ = std::make_unique<Neighbours>(c);
  install(c, n_->wiring());
}

void Core::close() {
  Context& c = ctx_;
  dialogue::close_ansfil(c);
  if (kb_open_) {
    kb_open_ = false;
    kb::close_kb(c);
  }
  if (dic_open_) {
    dic_open_ = false;
    lexicon::end_dic(c);
  }
  uninstall(c);
  n_.reset();
}

void Core::go(const std::string& text, std::int32_t from) {
  Context& c = ctx_;
  // The command bar opening: what an earlier run left is dropped.
  dialogue::command_bar_opens(c.dialogue.facts);
  c.ui->clear_break();
  c.state.main.remove_all<state::tmp_str1>();
  c.state.main.add(state::tmp_str1{text});
  dialogue::put_pos(c.dialogue.facts, from);
  dialogue::dialogue(c);
}

}  // namespace kq::startup
