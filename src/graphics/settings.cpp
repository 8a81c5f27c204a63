// The pen, the text alignment, the object window's text colours and font,
// the colour names and the font-style words.
#include <array>

#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/engine_facts.h"
#include "graphics/graphics.h"

namespace kq::graphics {

namespace {

// The low byte is red and the third byte blue, so 0x000000FF is red and 0x00FF0000 is blue. Names
// and values are all distinct, which makes the lookup unambiguous in both directions.
constexpr std::array<ColourName, 11> kColours = {{
    {"red", 0x000000FF},
    {"green", 0x0000FF00},
    {"blue", 0x00FF0000},
    {"cyan", 0x00FFFF00},
    {"magenta", 0x00FF00FF},
    {"yellow", 0x0000FFFF},
    {"black", 0x00000000},
    {"dark_grey", 0x00404040},
    {"grey", 0x00808080},
    {"light_grey", 0x00C0C0C0},
    {"white", 0x00FFFFFF},
}};

struct Word {
  std::string_view word;
  std::int32_t value;
};
// The 5 of "left" is also the value get_dr_txt_p() falls back to.
constexpr Word kAlign[] = {{"center", 2}, {"left", 5}, {"right", 8}};
// Each style is a bit of its own, so dr_set_font() can join them with OR: bold and underline give
// 5.
constexpr Word kStyles[] = {{"bold", 1}, {"italic", 2}, {"underline", 4}};

}  // namespace

// The span points at a constant with static lifetime, so callers may keep it.
std::span<const ColourName> colour_table() { return kColours; }

// The match is exact and case-sensitive; an empty or unknown name gives no value.
std::optional<std::int32_t> str_color(std::string_view name) {
  for (const ColourName& c : kColours)
    if (c.name == name) return c.value;
  return std::nullopt;
}

// Only the exact table values have a name; a colour one step off, such as 0x000000FE, has none.
std::optional<std::string_view> str_color(std::int32_t value) {
  for (const ColourName& c : kColours)
    if (c.value == value) return c.name;
  return std::nullopt;
}

bool str_color(std::string_view name, std::int32_t value) {
  auto v = str_color(name);
  return v && *v == value;
}

// The result tells how the pair matched: 1 for the name's own colour, 0 for colour 0 otherwise.
// "black" with 0 gives 1, because the first test comes first; "red" with 0 gives 0.
std::optional<std::int32_t> str_color2(Context& ctx, inference::cell name, inference::cell colour) {
  inference::Store& s = ctx.inference.store();
  const std::string text = s.refstr_str(name);
  if (auto v = str_color(text); v && s.equal_int(colour, *v)) return 1;
  if (s.equal_int(colour, 0)) return 0;
  return std::nullopt;
}

// At least one side must be bound. The name is tried first; if that gives nothing, a bound colour
// is looked up in the table and compared with the name.
std::optional<std::int32_t> str_color1(Context& ctx, inference::cell name, inference::cell colour) {
  inference::Store& s = ctx.inference.store();
  const bool name_free = s.is_free(name), colour_free = s.is_free(colour);
  if (name_free && colour_free) return std::nullopt;
  if (!name_free)
    if (auto r = str_color2(ctx, name, colour)) return r;
  // The integer is read only from a bound cell.
  if (!colour_free) {
    auto found = str_color(s.int_value(colour));
    if (found && s.equal_text(name, *found)) return 1;
  }
  return std::nullopt;
}

std::optional<std::int32_t> str_dtxtflag(std::string_view word) {
  for (const Word& w : kAlign)
    if (w.word == word) return w.value;
  return std::nullopt;
}

std::optional<int> to_fontstyle(Context& ctx, inference::term t) {
  inference::Store& s = ctx.inference.store();
  for (const Word& w : kStyles) {
    // Each word is tried from the same starting state: a failed try is undone, so its bindings
    // cannot spoil the next one, while a match keeps its bindings.
    auto m = s.mark();
    if (s.becomes(t, inference::talt::s) && s.equal_text(s.arg(t, 0), w.word)) return w.value;
    s.undo(m);
  }
  return std::nullopt;
}

// Reading can also write: with no pen set, size 0 and black are stored, so later readers find a
// fact.
Pen get_dr_dot_p(Context& ctx) {
  if (auto p = ctx.draw.first<dr_dot_p>()) return {p->size, p->colour};
  ctx.draw.add(dr_dot_p{0.0, 0});
  return {};
}

std::int32_t get_dr_txt_p(Context& ctx) {
  if (auto p = ctx.draw.first<dr_txt_p>()) return p->flag;
  ctx.draw.add(dr_txt_p{5});
  return 5;
}

bool get_redraw_flag(const Context& ctx) {
  return ctx.dialogue.facts.has<dialogue::redraw_flag>();
}

std::optional<winhandle> object_window(const Context& ctx) {
  if (auto f = ctx.state.main.first<state::obj_flag>()) return f->win;
  return std::nullopt;
}

// The name is looked up before the old pen is removed, so an unknown colour leaves the pen as it
// was.
bool dr_set_dot(Context& ctx, double size, std::string_view colour) {
  auto c = str_color(colour);
  if (!c) return false;
  ctx.draw.remove_all<dr_dot_p>();
  ctx.draw.add(dr_dot_p{size, *c});
  return true;
}

bool dr_set_bcolor(Context& ctx, winhandle w, std::string_view name) {
  // An empty name means "leave the background alone" and succeeds, whereas dr_set_fcolor() fails
  // on one.
  if (name.empty()) return true;
  auto c = str_color(name);
  if (!c) return false;
  if (ui::Canvas* cv = ctx.ui->canvas(w)) cv->set_back_colour(*c);
  return true;
}

bool dr_set_fcolor(Context& ctx, winhandle w, std::string_view name) {
  auto c = str_color(name);
  if (!c) return false;
  if (ui::Canvas* cv = ctx.ui->canvas(w)) cv->set_text_colour(*c);
  return true;
}

// The background is set first, and an unknown background name stops the text colour from being
// set.
bool dr_set_string(Context& ctx, std::string_view back, std::string_view fore) {
  auto w = object_window(ctx);
  if (!w) return false;
  return dr_set_bcolor(ctx, *w, back) && dr_set_fcolor(ctx, *w, fore);
}

bool dr_set_text(Context& ctx, std::string_view align) {
  auto f = str_dtxtflag(align);
  if (!f) return false;
  ctx.draw.remove_all<dr_txt_p>();
  ctx.draw.add(dr_txt_p{*f});
  return true;
}

bool dr_set_font(Context& ctx, std::int32_t size, const std::vector<int>& styles) {
  auto w = object_window(ctx);
  if (!w) return false;
  ui::Canvas* cv = ctx.ui->canvas(*w);
  // A window without a canvas is no failure: there is just no font to change.
  if (!cv) return true;
  int all = 0;
  // OR makes repeated styles harmless, and an empty list passes 0, no style bits.
  for (int s : styles) all |= s;
  cv->set_font(ui::make_font(cv->font(), size, all));
  return true;
}

}  // namespace kq::graphics
