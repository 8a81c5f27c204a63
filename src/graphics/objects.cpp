/*
 * Describes how drawing objects are laid out as knowledge-base facts, and builds, checks and
 * prints such terms. One table per object type gives the order and kind of the fields after type
 * and number; queries, head matching and field checks all read these tables, so a changed row
 * changes them together. Heads are wrapped by pred_head and unwrapped by pred_of, which must agree
 * on the shape. The tables are constant, and the functions keep no state between calls.
 */
#include "graphics/objects.h"

#include <array>
#include <charconv>

#include "platform/facts/text_codec.h"

namespace kq::graphics {

namespace {

using K = FieldKind;
// The order is the stored layout, and motion.cpp reaches coordinates by position (X0 at 2 here),
// so moving a field means changing those indexes too.
constexpr FieldDef kDot[] = {{"Radius", K::r}, {"Color", K::col}, {"X0", K::r}, {"Y0", K::r}};
constexpr FieldDef kLine[] = {{"Radius", K::r}, {"Color", K::col}, {"X0", K::r},
                              {"Y0", K::r},     {"X1", K::r},      {"Y1", K::r}};
// One fact holds one point; facts with the same number make up the polyline.
constexpr FieldDef kPolyline[] = {{"Radius", K::r}, {"Color", K::col}, {"X", K::r}, {"Y", K::r}};
constexpr FieldDef kRectangle[] = {{"Radius", K::r}, {"Color", K::col}, {"FColor", K::col},
                                   {"X0", K::r},     {"Y0", K::r},      {"X1", K::r},
                                   {"Y1", K::r}};
constexpr FieldDef kEllipse[] = {{"Radius", K::r}, {"Color", K::col}, {"FColor", K::col},
                                 {"RX", K::r},     {"RY", K::r},      {"X0", K::r},
                                 {"Y0", K::r}};
constexpr FieldDef kPolygon[] = {{"Radius", K::r}, {"Color", K::col}, {"FillColor", K::col},
                                 {"X", K::r},      {"Y", K::r}};
constexpr FieldDef kString[] = {{"Str", K::s}, {"FColor", K::col}, {"BColor", K::col},
                                {"X0", K::r},  {"Y0", K::r}};
constexpr FieldDef kText[] = {{"Str", K::s},       {"AlignFlag", K::i}, {"FColor", K::col},
                              {"BColor", K::col},  {"X0", K::r},        {"Y0", K::r},
                              {"X1", K::r},        {"Y1", K::r}};

// end_polyline has no fields, so its fact is just type and number.
constexpr std::array<ObjectType, 9> kTypes = {{
    {"dot", kDot},
    {"line", kLine},
    {"polyline", kPolyline},
    {"end_polyline", {}},
    {"rectangle", kRectangle},
    {"ellipse", kEllipse},
    {"polygon", kPolygon},
    {"string", kString},
    {"text", kText},
}};

bool fits(const sterm& t, FieldKind k) {
  switch (k) {
    case K::r: return t.is<terms::sterm_r>();
    case K::col: return t.is<terms::sterm_col>();
    case K::i: return t.is<terms::sterm_i>();
    case K::s: return t.is<terms::sterm_s>();
  }
  return false;
}

// Calls term_text for the elements, which calls back here for nested terms; an empty list gives
// [].
void write_list(std::string& out, const sterml& l) {
  out += '[';
  for (std::size_t k = 0; k < l.size(); ++k) {
    if (k) out += ',';
    out += term_text(l[k]);
  }
  out += ']';
}

}  // namespace

std::span<const ObjectType> object_types() { return kTypes; }

// The sizes are compared first, so the loop cannot index past the table. Success is what lets
// callers use as<> on the fields.
bool fits_fields(const ObjectType& type, const sterml& fields) {
  if (fields.size() != type.fields.size()) return false;
  for (std::size_t k = 0; k < fields.size(); ++k)
    if (!fits(fields[k], type.fields[k].kind)) return false;
  return true;
}

// Gives nullptr for an unknown name. The result points into the constant table and is not to be
// freed.
const ObjectType* object_type(std::string_view name) {
  for (const ObjectType& t : kTypes)
    if (t.name == name) return &t;
  return nullptr;
}

sterm pred_head(std::string name, sterml args) {
  return terms::st::c("pred", {terms::sterm_pred{std::move(name), std::move(args)}});
}

// The fields are not checked here, so the caller must pass them in table order. A dot has 4 fields
// and gives 6 arguments.
sterm object_head(std::string_view type, std::int32_t num, sterml fields) {
  sterml args;
  args.reserve(fields.size() + 2);
  args.push_back(terms::st::s(std::string(type)));
  args.push_back(terms::st::i(num));
  for (sterm& f : fields) args.push_back(std::move(f));
  return pred_head("object", std::move(args));
}

// The pointer leads into `head` and is valid only while that term lives unchanged.
const terms::sterm_pred* pred_of(const sterm& head) {
  const auto* c = head.get_if<terms::sterm_c>();
  if (!c || c->tag != "pred" || c->elems.size() != 1) return nullptr;
  return c->elems[0].get_if<terms::sterm_pred>();
}

std::optional<Object> match_object(const sterm& head) {
  const terms::sterm_pred* p = pred_of(head);
  if (!p || p->name != "object" || p->args.size() < 2) return std::nullopt;
  const auto* type = p->args[0].get_if<terms::sterm_s>();
  const auto* num = p->args[1].get_if<terms::sterm_i>();
  if (!type || !num) return std::nullopt;
  const ObjectType* t = object_type(type->text);
  // The exact count is needed before the fields are read at k + 2, which skips type and number.
  if (!t || p->args.size() != t->fields.size() + 2) return std::nullopt;
  for (std::size_t k = 0; k < t->fields.size(); ++k)
    if (!fits(p->args[k + 2], t->fields[k].kind)) return std::nullopt;
  return Object{type->text, num->value, sterml(p->args.begin() + 2, p->args.end())};
}

// For dot 5 the arguments are "dot", 5, @Radius#, @Color#, @X0#, @Y0#. Names within one table
// differ, so no two fields are forced to be equal. An unknown type gives a query of type and
// number alone.
sterm object_query(std::string_view type, std::optional<std::int32_t> num) {
  sterml fields;
  if (const ObjectType* t = object_type(type))
    for (const FieldDef& f : t->fields) fields.push_back(terms::st::v("@" + std::string(f.name) + "#"));
  sterml args;
  args.push_back(terms::st::s(std::string(type)));
  args.push_back(num ? terms::st::i(*num) : terms::st::v("@Num#"));
  for (sterm& f : fields) args.push_back(std::move(f));
  return pred_head("object", std::move(args));
}

std::string term_text(const sterm& t) {
  std::string out;
  if (const auto* r = t.get_if<terms::sterm_r>()) {
    char buf[32];
    // Writes the shortest digits that read back as the same double, whatever the locale: 0.5 gives
    // r(0.5). That takes at most 24 characters, so the buffer cannot run out.
    auto res = std::to_chars(buf, buf + sizeof buf, r->value);
    return "r(" + std::string(buf, res.ptr) + ")";
  }
  // Compound terms are written here rather than by write_term, so that reals nested inside them
  // get the same form.
  if (const auto* c = t.get_if<terms::sterm_c>()) {
    out = "c(";
    facts::write_string(out, c->tag);
    out += ',';
    write_list(out, c->elems);
    return out + ')';
  }
  if (const auto* p = t.get_if<terms::sterm_pred>()) {
    out = "pred(";
    facts::write_string(out, p->name);
    out += ',';
    write_list(out, p->args);
    return out + ')';
  }
  if (const auto* f = t.get_if<terms::sterm_fun>()) {
    out = "fun(";
    facts::write_string(out, f->name);
    out += ',';
    write_list(out, f->args);
    return out + ')';
  }
  facts::write_term(out, t);
  return out;
}

}  // namespace kq::graphics
