// The parse tree compiled once: binary form of senttype .. verbp (the phrase types
// are spread over several files to keep each one quick to compile).
#include "platform/facts/binary_codec.h"
#include "syntax/tree.h"

KQ_DOMAIN_DEFINE_BINARY(kq::parser, senttype)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, words1)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, llwords)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, subjp)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, predp)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, logexp)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, nounp)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, llnounps)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, nounp1)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, determ)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, lldeterms)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, determ1)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, relcl)
KQ_DOMAIN_DEFINE_BINARY(kq::parser, verbp)
