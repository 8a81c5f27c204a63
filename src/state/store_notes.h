#pragma once
// What the program says of its stores (the knowledge base, record
// databases): damage the term database engine found, and a file that held
// nothing and was made new. One text each, used by the program and kqtool.

#include <string>
#include <string_view>

#include "platform/termdb/engine.h"
#include "platform/ui/ui.h"

namespace kq::state {

// "The file F is damaged: ..." (F as given), one line, no line break.
std::string damaged_note(const std::string& file);
// "The knowledge base inf.kbo was empty: a new one was made." with `kind`
// "knowledge base" or "record database" and the file's name without its
// folder; one line, no line break.
std::string made_new_note(std::string_view kind, const std::string& file);

// Damage the engine finds from now on is written on the message window of
// `ui`, a line of its own, once per file. REQUIRES: `ui` outlives the
// engine's use of the report (until it is set again).
void report_damage_to(termdb::Engine& db, ui::Ui& ui);

}  // namespace kq::state
