#pragma once
// The record term `dbrecord` and its parts, as stored in the chain "general"
// of a record database, with the look-ups of the settings that every part of
// the record database uses.
//
// Stored form (binary_codec.h derives it from these declarations; the order
// of the alternatives is part of it):
//   dbrecord = r(Type, objl, Object) | r2(Type, recbody, Object)
//   recbody  = ob(props) | obrf(TemplateRef, values)
//   prnam    = prn(Name, Kind)          a "templates" entry is a list of these
//   refnum   = rf1(Record) | rf2(FirstRecord, LastEntry)   chain "refnums"
//   whole    = whole(Field, Fold, LastRecord, Ends)       chain "wholedics"
// `propval`, `prop`, `objl` and `tmpl` are declared in state/record_terms.h.
//
// Object: a block holding one text, its bytes followed by one zero byte; the
// empty object is the one zero byte. make_obj / obj_text convert; obj_text
// of a block without a zero byte gives the whole block.
//
// Example (checked by a test): r("book",[[pr("title",s("C# primer"),"string")]],$[61,00])
// is the record of type book with one field and the object text "a".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/ref.h"
#include "state/record_terms.h"

namespace kq::state {
struct State;
}

namespace kq::records {

using facts::Binary;
using state::objl;
using state::prop;
using state::prop_pr;
using state::prop_prr;
using state::propval;
using state::propval_rf;
using state::propval_s;
using state::propval_sl;
using state::tmpl;

struct prnam {
  std::string name;
  std::string kind;
  KQ_TERM(prnam, "prn", name, kind);
};

struct recbody_ob {
  std::vector<prop> props;
  KQ_TERM(recbody_ob, "ob", props);
};
struct recbody_obrf {
  Ref tml;
  std::vector<propval> values;
  KQ_TERM(recbody_obrf, "obrf", tml, values);
};
struct recbody : facts::Variant<recbody_ob, recbody_obrf> {
  using Variant::Variant;
};

// The full form r(InfType, Objects, Object).
struct rec_r {
  std::string type;
  objl objects;
  Binary object;
  KQ_TERM(rec_r, "r", type, objects, object);
};
// The compact form r2(InfType, Body, Object).
struct rec_r2 {
  std::string type;
  recbody body;
  Binary object;
  KQ_TERM(rec_r2, "r2", type, body, object);
};
struct dbrecord : facts::Variant<rec_r, rec_r2> {
  using Variant::Variant;
};

struct refnum_rf1 {
  Ref rec;
  KQ_TERM(refnum_rf1, "rf1", rec);
};
struct refnum_rf2 {
  Ref first;
  Ref last;
  KQ_TERM(refnum_rf2, "rf2", first, last);
};
struct refnum : facts::Variant<refnum_rf1, refnum_rf2> {
  using Variant::Variant;
};

// The mark of a field dictionary recorded whole (dics.h): the dictionary
// tree `field` held the values of every record of "general" while the
// database stood as the other arguments say: the tree's dic_case folding
// ("lower", "upper", or "" for none), the last record of "general" (~0 for
// none) and the tree's first and last key (none for an empty or missing
// tree).
struct dic_whole {
  std::string field;
  std::string fold;
  Ref last;
  std::vector<std::string> ends;
  KQ_TERM(dic_whole, "whole", field, fold, last, ends);
};

// The object block of a text, and the text of an object block.
Binary make_obj(std::string_view text);
std::string obj_text(const Binary& object);

// The reference text form: "~" and the upper-case hexadecimal digits without
// leading zeros ("~1A2B" for 6699). ref_from_text fails on any other form.
std::string ref_text(Ref ref);
std::optional<Ref> ref_from_text(std::string_view text);

// True when a setting db_format(n) exists, and for n = 1 also when there is
// no db_format setting at all.
bool get_db_format(const state::State& s, std::int32_t n);
// The kind of the first setting prop_type(field, Kind), else "string"; the
// name is compared byte for byte (callers pass it lower-cased).
std::string get_prop_type(const state::State& s, std::string_view field);

// The record decoded from a stored term; raises kq::RunError (the binary
// codec's) for a block that is not a record.
dbrecord decode_record(std::string_view term);

}  // namespace kq::records
