// The fact-file functions of main_facts, compiled once.
#include "platform/facts/fact_table.h"
#include "state/main_facts.h"

KQ_FACT_TABLE_DEFINE(kq::state::main_facts)
