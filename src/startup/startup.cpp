#include "dialogue/dialogue_state.h"
#include "reactions/reactions_state.h"
#include "startup/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string_view>

#include "dialogue/channels.h"
#include "dialogue/command_bar.h"
#include "dialogue/dialogs.h"
#include "dialogue/new_words.h"
#include "dialogue/dialogue.h"
#include "dialogue/peer.h"
#include "functions/functions.h"
#include "functions/record_display.h"
#include "graphics/graphics.h"
#include "inference/engine.h"
#include "kb/kb.h"
#include "lexicon/store.h"
#include "platform/facts/binary_codec.h"
#include "platform/facts/fact_table.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "programs/programs.h"
#include "questions/answer_writer.h"
#include "reactions/reaction.h"
#include "reactions/relations.h"
#include "reactions/services.h"
#include "reactions/writers.h"
#include "records/display.h"
#include "startup/wiring.h"
#include "state/state.h"
#include "state/store_notes.h"

namespace kq::startup {

namespace {

// What stands where a file of the start is looked for.
struct PathState {
  enum Kind { none, folder, unreadable, file } kind;
  int err = 0;  // unreadable: the system's error number
};

PathState path_state(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return {errno == ENOENT || errno == ENOTDIR ? PathState::none : PathState::unreadable, errno};
  if (S_ISDIR(st.st_mode)) return {PathState::folder};
  if (::access(path.c_str(), R_OK) != 0) return {PathState::unreadable, errno};
  return {PathState::file};
}

// The message of an error without its last full stop, in words: the line
// of a fact file that does not read first ("line 2: Syntax error in a fact
// file: malformed character"), a detail other than the file's name after
// it in parentheses.
std::string fault_text(const Context& ctx, const RunError& e, const std::string& path) {
  std::string text = dialogue::get_errmsg(ctx, e.code());
  if (!text.empty() && text.back() == '.') text.pop_back();
  const std::string& d = e.detail();
  const auto colon = d.find_last_of(':');
  if (colon != std::string::npos && d.compare(0, colon, path) == 0 && colon + 1 < d.size() &&
      d.find_first_not_of("0123456789", colon + 1) == std::string::npos)
    return "line " + d.substr(colon + 1) + ": " + text;
  return d.empty() || d == path ? text : text + " (" + d + ")";
}

// The text of a store of the start that does not open: the file by its
// role ("dictionary forms file", "knowledge base") and path, what is wrong
// with it, that the program cannot start, and what to do.
// `written`: the store is opened for writing too.
std::string store_fault(const Context& ctx, std::string_view role, const std::string& path,
                        const RunError& e, std::string_view restore, bool written) {
  const auto text = [&](std::string_view how, std::string_view advice) {
    return "The " + std::string(role) + " " + path + " " + std::string(how) +
           ": the program cannot start." + (advice.empty() ? "" : " " + std::string(advice));
  };
  const PathState at = path_state(path);
  switch (at.kind) {
    case PathState::none: return text("does not exist", restore);
    case PathState::folder: return text("is a folder, not a file", "Move the folder away.");
    case PathState::unreadable: {
      const RunError why(fs::kErrFileBase + at.err, path);
      return text("cannot be read (" + fault_text(ctx, why, path) + ")", "");
    }
    case PathState::file: break;
  }
  if (dynamic_cast<const state::WrongKind*>(&e)) {
    // "The file F is not a dictionary forms file": the kind is in the detail.
    return "The file " + e.detail() + ": the program cannot start. " + std::string(restore);
  }
  // A write refused by the system reaches here as the engine's error of a
  // file it could not use.
  const bool refused = e.code() == termdb::kErrNotTermDb || e.code() == termdb::kErrStorage;
  if (written && refused && ::access(path.c_str(), W_OK) != 0) {
    const RunError why(fs::kErrFileBase + errno, path);
    return text("cannot be written (" + fault_text(ctx, why, path) + ")", "");
  }
  switch (e.code()) {
    case termdb::kErrNotTermDb:
    case termdb::kErrDamaged:
    case termdb::kErrNoTree:
    case termdb::kErrInvalidRef:
    case facts::kBinaryTermError:
      return text("is damaged or cut short", restore);
    case termdb::kErrForeignLog:
      return text("has beside it a log, " + path + "-wal, that was not written over it, or that "
                  "cannot be told: the log is not replayed, and nothing is written to either file",
                  "Put back the " + std::string(role) +
                      " the log belongs to, or move the log away to start from the file as it is.");
    case termdb::kErrDamagedLog:
      return text("has beside it a log, " + path + "-wal, that is damaged (its header does not "
                  "read): the log is not replayed, and nothing is written to either file",
                  "Keep both files for a copy; restore the " + std::string(role) +
                      " from a copy, without the log.");
    case termdb::kErrHeldElsewhere:
      return text("is in use by another copy of the program", "Close the other copy first.");
    case termdb::kErrFolderReadOnly:
      return text("is in a folder that cannot be written", "");
    default:
      return text("cannot be opened (" + fault_text(ctx, e, path) + ")", "");
  }
}

}  // namespace

// The layers' neighbours the core installs; their types are its own.
struct Core::Neighbours {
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
    bool load_semantics(Context& ctx, const std::string& path) override {
      return reactions::load_relations(ctx.reactions.relations, path);
    }
    bool save_semantics(Context& ctx, const std::string& path) override {
      reactions::save_relations(ctx.reactions.relations, path);
      return true;
    }
    void clear_semantics(Context& ctx) override { ctx.reactions.relations.clear(); }
  };

