// The fact-file functions of dbcfg_facts, compiled once.
#include "platform/facts/fact_table.h"
#include "state/dbcfg_facts.h"

KQ_FACT_TABLE_DEFINE(kq::state::dbcfg_facts)
