#pragma once
// Word class `part` and irregular form `anom`, as the dictionary stores them.
//
// `part` has ten alternatives in this order: v, n, adj, art, pro, adv, pre, c,
// pt, unknown. The verb, noun, adjective and adverb carry an `intlist` of
// anomaly codes, each Kind * 256 + FormNo (kind 0: the form does not exist;
// kind 1: the form is irregular and kept as an `anom` record; code 512: the
// final consonant doubles before "ed", "ing", "er", "est"). The article and
// the pronoun carry a text (for a pronoun: its group, e.g. "rel", "int").
// `unknown` is what the look-up gives for a word it cannot analyse.
//
// Two `part` values are equal when they have the same alternative and equal
// arguments, code lists compared element by element in order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/facts/describe.h"

namespace kq::lexicon {

using intlist = std::vector<std::int32_t>;

struct part_v {
  intlist codes;
  KQ_TERM(part_v, "v", codes);
};
struct part_n {
  intlist codes;
  KQ_TERM(part_n, "n", codes);
};
struct part_adj {
  intlist codes;
  KQ_TERM(part_adj, "adj", codes);
};
struct part_art {
  std::string text;
  KQ_TERM(part_art, "art", text);
};
struct part_pro {
  std::string group;
  KQ_TERM(part_pro, "pro", group);
};
struct part_adv {
  intlist codes;
  KQ_TERM(part_adv, "adv", codes);
};
struct part_pre {
  KQ_TERM(part_pre, "pre");
};
struct part_c {
  KQ_TERM(part_c, "c");
};
struct part_pt {
  KQ_TERM(part_pt, "pt");
};
struct part_unknown {
  KQ_TERM(part_unknown, "unknown");
};

struct part : facts::Variant<part_v, part_n, part_adj, part_art, part_pro, part_adv, part_pre,
                             part_c, part_pt, part_unknown> {
  KQ_DOMAIN(part);
};

// a(Base, Part, FormNo, Form): form number FormNo of the base word Base with
// the word class Part (the base's whole `part`, codes included) is Form.
struct anom {
  std::string base;
  part cls;
  std::int32_t form_no = 0;
  std::string form;
  KQ_TERM(anom, "a", base, cls, form_no, form);
};

}  // namespace kq::lexicon

KQ_DOMAIN_EXTERN(kq::lexicon, part)