  // The prover's services with the dialogue's trace dialog.
  class CoreServices final : public reactions::ProverServices {
   public:
    using ProverServices::ProverServices;
    bool open_step_dialog(Context& ctx) override { return dialogue::open_step_dialog(ctx); }
    bool step_dialog_open() override { return dialogue::step_dialog_open(ctx_); }
    bool func1(Context& ctx, std::string_view name, inference::terml args,
               FnRef<bool()> each) override {
      return functions::func1(ctx, name, args, each);
    }
    bool comm(Context& ctx, std::string_view word, inference::terml args) override {
      return functions::comm(ctx, word, args);
    }
    bool comm1(Context& ctx, std::string_view word, inference::terml args) override {
      return functions::comm1(ctx, word, args);
    }
    bool comm2(Context& ctx, std::string_view word, inference::terml args) override {
      return functions::comm2(ctx, word, args);
    }
  };

  // The dialogue's answer stream and peer line, the built-in functions'
  // answer writing, contents and forecast options under the reactions; the
  // Trace dialog and the writers as the stand-in has them.
  class DialogueNeighbours final : public reactions::StandInNeighbours {
   public:
    void open_ansstream(Context& ctx) override { dialogue::open_ansstream(ctx); }
    void close_ansstream(Context& ctx) override { dialogue::close_ansstream(ctx); }
    std::string stream_str(Context& ctx) override { return dialogue::stream_str(ctx); }
    bool chk_write_inet(Context& ctx, std::string_view line) override {
      return dialogue::chk_write_inet(ctx, line);
    }
    bool set_wait_t(Context& ctx, const terms::sterm& seconds) override {
      return functions::set_wait_t(ctx, seconds);
    }
    void wait_tim(Context& ctx) override { functions::wait_tim(ctx); }
    void cond_write(Context& ctx, std::string_view text) override {
      functions::cond_write(ctx, text);
    }
    void gen_contents(Context& ctx, const std::string& chain, int indent) override {
      functions::gen_contents(ctx, indent, chain);
    }
    std::optional<std::string> sel_forec_args(Context& ctx,
                                              const lexicon::onetokl& tokens) override {
      return functions::sel_forec_args(ctx, tokens);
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
      return programs::get_proc_var(ctx_.dialogue.facts, name);
    }
    std::optional<inference::term> func(inference::Engine&, std::string_view name,
                                        inference::terml args) override {
      return functions::func(ctx_, name, args);
    }
  };

  // The record built-ins over the record display of the record database.
  class RecordsDisplay final : public functions::RecordDisplay {
   public:
    bool browse(Context& ctx, std::string_view dir) override {
      return records::browse_datum(ctx, std::string(dir));
    }
    bool show_datum(Context& ctx) override { return records::show_datum(ctx); }
    bool show_picture(Context& ctx, std::string_view file, std::int32_t mode) override {
      return records::show_picture(ctx, std::string(file), mode);
    }
    bool draw_obj(Context& ctx, std::string_view name, double value, std::int32_t limit) override {
      records::draw_obj(ctx, std::string(name), value, limit);
      return true;
    }
    bool draw_obj_clear(Context& ctx) override {
      records::draw_obj_clear(ctx);
      return true;
    }
  };

  explicit Neighbours(Context& ctx) : writer(ctx), hooks(ctx), services(ctx), peer(ctx) {}
  ReactionsReactor reactor;
  DialogueNeighbours neighbours;
  dialogue::DialogueChannel channel;
  questions::SentenceText writer;
  CoreHooks hooks;
  CoreServices services;
  dialogue::WordEntry new_words;
  dialogue::PeerSessions peer;
  programs::ChainPrograms programs;
  programs::DialogueHooks program_hooks;
  graphics::GraphicsDrawing drawing;
  RecordsDisplay record_display;
  Wiring wiring() {
    Wiring w{&reactor, &neighbours, &channel, &writer, &hooks, &services, &peer};
    w.programs = &programs;
    w.program_hooks = &program_hooks;
    return w;
  }
};

