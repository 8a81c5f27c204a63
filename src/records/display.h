#pragma once
// The display of records for the built-in functions and the editor: moving
// to the next match of the search template, showing the current record
// again, a bitmap picture in the object window, the graphics text of a
// record (one number a line, plotted by the graphics window) and the record
// a field links to in a second record database.
//
// Windows: the record-text editor is the window of the first `txt_flag`,
// the object window that of the first `obj_flag` (main_facts). They are
// opened and closed as object_windows.h does (through Records::host;
// without one nothing is opened). A window's parent is Ui::parent_of, the
// task window when the Ui knows none.
//
// Pictures (show_picture, play_multimedia):
// - Mode 1 fills the window: the picture is scaled by the larger of KX and
//   KY in both directions, centred, and what overflows the client area is
//   cut off (the destination rectangle reaches past the client area by d
//   on both sides). Any other mode fits the whole picture, centred.
// - adj_rect_pict, for the client (CL, CT, CR, CB) and the picture
//   rectangle (0, 0, PW - 1, PH - 1) = (PL, PT, PR, PB), with
//   KX = (CR + 1) / PW, KY = (CB + 1) / PH and trunc towards zero:
//     fit,  KX >  KY: K = KY, W2 = trunc(PR K), d = trunc(|CR - W2| / 2),
//                     dst (CL + d, CT, CR - d, CB)
//     fit,  KX <= KY: K = KX, H2 = trunc(PB K), d = trunc(|CB - H2| / 2),
//                     dst (CL, CT + d, CR, CB - d)
//     fill, KX >  KY: K = KX, H2 = trunc(PB K), d = trunc(|H2 - CB| / 2),
//                     dst (CL, CT - d, CR, CB + d)
//     fill, KX <= KY: K = KY, W2 = trunc(PR K), d = trunc(|W2 - CR| / 2),
//                     dst (CL - d, CT, CR + d, CB)
//   the source always the whole picture rectangle. Example: client
//   (0, 0, 400, 300), picture 200 x 100: fit gives dst (0, 51, 400, 249),
//   fill gives dst (-99, 0, 499, 300).
// - A picture name is loaded with the work folder (`work_dir`) as the
//   current folder; the folder before the call, kept in `cur_dir` of
//   engine_facts, is current again afterwards, also after an error.
//
// Links: the rule is the first `link`(Field, DbFile, Tree, Case) setting
// whose Field equals the name given, byte for byte; the editor passes the
// field name lower-cased, so rules name their field in lower case. Only
// that first rule is tried. The key is the first value whose field name,
// lower-cased, equals the name, through conv_str_case(Case), cut to the
// tree's key length by the engine's search. A key leads to a record only
// when its data is a list head rf2(First, _) of chain "refnums" and First a
// record of chain "general"; otherwise nothing is shown.
//
// Errors: the picture loader's RunError (a missing file: 7000 + errno, a
// file that is no bitmap: Ui::kErrBadPicture) and a file name longer than
// kMaxFileName (RunError 7036) pass to the caller, the folder restored and
// nothing drawn. Every failure of a link is silent, engine errors included,
// and leaves `bib1` closed. The record database's own errors of browse
// pass to the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/canvas.h"
#include "platform/ui/ui.h"

namespace kq {
struct Context;
}

namespace kq::records {

inline constexpr std::size_t kMaxFileName = 256;
inline constexpr int kErrNameTooLong = 7036;

// ---- records for the built-in functions -----------------------------------------
// browse("datum", Dir): the next record matching the search template in
// `dir` ("up", "down", "home", "end") as the current record (search_dir
// replaced); false without a template or when no further record matches.
// Nothing is redrawn.
bool browse_datum(Context& ctx, const std::string& dir);
// show("datum"): the current record shown again in its two windows; false
// (nothing changed) when no record-text editor is open. The value facts
// are afterwards exactly those before the call, in their order.
bool show_datum(Context& ctx);
// show("picture", File, Mode): File drawn into the object window, or the
// window filled white for an empty File. False when no object window is
// open, or (for a File) when no work folder is set.
bool show_picture(Context& ctx, const std::string& file, int mode);
// The file shown, fitted, when its extension is exactly ".bmp"; every
// other name, and a failing show_picture, do nothing.
void play_multimedia(Context& ctx, const std::string& file);
// The extension: from the last "." to the end when no "/" follows it and
// it does not follow another "."; else "". A name longer than
// kMaxFileName raises RunError{kErrNameTooLong}.
std::string file_extension(std::string_view file);
// The picture loaded in the work folder; nullopt (the folder unchanged)
// without a work folder.
std::optional<ui::Picture> load_pic(Context& ctx, const std::string& file);

struct PictRects {
  ui::rct src, dst;
  friend bool operator==(const PictRects&, const PictRects&) = default;
};
// The rectangles above for the client (0, 0, right, bottom) and a picture
// of width x height (both above 0).
PictRects adj_rect_pict(int mode, const ui::rct& client, std::int32_t width, std::int32_t height);

// ---- graphics text of a record ---------------------------------------------------
// draw_obj(Name, Value, Limit): Value ("%g" and a line feed) appended to
// the object text of the current record, at most Limit lines kept (0: no
// limit, see trunc_obj); the graphics window opened again unless the task
// window is minimised. Nothing without a record-text editor.
void draw_obj(Context& ctx, const std::string& name, double value, std::int32_t limit);
// draw_obj("clear"): the object text emptied and `obj_n` removed, the
// window opened again as above.
void draw_obj_clear(Context& ctx);
// The rolling limit: `text` unchanged for limit 0, and while obj_n is
// below the limit (obj_n raised by one); otherwise without its first line.
std::string trunc_obj(Context& ctx, std::int32_t limit, const std::string& text);

// ---- record links -----------------------------------------------------------------
// The record linked from the current value of `field`, shown as its
// description in the box "Note"; false, showing nothing, for every failure.
// The current record's values are afterwards read again from the
// record-text editor (kept as they were when none is open).
bool show_link(Context& ctx, const std::string& field);
// The first record of `key` in the tree `tree` of `bib1`, shown; false when
// there is none.
bool show_link1(Context& ctx, std::string_view tree, const std::string& key);

}  // namespace kq::records
