#pragma once
// The record-database terms that the settings files and the string utilities
// need: field values `propval`, properties `prop`, objects `objl` and the
// template `tmpl`. Declared here in the least form these need; the record
// database owns them and extends them.

#include <string>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/ref.h"

namespace kq::state {

// s(Text) | sl(Texts) | rf(Reference). An sl list holds its members last first.
struct propval_s {
  std::string text;
  KQ_TERM(propval_s, "s", text);
};
struct propval_sl {
  std::vector<std::string> texts;
  KQ_TERM(propval_sl, "sl", texts);
};
struct propval_rf {
  kq::Ref ref;
  KQ_TERM(propval_rf, "rf", ref);
};
struct propval : kq::facts::Variant<propval_s, propval_sl, propval_rf> {
  using Variant::Variant;
};

// pr(Name, Value, Kind) | prr(NameRef, Value).
struct prop_pr {
  std::string name;
  propval value;
  std::string kind;
  KQ_TERM(prop_pr, "pr", name, value, kind);
};
struct prop_prr {
  kq::Ref name;
  propval value;
  KQ_TERM(prop_prr, "prr", name, value);
};
struct prop : kq::facts::Variant<prop_pr, prop_prr> {
  using Variant::Variant;
};

// A list of objects, each a list of properties.
using objl = std::vector<std::vector<prop>>;

// tmpl(RecordType, Objects).
struct tmpl {
  std::string type;
  objl objects;
  KQ_TERM(tmpl, "tmpl", type, objects);
};

}  // namespace kq::state
