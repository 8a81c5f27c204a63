// The parse tree compiled once: term text of senttype .. verbp (the phrase types
// are spread over several files to keep each one quick to compile).
#include "platform/facts/text_codec.h"
#include "syntax/tree.h"

KQ_DOMAIN_DEFINE_TEXT(kq::parser, senttype)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, words1)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, llwords)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, subjp)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, predp)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, logexp)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, nounp)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, llnounps)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, nounp1)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, determ)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, lldeterms)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, determ1)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, relcl)
KQ_DOMAIN_DEFINE_TEXT(kq::parser, verbp)
