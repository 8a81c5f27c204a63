#pragma once
// The character conversion of exported values `convdic_facts`: `wd`(From, To)
// pairs consulted from "conv.dic". The import owns the loading and extends
// this table; conv_str (strings.h) reads it.

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"

namespace kq::state {

struct wd {
  char from{}, to{};
  KQ_TERM(wd, "wd", from, to);
};

struct convdic_facts : kq::facts::FactTable<wd> {
  KQ_FACT_TABLE_MEMBERS(convdic_facts);
};

}  // namespace kq::state

KQ_FACT_TABLE_EXTERN(kq::state::convdic_facts)
