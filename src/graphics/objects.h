#pragma once
// The stored form of drawing objects: one fact a point in the knowledge-base
// chain "draw_objects",
//   c(c("pred", [pred("object", [s(Type), i(Num), Fields...])]), a("true")),
// with the fields of each type in one table of kinds (r real, col colour,
// i integer, s text). Counters object_num(Type, N) and polyline names
// polyline(Name, Num) are facts of "general" in the same wrapping.
//
//   type          fields
//   dot           Radius r, Color col, X0 r, Y0 r
//   line          Radius r, Color col, X0 r, Y0 r, X1 r, Y1 r
//   polyline      Radius r, Color col, X r, Y r            (one per point)
//   end_polyline  -
//   rectangle     Radius r, Color col, FColor col, X0 r, Y0 r, X1 r, Y1 r
//   ellipse       Radius r, Color col, FColor col, RX r, RY r, X0 r, Y0 r
//   polygon       Radius r, Color col, FillColor col, X r, Y r  (per corner)
//   string        Str s, FColor col, BColor col, X0 r, Y0 r
//   text          Str s, AlignFlag i, FColor col, BColor col, X0 r, Y0 r,
//                 X1 r, Y1 r

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "syntax/sterm.h"

namespace kq::graphics {

using terms::sterm;
using terms::sterml;

inline constexpr std::string_view kObjects = "draw_objects";
inline constexpr std::string_view kGeneral = "general";
inline constexpr std::string_view kVars = "draw_vars";

enum class FieldKind : char { r, col, i, s };
struct FieldDef {
  std::string_view name;  // the goal variable is "@" name "#"
  FieldKind kind;
};
struct ObjectType {
  std::string_view name;
  std::span<const FieldDef> fields;
};
// The nine types in the table's order; nullptr for another name.
std::span<const ObjectType> object_types();
const ObjectType* object_type(std::string_view name);

// A stored object read back: its type, number and fields (kinds checked).
struct Object {
  std::string type;
  std::int32_t num = 0;
  sterml fields;
};

// c("pred", [pred(Name, Args)]).
sterm pred_head(std::string name, sterml args);
// The object head; REQUIRES: the fields fit the type's kinds.
sterm object_head(std::string_view type, std::int32_t num, sterml fields);
// True when the fields have the number and kinds of the type's table.
bool fits_fields(const ObjectType& type, const sterml& fields);
// The head's object when it has the form of its type; nullopt otherwise.
std::optional<Object> match_object(const sterm& head);
// The goal of an object: Type given, Num given or v("@Num#"), every field
// a variable v("@Name#").
sterm object_query(std::string_view type, std::optional<std::int32_t> num);
// pred(Name, Args) of c("pred", [pred(Name, Args)]); nullptr otherwise.
const terms::sterm_pred* pred_of(const sterm& head);

// Term text with reals in the shortest form that reads back exactly
// (r(0.30000000000000004), r(10)).
std::string term_text(const sterm& t);

}  // namespace kq::graphics
