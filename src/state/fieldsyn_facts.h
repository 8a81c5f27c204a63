#pragma once
// The thesaurus of field names of the import `fieldsyn_facts`:
// `field_syn`(NameInFile, FieldName), loaded while an import runs. The
// import owns the loading and extends this table.

#include <string>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"

namespace kq::state {

struct field_syn {
  std::string name_in_file;
  std::string field_name;
  KQ_TERM(field_syn, "field_syn", name_in_file, field_name);
};

struct fieldsyn_facts : kq::facts::FactTable<field_syn> {
  KQ_FACT_TABLE_MEMBERS(fieldsyn_facts);
};

}  // namespace kq::state

KQ_FACT_TABLE_EXTERN(kq::state::fieldsyn_facts)
