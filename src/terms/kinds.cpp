// The kind of a stored term and the knowledge-base entry compiled once.
#include "platform/facts/binary_codec.h"
#include "platform/facts/text_codec.h"
#include "terms/convert.h"
#include "terms/kbentry.h"

KQ_DOMAIN_DEFINE(kq::terms, stkind)
KQ_DOMAIN_DEFINE(kq::terms, kbentry)
