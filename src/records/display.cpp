// The display of records: browse and show for the built-ins, pictures, the
// graphics text of a record and record links.
#include "records/display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/engine_facts.h"
#include "platform/facts/binary_codec.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "platform/text/format.h"
#include "platform/text/run_error.h"
#include "records/current.h"
#include "records/file.h"
#include "records/object_windows.h"
#include "records/records_state.h"
#include "records/search.h"
#include "state/state.h"
#include "state/registry.h"
#include "state/strings.h"

namespace kq::records {

namespace {

constexpr std::int32_t kWhite = 0x00FFFFFF;

std::optional<ui::winhandle> txt_window(const Context& ctx) {
  auto f = ctx.state.main.first<state::txt_flag>();
  if (!f) return std::nullopt;
  return f->win;
}

std::optional<ui::winhandle> obj_window(const Context& ctx) {
  auto f = ctx.state.main.first<state::obj_flag>();
  if (!f) return std::nullopt;
  return f->win;
}

ui::winhandle parent_of(const Context& ctx, ui::winhandle w) {
  const ui::winhandle p = ctx.ui->parent_of(w);
  // A window without a parent reports id 0; the task window then takes the parent's place.
  return p.id != 0 ? p : ctx.ui->task_window();
}

bool minimised(const Context& ctx, ui::winhandle w) {
  const std::vector<int> s = ctx.ui->window_state(w);
  return std::find(s.begin(), s.end(), ui::kStateMinimised) != s.end();
}

std::vector<state::value> values_of(const Context& ctx) {
  const auto& all = ctx.state.currec.all<state::value>();
  // Returns a copy rather than a view, since callers clear the stored values and put them back
  // from it.
  return {all.begin(), all.end()};
}

void put_values(Context& ctx, const std::vector<state::value>& values) {
  ctx.state.currec.remove_all<state::value>();
  for (const state::value& v : values) ctx.state.currec.add(v);
}

void put_obj(Context& ctx, const std::string& text) {
  // The old text goes first, so that a single obj fact remains.
  ctx.state.currec.remove_all<state::obj>();
  ctx.state.currec.add(state::obj{make_obj(text)});
}

// The object window opened again under the record-text editor's parent,
// unless that parent is minimised.
void replot(Context& ctx, ui::winhandle parent) {
  // The caller has already stored the new text, so it is kept although no window is opened.
  if (minimised(ctx, parent)) return;
  destroy_obj(ctx);
  create_obj(ctx, parent, "graphics");
}

// Cuts toward zero, so 49.5 becomes 49.
std::int32_t trunc_int(double x) { return static_cast<std::int32_t>(std::trunc(x)); }

}  // namespace

// ---- records for the built-in functions -------------------------------------------

bool browse_datum(Context& ctx, const std::string& dir) {
  auto t = ctx.state.tml.first<state::template_>();
  if (!t) return false;
  ctx.state.main.remove_all<state::search_dir>();
  ctx.state.main.add(state::search_dir{dir});
  // A step that must move and comes back to where it stood found nothing
  // further (the Browse dialog's modes return to the last match).
  const auto before = get_current_ref(ctx.state);
  const bool must_move = ctx.records.next_flag && (dir == "up" || dir == "down");
  auto ref = templ_s(ctx, t->form, dir);
  if (!ref || !chk_empty_search(ctx.state)) return false;
  if (must_move && before && *before == *ref) return false;
  // Reached only with an accepted result; the failing exits above do not load another record's
  // values.
  read_value(ctx, *ref);
  return true;
}

bool show_datum(Context& ctx) {
  // The values as they stand: the windows take them out and put back what
  // they show, so they are restored from this copy, repeated fields and
  // order kept.
  const std::vector<state::value> values = values_of(ctx);
  update_oldvals(ctx);
  auto txt = txt_window(ctx);
  if (!txt) return false;
  // The parent is found before the text window is destroyed, as its handle is needed for the
  // question.
  const ui::winhandle parent = parent_of(ctx, *txt);
  destroy_txt(ctx);
  destroy_obj(ctx);
  create_obj(ctx, parent, get_objtype(ctx.state));
  create_txt(ctx, parent);
  put_values(ctx, values);
  return true;
}

std::string file_extension(std::string_view file) {
  // A name that is too long throws instead of giving an empty extension; the message carries its
  // first 40 bytes.
  if (file.size() > kMaxFileName) throw RunError(kErrNameTooLong, std::string(file.substr(0, 40)));
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return {};
  // A slash after the last dot means the dot belongs to a folder: "a.b/c" has no extension.
  if (file.find('/', dot) != std::string_view::npos) return {};
  // Two dots in a row count as no extension, so "x..bmp" gives an empty string while "x.bmp" gives
  // ".bmp" with its dot.
  if (dot > 0 && file[dot - 1] == '.') return {};
  return std::string(file.substr(dot));
}

std::optional<ui::Picture> load_pic(Context& ctx, const std::string& file) {
  const std::string here = fs::current_folder();
  auto& e = ctx.dialogue.facts;
  e.remove_all<dialogue::cur_dir>();
  // The folder is recorded even when no work_dir is set and the load ends on the next check.
  e.add(dialogue::cur_dir{here});
  auto work = ctx.state.main.first<state::work_dir>();
  if (!work) return std::nullopt;
  fs::set_current_folder(work->value);  // a refusal leaves the folder as it was
  ui::Picture pic;
  try {
    pic = ctx.ui->load_picture(file);
  } catch (...) {
    // The folder is put back on the failing path too, before the error goes on to the caller.
    fs::set_current_folder(here);
    throw;
  }
  fs::set_current_folder(here);
  return pic;
}

PictRects adj_rect_pict(int mode, const ui::rct& c, std::int32_t width, std::int32_t height) {
  // Rectangles include their right and bottom edges, hence the -1 here and the +1 below. Width and
  // height must not be zero, as both are divisors.
  const ui::rct pict{0, 0, width - 1, height - 1};
  const double kx = (c.right + 1) * 1.0 / width;
  const double ky = (c.bottom + 1) * 1.0 / height;
  PictRects r{pict, c};
  // Mode 1 covers the whole client area and lets the picture run over. A 100x100 picture in a
  // 200x100 client has kx 2 and ky 1, so h2 is 198, d is 49 and dst becomes {0, -49, 199, 148}.
  if (mode == 1 && kx > ky) {  // the height overflows
    const std::int32_t h2 = trunc_int(pict.bottom * kx);
    const std::int32_t d = trunc_int(std::abs(h2 - c.bottom) * 0.5);
    r.dst = ui::rct{c.left, c.top - d, c.right, c.bottom + d};
  } else if (mode == 1) {  // the width overflows
    const std::int32_t w2 = trunc_int(pict.right * ky);
    const std::int32_t d = trunc_int(std::abs(w2 - c.right) * 0.5);
    r.dst = ui::rct{c.left - d, c.top, c.right + d, c.bottom};
  } else if (kx > ky) {  // fills the height, centred across
    const std::int32_t w2 = trunc_int(pict.right * ky);
    const std::int32_t d = trunc_int(std::abs(c.right - w2) * 0.5);
    r.dst = ui::rct{c.left + d, c.top, c.right - d, c.bottom};
  } else {  // fills the width, centred in the height
    const std::int32_t h2 = trunc_int(pict.bottom * kx);
    const std::int32_t d = trunc_int(std::abs(c.bottom - h2) * 0.5);
    r.dst = ui::rct{c.left, c.top + d, c.right, c.bottom - d};
  }
  return r;
}

bool show_picture(Context& ctx, const std::string& file, int mode) {
  auto w = obj_window(ctx);
  // An empty name blanks the window and counts as success; its title stays as it was.
  if (file.empty() && w) {
    if (ui::Canvas* cv = ctx.ui->canvas(*w)) cv->clear(kWhite);
    return true;
  }
  if (!w) return false;
  auto pic = load_pic(ctx, file);
  if (!pic) return false;
  ui::Canvas* cv = ctx.ui->canvas(*w);
  const ui::rct client = ctx.ui->client_rect(*w).value_or(ui::rct{});
  // A picture without extent is not drawn, which also keeps adj_rect_pict from dividing by zero.
  // The title is still set and the result is true.
  if (cv && pic->width > 0 && pic->height > 0) {
    const PictRects r = adj_rect_pict(mode, client, pic->width, pic->height);
    cv->clear(kWhite);
    cv->stretch_picture(*pic, r.src, r.dst);
  }
  ctx.ui->set_title(*w, "Picture");
  return true;
}

void play_multimedia(Context& ctx, const std::string& file) {
  // The comparison is exact, and any other extension does nothing. A name that is too long throws
  // from file_extension.
  if (file_extension(file) != ".bmp") return;
  show_picture(ctx, file, 0);
}

// ---- graphics text of a record ---------------------------------------------------

std::string trunc_obj(Context& ctx, std::int32_t limit, const std::string& text) {
  // A limit of 0 means no limit, and the counter is not touched.
  if (limit == 0) return text;
  auto& m = ctx.state.main;
  auto n = m.first<state::obj_n>();
  const std::int32_t count = n ? n->value : 0;
  // The first `limit` calls only count; after that each call drops the oldest line. With limit 3,
  // the fourth call turns "1\n2\n3\n" into "2\n3\n" and the counter stays at 3.
  if (count < limit) {
    m.remove_all<state::obj_n>();
    m.add(state::obj_n{count + 1});
    return text;
  }
  const std::size_t lf = text.find('\n');
  // Text without a line feed is a single line and is dropped whole.
  return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

void draw_obj(Context& ctx, const std::string& name, double value, std::int32_t limit) {
  (void)name;
  auto txt = txt_window(ctx);
  if (!txt) return;
  const ui::winhandle parent = parent_of(ctx, *txt);
  const std::string text = obj_text(get_obj(ctx.state));
  // The old text is shortened before the new line is added, so text built up by these calls does
  // not grow past the limit.
  put_obj(ctx, trunc_obj(ctx, limit, text) + text::format("%g", value) + "\n");
  replot(ctx, parent);
}

void draw_obj_clear(Context& ctx) {
  auto txt = txt_window(ctx);
  if (!txt) return;
  const ui::winhandle parent = parent_of(ctx, *txt);
  // The counter goes with the text; if it stayed, the next draw_obj would drop lines before the
  // limit was reached again.
  ctx.state.main.remove_all<state::obj_n>();
  put_obj(ctx, "");
  replot(ctx, parent);
}

// ---- record links -----------------------------------------------------------------

bool show_link1(Context& ctx, std::string_view tree, const std::string& key) {
  termdb::Engine& db = *ctx.db;
  auto bt = state::get_bt_sel(ctx.state.main, db_selector::bib1, tree);
  if (!bt) return false;
  auto data = db.key_search(*bt, key);
  if (!data) return false;
  // Only a list head of "refnums" leads to a record.
  if (db.ref_chain(db_selector::bib1, *data) != kRefnums) return false;
  const auto head = facts::from_binary<refnum>(db.ref_term(db_selector::bib1, *data));
  const auto* rf2 = std::get_if<refnum_rf2>(&head);
  // The run's first record must still stand in "general"; a reference to anything else is not
  // decoded as a record.
  if (!rf2 || db.ref_chain(db_selector::bib1, rf2->first) != kGeneral) return false;
  const dbrecord rec = decode_record(db.ref_term(db_selector::bib1, rf2->first));
  // The current values are replaced by those of the linked record. show_link puts the right ones
  // back afterwards.
  ctx.state.currec.remove_all<state::value>();
  if (!read_value1(ctx, rec)) return false;
  ctx.ui->note(get_descr(ctx), "Note");
  return true;
}

bool show_link(Context& ctx, const std::string& field) {
  auto rule = ctx.state.dbcfg.first<state::link>([&](const state::link& l) { return l.a1 == field; });
  if (!rule) return false;
  // Copied before anything is cleared, for the case that no editor can supply the values again.
  const std::vector<state::value> kept = values_of(ctx);
  bool read = false;  // the values were taken from the editor
  bool shown = false;
  try {
    if (open_db1(ctx, rule->a2, rule->a3) &&
        state::get_bt_sel(ctx.state.main, db_selector::bib1, rule->a3)) {
      ctx.state.currec.remove_all<state::value>();
      // Set before read_descr, so the values are also restored when reading the editor or
      // following the link throws.
      read = true;
      read_descr(ctx);
      if (auto value = get_value1(ctx.state, field))
        shown = show_link1(ctx, rule->a3, state::conv_str_case(rule->a4, *value));
    }
  } catch (const RunError&) {
    // A file that is not a record database, a damaged or stale entry: the
    // link shows nothing.
    shown = false;
  }
  try {
    // Runs whether or not the opening or the look-up succeeded. An error here is swallowed so that
    // the values are still restored and the result stands.
    close_db1(ctx);
  } catch (const RunError&) {
  }
  if (read) {
    // The values of the record on screen, for whatever reads them next.
    ctx.state.currec.remove_all<state::value>();
    // With a text window whose text can be had, the values are read from it again; otherwise the
    // copy made at the start is put back.
    const bool editor = txt_window(ctx) && (txt_window_text(ctx) || (ctx.records.windows &&
                                                                     ctx.records.windows->record_text()));
    if (editor) read_descr(ctx);
    else
      put_values(ctx, kept);
  }
  return shown;
}

}  // namespace kq::records
