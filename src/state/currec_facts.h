#pragma once
// The current record `currec_facts`: the record being shown, edited, entered,
// searched for or imported. Declared here with the kinds the settings and the
// record-type memory use; the record database owns it and extends it.

#include <string>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"

namespace kq::state {

struct type {
  std::string inftype;
  KQ_TERM(type, "type", inftype);
};
struct prevtype {
  std::string inftype;
  KQ_TERM(prevtype, "prevtype", inftype);
};
struct mark {
  std::string value;
  KQ_TERM(mark, "mark", value);
};
// One field value of the record, in field order.
struct value {
  std::string field, text;
  KQ_TERM(value, "value", field, text);
};
struct tmptxt {
  std::string text;
  KQ_TERM(tmptxt, "tmptxt", text);
};
struct obj {
  kq::facts::Binary object;
  KQ_TERM(obj, "obj", object);
};

struct currec_facts : kq::facts::FactTable<type, prevtype, mark, value, tmptxt, obj> {
  KQ_FACT_TABLE_MEMBERS(currec_facts);
};

}  // namespace kq::state

KQ_FACT_TABLE_EXTERN(kq::state::currec_facts)
