// The parse tree compiled once: binary form of llverbps .. cla (the phrase types
// are spread over several files to keep each one quick to compile).
#include "platform/facts/binary_codec.h"
#include "syntax/tree.h"

KQ_DOMAIN_DEFINE_BINARY(kq::parser, llverbps)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, verbp1)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, dirobj)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, indirobj)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, llprepp)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, prepp1)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, adv_m)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, lladv_ms)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, adv_m1)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, a_m)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, llsubclas)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, subcla1)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, sent)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, cla)
