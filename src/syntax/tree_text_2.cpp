// The parse tree compiled once: term text of llverbps .. cla (the phrase types
// are spread over several files to keep each one quick to compile).
#include "platform/facts/text_codec.h"
#include "syntax/tree.h"

KQ_DOMAIN_DEFINE_TEXT(kq::parser, llverbps)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, verbp1)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, dirobj)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, indirobj)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, llprepp)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, prepp1)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, adv_m)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, lladv_ms)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, adv_m1)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, a_m)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, llsubclas)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, subcla1)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, sent)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, cla)
