// Key fields of the knowledge-base trees. One function builds each key, for
// writing and for searching alike.
//
// Worked example (checked by a test): the first entry whose predicate word
// is "like", stored as reference ~2A, writes into preds the 25-byte key
//   "           like         1"   (11 blanks, "like", 9 blanks, "1")
// and into refs the key
//   "           like       ~2A"   (the word field, then "~2A" in 10)
// whose reference is that of the term dn(1) in chain "duplicate_numbers".
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "kb/internal.h"

namespace kq::kb {

namespace {
// "~" and the id in upper-case hex digits without leading zeros, written
// backwards from `end`; gives the first byte.
char* put_ref_text(char* end, std::uint32_t id) {
  char* p = end;
  do {
    *--p = "0123456789ABCDEF"[id & 0xF];
    id >>= 4;
  } while (id != 0);
  *--p = '~';
  return p;
}
}  // namespace

std::string ref_text(Ref r) {
  char buf[16];
  char* end = buf + sizeof buf;
  char* p = put_ref_text(end, r.id);
  return std::string(p, static_cast<std::size_t>(end - p));
}

std::optional<Ref> text_ref(std::string_view text) {
  if (text.size() < 2 || text.size() > 9 || text[0] != '~') return std::nullopt;
  std::uint32_t v = 0;
  for (char c : text.substr(1)) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return Ref{v};
}

namespace {
// Right-aligns `s` in `width` bytes with blanks, cut to `width`.
std::string right(std::string_view s, std::size_t width) {
  s = s.substr(0, width);
  std::string out(width - s.size(), ' ');
  out += s;
  return out;
}
}  // namespace

std::string word_field(std::string_view word) { return right(word, 15); }

std::string word_key(std::string_view field, std::int32_t n) {
  // "%10.10d": the formatter pads with blanks and cuts no number.
  char num[16];
  const std::size_t len = static_cast<std::size_t>(std::to_chars(num, num + sizeof num, n).ptr - num);
  std::string out;
  out.reserve(field.size() + std::max<std::size_t>(len, 10));
  out.append(field);
  if (len < 10) out.append(10 - len, ' ');
  out.append(num, len);
  return out;
}

std::string ref_key(std::string_view field, Ref r) {
  // The reference text right-aligned in 10 bytes (it takes at most 9).
  char buf[10];
  std::memset(buf, ' ', sizeof buf);
  put_ref_text(buf + sizeof buf, r.id);
  std::string out;
  out.reserve(field.size() + sizeof buf);
  out.append(field);
  out.append(buf, sizeof buf);
  return out;
}

std::string chain_key(std::string_view chain, std::uint32_t probe) {
  if (probe == 0 && chain.size() <= 30) return std::string(chain);
  // A long name (or a name whose key another name took): 21 bytes of it,
  // "#" and a hash of the whole name, moved on by the probe.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : chain) h = (h ^ c) * 16777619u;
  h += probe;
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(h));
  std::string out(chain.substr(0, 21));
  out += buf;
  return out;
}

}  // namespace kq::kb
