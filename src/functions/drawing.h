#pragma once
// Drawing: what the built-in function table asks of the drawing (src/graphics
// implements it and installs it at start-up, so this library never links the
// graphics). The base class serves contexts built without start-up (tests
// of the lower layers): every call fails.
//
// Arguments are engine terms of the running proof (ctx.inference). A value
// still unbound where one is needed raises kq::RunError{1040}; a device
// value beyond 32 bits raises 1031. A call that fails may have bound
// argument cells: the table undoes them as it leaves the entry.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "syntax/store.h"

namespace kq {
struct Context;
}

namespace kq::functions {

class Drawing {
 public:
  virtual ~Drawing() = default;

  // Entry 83, #str_color(Name, Colour) after the form matched: the text cell
  // and the colour cell, either unbound; 1 or 0, nullopt to fail.
  virtual std::optional<std::int32_t> str_color1(Context& ctx, inference::cell name,
                                                 inference::cell colour) {
    (void)ctx, (void)name, (void)colour;
    return std::nullopt;
  }

  // The services of the settings forms of #draw.
  virtual bool dr_clear_obj(Context& ctx) {
    (void)ctx;
    return false;
  }
  virtual bool dr_set_scale(Context& ctx, std::int32_t mode, double x0, double y0, double x1,
                            double y1) {
    (void)ctx, (void)mode, (void)x0, (void)y0, (void)x1, (void)y1;
    return false;
  }
  virtual bool dr_set_dot(Context& ctx, double size, std::string_view colour) {
    (void)ctx, (void)size, (void)colour;
    return false;
  }
  virtual bool dr_set_string(Context& ctx, std::string_view back, std::string_view fore) {
    (void)ctx, (void)back, (void)fore;
    return false;
  }
  virtual bool dr_set_text(Context& ctx, std::string_view align) {
    (void)ctx, (void)align;
    return false;
  }
  // Styles: the style numbers of `to_fontstyle`.
  virtual bool dr_set_font(Context& ctx, std::int32_t size, const std::vector<int>& styles) {
    (void)ctx, (void)size, (void)styles;
    return false;
  }
  // `to_fontstyle` of one engine term: 1, 2 or 4; nullopt for another word.
  virtual std::optional<int> to_fontstyle(Context& ctx, inference::term t) {
    (void)ctx, (void)t;
    return std::nullopt;
  }

  // The draw clauses that stand after "set_font" in the table, tried in
  // their order with the whole argument list: true when one took the call
  // (the function's value is then s("")).
  virtual bool draw_objects(Context& ctx, inference::terml args) {
    (void)ctx, (void)args;
    return false;
  }
};

}  // namespace kq::functions
