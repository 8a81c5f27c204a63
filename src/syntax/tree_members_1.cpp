// The parse tree compiled once: special members and equality of senttype .. nounp (the phrase types
// are spread over several files to keep each one quick to compile).
#include "syntax/tree.h"

KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, senttype)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, words1)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, llwords)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, subjp)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, predp)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, logexp)
KQ_DOMAIN_DEFINE_MEMBERS(kq::parser, nounp)
