// The construction and destruction of the shared state's tables, compiled
// once (their fact-file functions are in fact_files*.cpp).
#include "platform/facts/fact_table.h"
#include "state/draw_facts.h"
#include "state/state.h"

KQ_FACT_TABLE_DEFINE_MEMBERS(kq::state, main_facts)
KQ_FACT_TABLE_DEFINE_MEMBERS(kq::state, dbcfg_facts)
KQ_FACT_TABLE_DEFINE_MEMBERS(kq::state, tml_facts)
KQ_FACT_TABLE_DEFINE_MEMBERS(kq::state, currec_facts)
KQ_FACT_TABLE_DEFINE_MEMBERS(kq::state, screencfg_facts)
KQ_FACT_TABLE_DEFINE_MEMBERS(kq::state, convdic_facts)
KQ_FACT_TABLE_DEFINE_MEMBERS(kq::state, fieldsyn_facts)
KQ_FACT_TABLE_DEFINE_MEMBERS(kq::graphics, draw_facts)
