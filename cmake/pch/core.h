// Precompiled for the libraries from syntax up, kqtool and the benchmarks:
// the headers of the lowest layers (up to syntax) that nearly every one of
// their files parses.
#include "std.h"

#include "context/context.h"
#include "platform/facts/binary_codec.h"
#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "state/state.h"
#include "syntax/sterm.h"
#include "syntax/store.h"
#include "syntax/token.h"
#include "syntax/tree.h"