Core::Core(ui::Ui& ui) {
  init(ui);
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

Core::Core(ui::Ui& ui, Deferred) { init(ui); }

void Core::init(ui::Ui& ui) {
  ctx_.ui = &ui;
  ctx_.db = &db_;
  // Until a database's settings are loaded: Check doubles and Output LOG.
  ctx_.state.dbcfg.add(state::imp_chk_double_flag{});
  ctx_.state.dbcfg.add(state::imp_out_log_flag{});
  folder_ = std::filesystem::current_path().string();
  if (folder_.empty() || folder_.back() != '/') folder_ += '/';
  db_.set_damage_report([this](const std::string& file) {
    damage_found_ = true;
    ctx_.ui->write("\n" + state::damaged_note(file));
  });
  db_.set_read_only_report([this](const std::string& file) {
    ctx_.ui->write("\n" + state::read_only_note(file));
  });
}

void Core::open() {
  open_settings();
  install_neighbours();
  open_stores();
}

void Core::open_settings() {
  load_errmsgs();
  read_screen_cfg();
}

void Core::open_stores() {
  set_folders();
  begin_dic();
  load_conv_dic();
  open_kb();
  load_sem();
}

void Core::read_start_file(const std::string& path, const std::function<void()>& read,
                           const std::function<void()>& defaults) {
  try {
    read();
    return;
  } catch (const RunError& e) {
    defaults();
    std::string text = dialogue::error_text(ctx_, e);
    try {
      fs::rename_file(path, path + ".bad");
      text += "\nThe file is set aside as " + path.substr(path.find_last_of('/') + 1) +
              ".bad; the start goes on with the default settings.";
    } catch (const RunError&) {
      text += "\nThe start goes on with the default settings.";
    }
    ctx_.ui->error(text);
  }
}

void Core::set_folders() {
  ctx_.state.main.add(state::exe_dir{folder_});
  ctx_.state.main.add(state::work_dir{folder_});
}

void Core::read_screen_cfg() {
  // Without the file every setting is off; the shipped default file turns
  // Indexing on.
  // Named as it is in the current folder, the program folder at start.
  auto& cfg = ctx_.state.screencfg;
  const std::string path = kScreenCfg;
  read_start_file(
      path, [&] { if (fs::file_exists(path)) facts::consult_fact_file(cfg, path); },
      [&] { cfg.clear(); });
}

namespace {

// A data file of the program that is missing, a folder, empty or cut
// short (`how`): named in the error box; the start goes on with what was
// read.
void cut_data_file(Context& ctx, const std::string& name, const std::string& how,
                   const std::string& what) {
  ctx.ui->error("The file " + name + " " + how + ": " + what +
                " Restore the file from the program's data.");
}

// How a data file of the program is wrong; when it is there and can be
// read, empty or cut short.
std::string data_file_how(const std::string& path) {
  switch (path_state(path).kind) {
    case PathState::none: return "does not exist";
    case PathState::folder: return "is a folder, not a file";
    case PathState::unreadable: return "cannot be read";
    case PathState::file: break;
  }
  return "is empty or cut short";
}

// Whether the text of a line-by-line data file looks whole: not empty,
// ending in a line feed, each line but blank ones starting as `line_ok` says.
template <class LineOk>
bool whole_text(const std::string& text, LineOk&& line_ok) {
  if (text.empty() || text.back() != '\n') return false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && !line_ok(line)) return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

void Core::begin_dic() {
  try {
    lexicon::begin_dic(ctx_);
  } catch (const RunError& e) {
    // The parts file is copied into memory first, the forms file after it.
    const bool forms = ctx_.lexicon.startup_copies;
    const std::string path = folder_ + (forms ? lexicon::kFormsFile : lexicon::kPartsFile);
    const char* role = forms ? "dictionary forms file" : "dictionary parts file";
    const char* restore = "Restore the file from a copy or from the program's data.";
    throw StartError(e, store_fault(ctx_, role, path, e, restore, false));
  }
  dic_open_ = true;
  // Every letter of the alphabet is a consonant or a vowel.
  std::string missing;
  for (char c = 'a'; c <= 'z'; ++c)
    if (!lexicon::consonant_letter(ctx_, c) && !lexicon::vowel_letter(ctx_, c)) missing += c;
  const std::string path = folder_ + lexicon::kAlphabetFile;
  const auto& fault = ctx_.lexicon.alphabet_fault;
  if (!fault && missing.empty()) return;
  const std::string how = data_file_how(path);
  std::string what;
  if (fault && path_state(path).kind == PathState::file)
    what = "it does not read (" + fault_text(ctx_, *fault, lexicon::kAlphabetFile) + ")";
  if (!missing.empty())
    what += (what.empty() ? "the letters \"" : ", and the letters \"") + missing +
            "\" have no class";
  cut_data_file(ctx_, lexicon::kAlphabetFile, how,
                what + ". Words are not read as they should be.");
}

void Core::load_conv_dic() {
  const std::string path = folder_ + kConvDic;
  std::string fault;
  switch (path_state(path).kind) {
    case PathState::none: return;
    case PathState::folder: fault = "is a folder, not a file"; break;
    default:
      try {
        facts::consult_fact_file(ctx_.state.convdic, path);
      } catch (const RunError& e) {
        ctx_.state.convdic.clear();
        fault = "does not read (" + fault_text(ctx_, e, path) + ")";
      }
  }
  if (!fault.empty())
    ctx_.ui->write("\nThe file " + std::string(kConvDic) + " " + fault + ": it is left out.");
}

void Core::load_errmsgs() {
  const std::string path = folder_ + std::string(dialogue::kErrorFile);
  const std::string name(dialogue::kErrorFile);
  const char* const what = "some errors are shown by their number only.";
  bool loaded = false;
  try {
    loaded = dialogue::load_errmsgs(ctx_, path);
  } catch (const RunError&) {
    // Not read to its end: the messages read before stay.
  }
  if (!loaded || path_state(path).kind != PathState::file) {
    cut_data_file(ctx_, name, data_file_how(path), what);
    return;
  }
  std::string text;
  try {
    text = fs::read_file(path);
  } catch (const RunError&) {
  }
  const bool whole = whole_text(text, [](std::string_view line) {
    return line[0] == '%' || (line[0] >= '0' && line[0] <= '9');
  });
  if (!whole) cut_data_file(ctx_, name, "is empty or cut short", what);
}

void Core::open_kb(const std::string& file) {
  const std::string path = file.empty() ? folder_ + std::string(kb::kKbFile) : file;
  try {
    kb::open_kb(ctx_, db_selector::kb, path, db_place::in_file);
  } catch (const RunError& e) {
    kb_open_ = false;  // none is open now (a simplified start closed the first)
    throw StartError(
        e, store_fault(ctx_, "knowledge base", path, e, "Restore a copy of the file.", true));
  }
  kb_open_ = true;
}

void Core::load_sem() {
  Context& c = ctx_;
  const std::string sem = folder_ + std::string(reactions::kSemFile);
  const PathState at = path_state(sem);
  if (at.kind != PathState::file) {
    // The error box of a file that is missing, a folder or cannot be read;
    // the start goes on without meanings.
    const int err = at.kind == PathState::none     ? ENOENT
                    : at.kind == PathState::folder ? EISDIR
                                                   : at.err;
    const RunError e(fs::kErrFileBase + err, sem);
    c.ui->error(dialogue::error_text(c, e));
    return;
  }
  if (!reactions::load_relations(c.reactions.relations, sem)) {
    c.ui->write("\n");
    c.ui->write(reactions::kSemFile);
    c.ui->write(": not a semantics file.");
  }
}

void Core::install_neighbours() {
  if (n_) return;
  n_ = std::make_unique<Neighbours>(ctx_);
  install(ctx_, n_->wiring());
  ctx_.dialogue.new_words = &n_->new_words;
  ctx_.drawing = &n_->drawing;
  ctx_.functions_facts.record_display = &n_->record_display;
}

void Core::close_kb() {
  if (!kb_open_) return;
  kb_open_ = false;
  kb::close_kb(ctx_);
}

void Core::end_dic() {
  if (!dic_open_) return;
  dic_open_ = false;
  lexicon::end_dic(ctx_);
}

void Core::close() {
  dialogue::close_ansfil(ctx_);
  close_kb();
  end_dic();
  functions::stop_timers(ctx_);
  try {
    ctx_.functions_facts.rwfil.close();
  } catch (const RunError&) {
    // The user file's last write is lost; shut-down goes on.
  }
  uninstall(ctx_);
  ctx_.dialogue.new_words = nullptr;
  ctx_.drawing = nullptr;
  ctx_.functions_facts.record_display = nullptr;
  n_.reset();
}

void Core::go(const std::string& text, std::int32_t from) {
  Context& c = ctx_;
  if (c.dialogue.facts.has<dialogue::noexit_flag>()) {
    dialogue::run_go(c, text, from + 1);  // "Please wait..."
    return;
  }
  // The command bar opening: what an earlier run left is dropped.
  dialogue::command_bar_opens(c.dialogue.facts);
  dialogue::run_go(c, text, from + 1);
}

}  // namespace kq::startup
