#pragma once
// Knowledge-base entry `kbentry`, the element of every chain that holds
// knowledge: c(Head, Body) a clause (Head the stored sentence, Body the stored
// conditions, a("true") for a fact) | s(Sentence) a sentence kept in parsed
// form, run in chain order.

#include "syntax/tree.h"
#include "platform/facts/describe.h"
#include "syntax/sterm.h"

namespace kq::terms {

struct kbentry_c {
  sterm head;
  sterm body;
  KQ_TERM(kbentry_c, "c", head, body);
};
struct kbentry_s {
  parser::sent sentence;
  KQ_TERM(kbentry_s, "s", sentence);
};
struct kbentry : facts::Variant<kbentry_c, kbentry_s> {
  KQ_DOMAIN(kbentry);
};

}  // namespace kq::terms

KQ_DOMAIN_EXTERN(kq::terms, kbentry)
