// The parse tree compiled once: special members and equality of llnounps .. verbp (the phrase types
// are spread over several files to keep each one quick to compile).
#include "syntax/tree.h"

KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, llnounps)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, nounp1)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, determ)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, lldeterms)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, determ1)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, relcl)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, verbp)
