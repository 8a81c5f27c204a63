// The special members of kb_facts, compiled once.
#include "kb/kb_facts.h"

KQ_FACT_TABLE_DEFINE_MEMBERS(kq::kb, kb_facts)
