#pragma once
// The knowledge-base, semantics and dictionary file commands of the menus:
//   process(3) Load knowledge base    process(4) Save knowledge base
//   process(6) Load semantics         process(7) Save semantics
//   misc(1) Show word forms           misc(2) Show directories
//   misc(4) Load dictionary           misc(5) Save dictionary
//   misc(6) Change work directory
// over the file dialogs of ctx.ui and the list dialog "Work place" (1 File,
// 2 Memory; closed without a choice: File).
//
// Load knowledge base opens the chosen one first (under `tmp`) and only
// then drops the old one: when it cannot be opened, " Can't open the source
// file." and the old one stays open and named. A memory copy's changes
// since its last save are dropped on a load. Load dictionary checks the
// chosen pair and asks every question before it closes the open
// dictionary; its working copy in a file is "fdic.prt"/"fdic.dic" in the
// chosen file's folder (what the dictionary opens there). Every save goes
// through a temporary file renamed over the target.
//
// A run-time error of a command (a storage fault) is reported in the error
// box with its message; the command ends there.
// REQUIRES: ctx.ui and ctx.db set; the knowledge base and the dictionary
// open; the Reactor installed for the semantics commands.

#include <string>
#include <string_view>

#include "platform/termdb/selectors.h"

namespace kq {
struct Context;
}

namespace kq::dialogue {

// Unknown numbers do nothing.
void process(Context& ctx, int command);
void misc(Context& ctx, int command);

// `load_kb`: mode 1 the file itself, 2 a memory copy named like the file;
// the only kb_name fact names it. Any other mode, or a failing step,
// nothing more; always true.
bool load_kb(Context& ctx, int mode, const std::string& file);
// `delete_kb`: the memory database `name` deleted when `place` is memory.
void delete_kb(Context& ctx, const std::string& name, db_place place);
// `end_prog`: every semantic relation removed.
void end_prog(Context& ctx);
// `load_dic`, with the chosen pair open as cdba / tdba: 1 copies it into
// "fdic.prt"/"fdic.dic" of `temp_folder` (dic_dir becomes that folder, in
// a file), 2 into the memory databases of those names (dic_dir "" in
// memory); both databases closed. Always true.
bool load_dic(Context& ctx, int mode, const std::string& temp_folder = "");
// At exit: when words were added since the dictionary was loaded or last
// saved, asks kSaveNewWords in the box titled kProgramTitle (Yes, No). Yes
// writes the open pair over the files it was loaded from, each through a
// temporary file renamed over it (the old files stay whole when that
// fails); No, or closing the box, drops the words. Nothing is asked while
// no dictionary is open. A storage fault is shown in the error box.
void save_new_words(Context& ctx);
// `place_dir`: the folder for in_file, "Memory", "E M S".
std::string place_dir(const std::string& folder, db_place place);
// The folder of a path: up to and including its last "/" ("" without one).
std::string folder_of(std::string_view path);

inline constexpr std::string_view kCantOpenSource = " Can't open the source file.";
inline constexpr std::string_view kCantReadSource = " Can't read source file.";
inline constexpr std::string_view kCantLoadDic = " Can't load dictionary! Restart program, please.";
inline constexpr std::string_view kWorkPlace = "Work place";
inline constexpr std::string_view kSaveNewWords = "Save the new words to the dictionary?";
inline constexpr std::string_view kProgramTitle = "WinKQ";

}  // namespace kq::dialogue
