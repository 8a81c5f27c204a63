// The word class compiled once: special members, equality, codecs.
#include "syntax/part.h"

#include "platform/facts/binary_codec.h"
#include "platform/facts/text_codec.h"

KQ_DOMAIN_DEFINE(kq::lexicon, part)
