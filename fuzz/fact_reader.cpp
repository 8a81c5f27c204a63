// Any bytes through the fact-file reader of a table with every value type.
// A load either succeeds or stops with a reader error code; whatever loaded
// is written again and must read back to the same text. The same bytes go
// through the binary term reader too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/facts/binary_codec.h"
#include "platform/facts/fact_table.h"

namespace fuzz_fact_reader {

using kq::Ref;
using kq::facts::Binary;
using kq::facts::Box;
using kq::facts::Variant;

enum class Mode { on, off };
KQ_ENUM_NAMES(Mode, "on", "off")

struct Term;
struct Int {
  std::int32_t v = 0;
  KQ_TERM(Int, "i", v);
};
struct Str {
  std::string v;
  KQ_TERM(Str, "s", v);
};
struct Comp {
  std::string tag;
  std::vector<Term> args;
  KQ_TERM(Comp, "c", tag, args);
};
struct Pair {
  Box<Term> left;
  Box<Term> right;
  KQ_TERM(Pair, "l", left, right);
};
struct None {
  KQ_TERM(None, "n");
};
struct Term : Variant<Int, Str, Comp, Pair, None> {
  using Variant::Variant;
};

struct text_fact {
  std::string s;
  char c = 0;
  KQ_TERM(text_fact, "text", s, c);
};
struct ints_fact {
  std::int8_t a = 0;
  std::uint8_t b = 0;
  std::int16_t c = 0;
  std::uint16_t d = 0;
  std::int32_t e = 0;
  std::uint32_t f = 0;
  KQ_TERM(ints_fact, "ints", a, b, c, d, e, f);
};
struct data_fact {
  double r = 0;
  Binary bin;
  Ref ref;
  Mode mode = Mode::on;
  KQ_TERM(data_fact, "data", r, bin, ref, mode);
};
struct list_fact {
  std::vector<std::vector<std::int32_t>> lists;
  std::vector<std::string> texts;
  KQ_TERM(list_fact, "lists", lists, texts);
};
struct term_fact {
  Term t;
  std::vector<Term> more;
  KQ_TERM(term_fact, "term", t, more);
};
struct switch_flag {
  KQ_TERM(switch_flag, "switch_flag");
};

using Table = kq::facts::FactTable<text_fact, ints_fact, data_fact, list_fact, term_fact, switch_flag>;

bool is_reader_code(int code) {
  return (code >= 1401 && code <= 1411) || code == 1030 || code == 1031;
}

}  // namespace fuzz_fact_reader

using namespace fuzz_fact_reader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  Table table;
  try {
    kq::facts::consult_fact_text(table, bytes, "fuzz");
  } catch (const kq::RunError& e) {
    if (!is_reader_code(e.code())) std::abort();
  }
  // What was read is written, and the written text reads back the same.
  const std::string text = kq::facts::fact_text(table);
  Table again;
  kq::facts::consult_fact_text(again, text, "again");  // must not raise
  if (kq::facts::fact_text(again) != text) std::abort();
  if (again.size() != table.size()) std::abort();

  // The binary form of every fact read round-trips too.
  table.for_each([](const auto& fact) {
    using K = std::remove_cvref_t<decltype(fact)>;
    const std::string block = kq::facts::to_binary(fact);
    if (kq::facts::to_binary(kq::facts::from_binary<K>(block)) != block) std::abort();
  });

  // The raw bytes as a binary term block: read or refused, never a crash.
  try {
    (void)kq::facts::from_binary<term_fact>(bytes);
  } catch (const kq::RunError& e) {
    if (e.code() != kq::facts::kBinaryTermError) std::abort();
  }
  return 0;
}
