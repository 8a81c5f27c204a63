#pragma once
// The settings files of the current record database and the editor font.
//
// The settings file is get_db_name0() + ".cfg", the templates file
// get_db_name0() + ".tml", both in the fact-file syntax (dbcfg_facts and
// tml_facts in declaration order). The editor font lives in the term database
// "kqbin.cfg" in the program folder (selector bincfg, always in a file), as
// the first term of the chain "editfont".
//
// Errors: a settings file that is there but cannot be read (a folder, a
// link that loops, no right to read it), or holds a line that does not
// parse, raises the fact reader's RunError naming it (the facts read
// before the bad line stay); only a missing file gives the defaults; a write error raises RunError and leaves the old file in
// place. Errors of the font database are passed on.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/facts/describe.h"

namespace kq::termdb {
class Engine;
}

namespace kq::state {

struct State;

std::string cfg_file_name(const State& s);  // get_db_name0() + ".cfg"
std::string tml_file_name(const State& s);  // get_db_name0() + ".tml"

// Removes every setting, then reads the settings file when it exists.
void load_cfg(State& s);
// Writes every setting to the settings file.
void save_cfg(State& s);
// The settings in force are the file's: when the settings file that
// load_cfg read (or save_cfg wrote) changed on disk since, or its last read
// failed, load_cfg again. Nothing before the first load_cfg, nor when the
// database's name now gives another file. Call before the settings are used
// or written; a settings dialog then keeps the lines it does not set.
void refresh_cfg(State& s);
// When the templates file exists, replaces both template kinds by its
// contents; otherwise changes nothing.
void recall_templates(State& s);
// Saving the templates (remember_templates) is the record database's:
// records/templates.h.

// The font form kept in "kqbin.cfg": the binary of the term
// font(Family, Style, Points), Style a set of bits (1 bold, 2 italic,
// 4 underline).
struct edit_font {
  std::string family;
  std::int32_t style = 0;
  std::int32_t points = 0;
  KQ_TERM(edit_font, "font", family, style, points);
};
kq::facts::Binary make_edit_font(const edit_font& f);
// The font in a stored blob; nullopt when the blob is not a font.
std::optional<edit_font> read_edit_font(const kq::facts::Binary& blob);

// The stored editor font. When "kqbin.cfg" is missing, creates it with the
// default font (Times, no style, 10 points) and gives that.
// REQUIRES: selector bincfg free.
kq::facts::Binary recall_edit_font(termdb::Engine& db, const State& s);
// Stores `font` as the one editor font, creating "kqbin.cfg" when missing.
void remember_edit_font(termdb::Engine& db, const State& s, const kq::facts::Binary& font);

}  // namespace kq::state
