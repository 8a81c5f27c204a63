#pragma once
// The templates `tml_facts` of the current record database: the entry form
// `r_template` and the search template `template`, in this order. Saved in the
// database's ".tml" file (settings.h). The record database owns their meaning
// and extends this table.

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "state/record_terms.h"

namespace kq::state {

struct r_template {
  tmpl form;
  KQ_TERM(r_template, "r_template", form);
};
// The search template (the fact `template`; the C++ name avoids the keyword).
struct template_ {
  tmpl form;
  KQ_TERM(template_, "template", form);
};

struct tml_facts : kq::facts::FactTable<r_template, template_> {
  KQ_FACT_TABLE_MEMBERS(tml_facts);
};

}  // namespace kq::state

KQ_FACT_TABLE_EXTERN(kq::state::tml_facts)
