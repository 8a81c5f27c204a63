// The fact-file functions of the shared state's smaller tables, compiled
// once (the two large ones have a file each).
#include "platform/facts/fact_table.h"
#include "state/state.h"

KQ_FACT_TABLE_DEFINE(kq::state::tml_facts)
KQ_FACT_TABLE_DEFINE(kq::state::currec_facts)
KQ_FACT_TABLE_DEFINE(kq::state::screencfg_facts)
KQ_FACT_TABLE_DEFINE(kq::state::convdic_facts)
KQ_FACT_TABLE_DEFINE(kq::state::fieldsyn_facts)
