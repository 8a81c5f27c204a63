// The parse tree compiled once: special members and equality of llverbps .. adv_m (the phrase types
// are spread over several files to keep each one quick to compile).
#include "syntax/tree.h"

KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, llverbps)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, verbp1)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, dirobj)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, indirobj)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, llprepp)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, prepp1)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, adv_m)
