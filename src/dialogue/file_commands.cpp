/*
 * Turns menu numbers into load, save and directory commands, each run inside guarded, which shows
 * a RunError in the error box. The loads share the engine's selectors: a candidate database is
 * first opened under tmp and tested there, and only then is the open one closed and replaced. A
 * dictionary is a pair of files, opened as cdba (parts) and tdba (forms), from which load_dic
 * makes the working copy that open_dic then uses. The remembered source paths and the words_added
 * flag tie loading to save_new_words, which writes the working pair back over its source.
 */
#include "dialogue/file_commands.h"
#include "dialogue/dialogue_state.h"
#include "kb/kb_facts.h"
#include "lexicon/lexicon.h"
#include "state/state.h"

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "dialogue/new_words.h"
#include "kb/kb.h"
#include "lexicon/pair.h"
#include "lexicon/store.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"

namespace kq::dialogue {

namespace {

const std::vector<ui::FileFilter> kKboFilter = {{"kbo", "*.kbo"}};
const std::vector<ui::FileFilter> kDicFilter = {{"dic", "*.dic"}};
const std::vector<ui::FileFilter> kAnyFilter = {{"*.*", "*.*"}};
constexpr std::string_view kSourceTitle = "Source file name";
constexpr std::string_view kTargetTitle = "Target directory and file";

termdb::Engine& db(Context& ctx) { return *ctx.db; }

// Clearing first keeps a single work_dir fact, so the new folder replaces the old one instead of
// standing beside it.
void put_work_dir(Context& ctx, std::string folder) {
  ctx.state.main.remove_all<state::work_dir>();
  ctx.state.main.add(state::work_dir{std::move(folder)});
}

// 1 File, 2 Memory; closing the list is File.
int work_place(Context& ctx) {
  // The list index counts from 0 and the modes from 1: "Memory" is index 1 and becomes mode 2, the
  // value the load functions test for.
  auto c = ctx.ui->choose(kWorkPlace, {"File", "Memory"}, 0);
  return c ? *c + 1 : 1;
}

// The parts twin of a forms file: its last three bytes become "prt".
std::string parts_name(const std::string& forms) {
  // "/d/my.dic" has 9 bytes, so the first 6 are kept and the result is "/d/my.prt". A name under 3
  // bytes gives plain "prt", so callers must test the forms name itself for empty.
  return forms.substr(0, forms.size() >= 3 ? forms.size() - 3 : 0) + "prt";
}

// Opens `file` under tmp as a knowledge base: an existing one must hold the
// six trees, a missing one is created with them. Raises the engine's error
// (tmp closed again).
void open_tmp_kb(Context& ctx, const std::string& file) {
  termdb::Engine& e = db(ctx);
  try {
    if (fs::file_exists(file)) {
      e.db_open(db_selector::tmp, file, db_place::in_file);
      // Opening each tree is the whole test, so its handle is closed again at once.
      for (std::string_view name : kb::kTreeNames) e.bt_close(e.bt_open(db_selector::tmp, name));
    } else {
      e.db_create(db_selector::tmp, file, db_place::in_file);
      // Indexed because names, key lengths and duplicate flags are parallel arrays that must agree
      // at each position.
      for (int i = 0; i < 6; ++i)
        e.bt_close(e.bt_create(db_selector::tmp, kb::kTreeNames[i], kb::kTreeKeyLen[i],
                               kb::kTreeOrder, kb::kTreeDuplicates[i]));
    }
  } catch (...) {
    // tmp is released before the error travels on, because the next load uses the same selector.
    e.db_close(db_selector::tmp);
    throw;
  }
}

// Closes the open knowledge base without writing a memory copy back.
void drop_kb(Context& ctx) {
  // Trees are closed before their facts and their database go; a tree without a handle is skipped.
  for (std::string_view name : kb::kTreeNames)
    if (auto bt = kb::tree_handle(ctx, name)) db(ctx).bt_close(*bt);
  ctx.kb.facts.remove_all<kb::ind_name>();
  db(ctx).db_close(db_selector::kb);
}

void load_knowledge_base(Context& ctx) {
  const std::string file = ctx.ui->file_open(kSourceTitle, "*.kbo", kKboFilter, "");
  if (file.empty()) {
    ctx.ui->note(kCantOpenSource);
    return;
  }
  const int mode = work_place(ctx);
  // Kept as a copy, since the old name and place are still needed by delete_kb after the old
  // database has been closed.
  const lexicon::kb_name old = lexicon::get_kb_name(ctx);
  const bool memory = mode == 2;
  // The copy into memory takes the file's name, which the old copy may hold.
  const bool same_copy = memory && old.place != db_place::in_file && old.file_name == file;
  try {
    open_tmp_kb(ctx, file);
    // Copying while the old knowledge base is still open means that a failed copy leaves it in
    // use.
    if (memory && !same_copy) db(ctx).db_copy(db_selector::tmp, file, db_place::in_memory);
  } catch (const RunError&) {
    db(ctx).db_close(db_selector::tmp);
    ctx.ui->note(kCantOpenSource);
    return;
  }
  // The chosen file has proved readable by now. The old database is closed before its memory copy
  // is deleted, and delete_kb does nothing for one kept in a file.
  drop_kb(ctx);
  delete_kb(ctx, old.file_name, old.place);
  // Suppose /d/a.kbo is in memory and is chosen again for memory: both copies would bear that
  // name, so this one waits until delete_kb has freed it.
  if (same_copy) db(ctx).db_copy(db_selector::tmp, file, db_place::in_memory);
  // tmp must let go first, because in file mode the next step opens the very same file under kb.
  db(ctx).db_close(db_selector::tmp);
  kb::open_kb(ctx, db_selector::kb, file, memory ? db_place::in_memory : db_place::in_file);
  put_work_dir(ctx, folder_of(file));
}

void save_knowledge_base(Context& ctx) {
  const std::string file = ctx.ui->file_save(kTargetTitle, "*.kbo", kKboFilter, "");
  if (file.empty()) return;
  // The copy is taken from the selector, so a file and a memory knowledge base are saved alike.
  // Unlike a load, a save leaves the work directory as it was.
  db(ctx).db_copy(db_selector::kb, file, db_place::in_file);
}

void load_semantics(Context& ctx) {
  const std::string file = ctx.ui->file_open(kSourceTitle, "*.kbo", kKboFilter, "");
  Reactor* r = ctx.dialogue.reactor;
  // The order of the tests matters: the reactor is called last, once the path is known to exist
  // and r is not null. A closed file dialog shows the note too.
  if (file.empty() || !fs::file_exists(file) || !r || !r->load_semantics(ctx, file))
    ctx.ui->note(kCantReadSource);
}

void save_semantics(Context& ctx) {
  const std::string file = ctx.ui->file_save(kTargetTitle, "*.kbo", kKboFilter, "");
  if (file.empty() || !ctx.dialogue.reactor) return;
  ctx.dialogue.reactor->save_semantics(ctx, file);
}

void show_directories(Context& ctx) {
  const lexicon::dic_dir d = lexicon::get_dic_dir(ctx);
  const lexicon::kb_name k = lexicon::get_kb_name(ctx);
  ctx.ui->write("\n Work:           " + lexicon::get_work_dir(ctx));
  ctx.ui->write("\n Dictionary:     " + place_dir(d.folder, d.place));
  ctx.ui->write("\n Knowledge base: " + place_dir(k.file_name, k.place));
}

// The chosen pair must open as term databases before the open dictionary
// is closed.
bool pair_opens(Context& ctx, const std::string& parts, const std::string& forms) {
  termdb::Engine& e = db(ctx);
  if (!forms.empty()) {
    const std::string said = lexicon::settle_pair(parts, forms);
    if (!said.empty()) ctx.ui->write("\n" + said);
  }
  try {
    for (const auto& [f, kind] : {std::pair{&parts, &lexicon::parts_kind()},
                                  std::pair{&forms, &lexicon::forms_kind()}}) {
      // Nothing is open at this point, as the test precedes the open and the earlier turn closed
      // tmp, so a plain return is enough.
      if (!fs::file_exists(*f)) return false;
      state::open_store(e, ctx.ui, db_selector::tmp, *f, db_place::in_file, *kind);
      e.db_close(db_selector::tmp);
    }
    // The forms file is opened once more because open_store is given only its kind, while the
    // dictionary needs these three trees by name.
    e.db_open(db_selector::tmp, forms, db_place::in_file);
    for (const char* tree : {lexicon::kNdic, lexicon::kAndic1, lexicon::kAndic2})
      e.bt_close(e.bt_open(db_selector::tmp, tree));
    e.db_close(db_selector::tmp);
    return true;
  } catch (const RunError&) {
    e.db_close(db_selector::tmp);
    return false;
  }
}

void load_dictionary(Context& ctx) {
  const std::string forms = ctx.ui->file_open("", "*.dic", kDicFilter, "");
  // An empty choice gives "prt" here, which does no harm: the next test stops before the name is
  // used.
  const std::string parts = parts_name(forms);
  if (forms.empty() || !pair_opens(ctx, parts, forms)) {
    ctx.ui->note(kCantLoadDic);
    return;
  }
  const int mode = work_place(ctx);
  std::string temp_folder;
  if (mode == 1) {
    const std::string temp = ctx.ui->file_open("Temporary file", "*.dic", kDicFilter,
                                               lexicon::get_dic_dir(ctx).folder);
    if (temp.empty()) return;  // nothing has changed
    // Only the folder of the picked file counts: /t/x.dic gives "/t/", and load_dic adds its own
    // fixed file names.
    temp_folder = folder_of(temp);
  }
  try {
    // The working copy has fixed names, so the open dictionary may be the very pair load_dic is
    // about to write; it has to be closed first.
    lexicon::close_dic(ctx);
    db(ctx).db_open(db_selector::cdba, parts, db_place::in_file);
    db(ctx).db_open(db_selector::tdba, forms, db_place::in_file);
    load_dic(ctx, mode, temp_folder);
    lexicon::open_dic(ctx);
    // These name the chosen pair and not the working copy, so that save_new_words later writes
    // back to the user's own files.
    ctx.lexicon.source_parts = parts;
    ctx.lexicon.source_forms = forms;
    ctx.lexicon.words_added = false;
  } catch (const RunError&) {
    // The error can come before or after load_dic closed the pair, so both selectors are released
    // here.
    db(ctx).db_close(db_selector::cdba);
    db(ctx).db_close(db_selector::tdba);
    ctx.ui->note(kCantLoadDic);
  }
}

void save_dictionary(Context& ctx) {
  const std::string forms = ctx.ui->file_save(kTargetTitle, "*.dic", kDicFilter, "");
  if (forms.empty()) return;
  lexicon::save_pair(ctx, parts_name(forms), forms);
  // Reached only when save_pair did not raise; after an error the flag stays set and
  // save_new_words still asks at exit.
  ctx.lexicon.words_added = false;
}

void change_work_directory(Context& ctx) {
  const std::string file =
      ctx.ui->file_open("Choose any file", "*.*", kAnyFilter, lexicon::get_work_dir(ctx));
  if (file.empty()) return;
  put_work_dir(ctx, folder_of(file));
}

// Menu commands run outside the dialogue's trap: an error ends the command
// with its message.
template <class F>
void guarded(Context& ctx, F&& command) {
  // Only RunError ends here; an exception of another type passes through to the caller.
  try {
    command();
  } catch (const RunError& e) {
    ctx.ui->error(get_errmsg(ctx, e.code()));
  }
}

}  // namespace

std::string folder_of(std::string_view path) {
  // For "/a/b.kbo" the slash is at 2 and three characters are kept, "/a/". The slash stays because
  // load_dic appends file names directly to the folder.
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

void save_new_words(Context& ctx) {
  const lexicon::Lexicon& lex = ctx.lexicon;
  // Without a source path there is nowhere to write the words back to, so the question would be
  // pointless.
  if (!lex.words_added || !lexicon::dic_trees(ctx) || lex.source_forms.empty()) return;
  // The result is the button's index, so Yes is 0 and any other answer leaves files and flag
  // alone.
  if (ctx.ui->ask(kProgramTitle, kSaveNewWords, {"Yes", "No"}) != 0) return;
  guarded(ctx, [&] {
    lexicon::save_pair(ctx, lex.source_parts, lex.source_forms);
    ctx.lexicon.words_added = false;
  });
}

std::string place_dir(const std::string& folder, db_place place) {
  switch (place) {
    case db_place::in_file:
      return folder;
    case db_place::in_memory:
      return "Memory";
    case db_place::in_ems:
      return "E M S";
  }
  // Reached only by a value outside the three cases above.
  return folder;
}

void process(Context& ctx, int command) {
  guarded(ctx, [&] {
    switch (command) {
      case 3:
        return load_knowledge_base(ctx);
      case 4:
        return save_knowledge_base(ctx);
      case 6:
        return load_semantics(ctx);
      case 7:
        return save_semantics(ctx);
      default:
        return;
    }
  });
}

void misc(Context& ctx, int command) {
  guarded(ctx, [&] {
    switch (command) {
      case 1:
        return show_forms(ctx);
      case 2:
        return show_directories(ctx);
      case 4:
        return load_dictionary(ctx);
      case 5:
        return save_dictionary(ctx);
      case 6:
        return change_work_directory(ctx);
      default:
        return;
    }
  });
}

bool load_kb(Context& ctx, int mode, const std::string& file) {
  try {
    if (mode == 1) {
      kb::open_kb(ctx, db_selector::kb, file, db_place::in_file);
    } else if (mode == 2) {
      // Unlike load_knowledge_base, this path has no drop_kb before it; tmp serves just as the
      // source of the memory copy and is closed before kb opens.
      open_tmp_kb(ctx, file);
      db(ctx).db_copy(db_selector::tmp, file, db_place::in_memory);
      db(ctx).db_close(db_selector::tmp);
      kb::open_kb(ctx, db_selector::kb, file, db_place::in_memory);
    }
  } catch (const RunError&) {
    db(ctx).db_close(db_selector::tmp);
  }
  return true;
}

void delete_kb(Context& ctx, const std::string& name, db_place place) {
  if (place == db_place::in_file) return;
  db(ctx).db_delete(name, db_place::in_memory);
}

void end_prog(Context& ctx) {
  if (ctx.dialogue.reactor) ctx.dialogue.reactor->clear_semantics(ctx);
}

bool load_dic(Context& ctx, int mode, const std::string& temp_folder) {
  termdb::Engine& e = db(ctx);
  if (mode == 1) {
    e.db_copy(db_selector::cdba, temp_folder + lexicon::kPartsFile, db_place::in_file);
    e.db_copy(db_selector::tdba, temp_folder + lexicon::kFormsFile, db_place::in_file);
    e.db_close(db_selector::cdba);
    e.db_close(db_selector::tdba);
    // Set after both copies are made and closed, so an error while copying leaves the previous
    // dic_dir in place.
    lexicon::set_dic_dir(ctx, lexicon::dic_dir{temp_folder, db_place::in_file});
  } else if (mode == 2) {
    e.db_copy(db_selector::cdba, lexicon::kPartsFile, db_place::in_memory);
    e.db_copy(db_selector::tdba, lexicon::kFormsFile, db_place::in_memory);
    e.db_close(db_selector::cdba);
    e.db_close(db_selector::tdba);
    lexicon::set_dic_dir(ctx, lexicon::dic_dir{"", db_place::in_memory});
  }
  return true;
}

}  // namespace kq::dialogue
