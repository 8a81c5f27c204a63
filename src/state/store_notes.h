#pragma once
// What the program says of its stores (the knowledge base, record
// databases, the dictionary pair): damage the term database engine found,
// a file that held nothing and was made new, a file of another kind. One
// text each, used by the program and kqtool.
//
// The kind of a store is told by its tables: the trees it holds and the
// chains. open_store opens a file database and refuses one of another
// kind (a text, another program's database, a dictionary file in the
// place of the knowledge base, ...) before anything is written to it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"

namespace kq::state {

// "The file F is damaged: ..." (F as given), one line, no line break.
std::string damaged_note(const std::string& file);
// "The knowledge base inf.kbo was empty: a new one was made." with `kind`
// "knowledge base" or "record database" and the file's name without its
// folder; one line, no line break.
std::string made_new_note(std::string_view kind, const std::string& file);

// "The file F cannot be written: it is opened for reading only, and
// nothing typed now is kept." (F as given), one line, no line break.
std::string read_only_note(const std::string& file);

// Damage the engine finds from now on, and a file it opens for reading
// only, are written on the message window of `ui`, a line of their own,
// once per file. REQUIRES: `ui` outlives the engine's use of the reports
// (until they are set again).
void report_damage_to(termdb::Engine& db, ui::Ui& ui);

// What a store of one kind holds. A store that holds no tree and no chain
// is new (made empty, or its making cut short) and of every kind. Else it
// holds at least one of its kind's trees, no other tree unless
// `other_trees`, and only the chains listed (any when none are).
struct StoreKind {
  std::string_view name;  // "knowledge base", "record database", ...
  std::vector<std::string_view> trees;
  bool other_trees = false;
  std::vector<std::string_view> chains;
};

// "The file F is not a knowledge base: it is not opened, and nothing is
// written to it." (F as given), one line, no line break.
std::string wrong_kind_note(std::string_view kind, const std::string& file);

// Whether the database open under `sel` holds the tables of `kind`.
bool of_kind(termdb::Engine& db, db_selector sel, const StoreKind& kind);

// The refusal of a file of another kind: the engine's kErrNotTermDb,
// detail "F is not a knowledge base"; note() is wrong_kind_note.
class WrongKind : public RunError {
 public:
  WrongKind(std::string_view kind, const std::string& file);
  const std::string& note() const noexcept { return note_; }

 private:
  std::string note_;
};

// Writes wrong_kind_note on the message window of `ui` (when not null)
// and raises WrongKind.
[[noreturn]] void refuse_kind(ui::Ui* ui, const StoreKind& kind, const std::string& file);

// db_open of the file database `file` under `sel` (place in_file, or a
// memory copy loaded from it), refused as refuse_kind does when the file
// is not a term database at all or its tables are not those of `kind`
// (it is closed again then, nothing written). Damage (a file cut short
// included) and the engine's other errors pass on as db_open raises them.
void open_store(termdb::Engine& db, ui::Ui* ui, db_selector sel, const std::string& file,
                db_place place, const StoreKind& kind);
// The same through db_open_read_only.
void open_store_read_only(termdb::Engine& db, ui::Ui* ui, db_selector sel,
                          const std::string& file, const StoreKind& kind);

}  // namespace kq::state
