#pragma once
// The dictionary pair on disk ("fdic.prt" and "fdic.dic", or a pair of
// other names) saved so that a kill at any moment leaves the old pair or
// the new pair whole:
//   1. the two memory databases are copied to PARTS.kqnew and FORMS.kqnew,
//      each synced to the disk (a kill here leaves the old pair; the next
//      settle_pair removes what was written);
//   2. FORMS.kqpair, an empty file, is made and synced: from now on the
//      new pair is whole on the disk;
//   3. PARTS is kept as PARTS.kqold (a second name of the file), then
//      PARTS.kqnew is renamed over PARTS, then FORMS.kqnew over FORMS (a
//      kill in between leaves a mixed pair, which settle_pair finishes
//      from the ".kqnew" still there);
//   4. PARTS.kqold and FORMS.kqpair are removed.
// settle_pair runs before every opening and saving of a pair. It finishes
// step 3 only when the new files open as a pair of the dictionary's two
// kinds (each a sound term database of its kind, whose terms and trees
// read back); else the new ones are set aside as NAME.kqnew.bad (an older
// one replaced), the parts file too when it was renamed already, the old
// parts file is put back from PARTS.kqold, and the mark goes: the two
// files are always both old or both new. Where the old parts file is gone
// (no PARTS.kqold), no pair is left and the line says so.
//
// Errors: save_pair raises the term database engine's kq::RunError or
// fs's (what was written of the new pair is removed then; the old pair
// stays). settle_pair raises nothing: what it cannot rename or remove is
// left for the next time.

#include <functional>
#include <string>

#include "context/context.h"

namespace kq::lexicon {

// Finishes a save of the pair that was cut short after the new pair was
// whole; else removes the leftovers of a save cut short before. Gives the
// line to show when new files were set aside, else "": it ends "The
// dictionary is kept as it was." when the old pair stands, else it says
// that no whole pair is left.
std::string settle_pair(const std::string& parts_file, const std::string& forms_file);

// Writes the open dictionary (cdba, tdba) over the files `parts_file` and
// `forms_file` as above. `between`, when set, runs between the renames of
// step 3 (a test's hook). A pair open in the files themselves is committed.
void save_pair(Context& ctx, const std::string& parts_file, const std::string& forms_file,
               const std::function<void()>& between = {});

}  // namespace kq::lexicon
