#pragma once
// Records: the record database's own state, one member of kq::Context.
//
// - `oldvals`: the undo copy of the field values (`oldval`), at most one
//   entry per field, never emptied as a whole (current.h).
// - `holding`: the `v` facts that hold the value facts while a record is
//   built (store.h); empty before and after.
// - `place`: where the record databases live: in files (the program), or in
//   memory (test fixtures; names then are the engine's memory names).
// - `scratch`: the name of the scratch database made by open_db for this
//   opening, empty while it is closed (file.h).
// - `log`: the import log "kq.log" while its caller holds it open
//   (doubles.h).
// - `windows`: what the record dialogs give the core (below); nullptr
//   until the record dialogs install theirs.
// - `host`: the shell's maker of the record windows; nullptr without one.
// - `next_flag`, `next_obj_flag`: the step flags of a template search
//   (search.h), not saved.
// - `cache`: decoded records of "general" by reference, valid while the
//   engine's term_epoch of `bib` stays the same (store.h walks through it).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/ref.h"
#include "platform/termdb/selectors.h"
#include "platform/ui/ui.h"
#include "records/record_terms.h"

namespace kq {
struct Context;
}

namespace kq::records {

struct oldval {
  std::string field;
  std::string value;
  KQ_TERM(oldval, "oldval", field, value);
};
struct v {
  std::string field;
  std::string text;
  KQ_TERM(v, "v", field, text);
};

// The Break answer of the duplicate check: leaves every operation up to the
// handler of the command that stored the record (the Add dialog's command,
// the import of one file). Carries no message.
class Abandon : public std::exception {
 public:
  const char* what() const noexcept override { return "abandoned"; }
};

// Installed by the record dialogs; the core asks through it.
class RecordWindows {
 public:
  virtual ~RecordWindows() = default;
  // The whole text of the record-text window when no `txt_flag` window of
  // the host shows it; nullopt when no such window is open.
  virtual std::optional<std::string> record_text() { return std::nullopt; }
  // Opens the modeless Template dialog over `parent` (it opens the record
  // database); false when it cannot be opened.
  virtual bool dlg_template_Create(ui::winhandle parent) = 0;
  // Opens the modeless Add dialog over `parent`; false when it cannot.
  virtual bool dlg_add_Create(ui::winhandle parent) = 0;
  // Opens the modeless Browse dialog on the current record; false when it
  // cannot.
  virtual bool dlg_browse_Create(ui::winhandle /*parent*/) { return false; }
  // Runs the modal Dictionary picker over `parent` for `curr_field`; true
  // when it closed with OK (the field's value replaced).
  virtual bool dlg_dbmenu_Create(ui::winhandle /*parent*/) { return false; }
};

class RecordWindowHost;  // object_windows.h

// Decoded records of chain "general" (see store.h). `order` holds a prefix
// of the chain in chain order, the whole chain when `complete`, and `index`
// the place of each of its records; a walk keeps its own pointer to it, so a
// new cache never pulls it from under the walk. Within one term epoch the
// chain only grows at its end, so the prefix stays one.
struct CachedRecord {
  Ref ref;
  std::shared_ptr<const dbrecord> rec;
};
struct RecordCache {
  std::uint64_t epoch = 0;
  bool valid = false;
  bool complete = false;
  std::shared_ptr<std::vector<CachedRecord>> order;
  std::unordered_map<std::uint32_t, std::shared_ptr<const dbrecord>> by_ref;
  std::unordered_map<std::uint32_t, std::size_t> index;  // place in `order`
  std::unordered_map<std::uint32_t, std::vector<prnam>> fields;  // "templates" entries
  void clear() {
    fields.clear();
    valid = false;
    complete = false;
    order.reset();
    by_ref.clear();
    index.clear();
  }
};

// The Dictionary picker's own state (picker.h), kept after it closes.
struct PickerState {
  std::int32_t nkeys = 0;
  double scroll_k = 0.0;
  std::int32_t keyn = 0;
  int lastind = 0;
};

// The last dictionary key asked for in a tree (dics.h key_present) and the
// answer, good while the tree's version stays `version`.
struct KeyMemo {
  btree_sel bt = 0;
  std::uint64_t version = 0;
  std::string key;
  bool present = false;
};

// A field dictionary known whole (dics.h): made whole under the folding
// `fold`, its first and last key now `ends` (none while it is empty); its
// mark in "wholedics" at `at` holds `written` (both nullopt until the mark
// is written).
struct WholeDic {
  std::string field;
  std::string fold;
  std::vector<std::string> ends;
  std::optional<Ref> at;
  std::optional<dic_whole> written;
};

struct Records {
  facts::FactTable<oldval> oldvals;
  facts::FactTable<v> holding;
  db_place place = db_place::in_file;
  std::string scratch;
  std::unique_ptr<ui::Ui::Sink> log;  // an fs::TextFile while open
  RecordWindows* windows = nullptr;
  // The shell's maker of the record windows (object_windows.h).
  RecordWindowHost* host = nullptr;
  RecordCache cache;
  // Set while a caller commits in batches of its own (the import): add_rec
  // then leaves the commit to commit_records (store.h).
  bool defer_commit = false;
  // Set while a walk over every record runs (StreamingWalk, store.h).
  bool streaming = false;
  std::vector<KeyMemo> key_memos;  // one per tree asked, emptied at close_db
  // The field dictionaries known whole in this opening (dics.h): read from
  // their marks at the first need, nullopt until then; and the marks found
  // stale, taken out at the next commit.
  std::optional<std::vector<WholeDic>> whole_dics;
  std::vector<Ref> stale_marks;
  // The walks over the records that complete_dic made, counted for tests.
  std::uint64_t dic_walks = 0;
  // The "selection" handle whose keys the engine keeps in memory (marks.h).
  btree_sel marks_in_memory = 0;
  // The export layout of the current record under its reference, installed
  // by the import and reports module; without it the export mode fails.
  std::function<std::string(Context&, Ref)> export_rec;
  // next_facts: the step flags of the template search (search.h).
  bool next_flag = false;
  bool next_obj_flag = false;
  PickerState picker;
};

}  // namespace kq::records
