// The parse tree compiled once: special members and equality of lladv_ms .. cla (the phrase types
// are spread over several files to keep each one quick to compile).
#include "syntax/tree.h"

KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, lladv_ms)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, adv_m1)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, a_m)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, llsubclas)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, subcla1)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, sent)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, cla)
