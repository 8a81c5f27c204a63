/*
 * Converts texts to and from zero-ended object blocks and references to and from hexadecimal text,
 * decodes stored records, and answers two settings look-ups that fall back to defaults.
 */
#include "records/record_terms.h"

#include <cstdio>

#include "platform/facts/binary_codec.h"
#include "state/state.h"

namespace kq::records {

Binary make_obj(std::string_view text) {
  Binary b;
  b.bytes.reserve(text.size() + 1);
  b.bytes.append(text);
  b.bytes.push_back('\0');
  return b;
}

std::string obj_text(const Binary& object) {
  auto nul = object.bytes.find('\0');
  return object.bytes.substr(0, nul);
}

std::string ref_text(Ref ref) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "~%X", static_cast<unsigned>(ref.id));
  return buf;
}

std::optional<Ref> ref_from_text(std::string_view text) {
  // The longest form is the tilde and eight digits, so the value fits 32 bits; a lone tilde fails.
  if (text.size() < 2 || text.size() > 9 || text[0] != '~') return std::nullopt;
  std::uint32_t id = 0;
  for (char c : text.substr(1)) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return std::nullopt;
    // Each digit moves the earlier ones up by four bits: "~1A2B" runs through 1, 26, 418 and 6699.
    id = id * 16 + static_cast<std::uint32_t>(d);
  }
  return Ref{id};
}

bool get_db_format(const state::State& s, std::int32_t n) {
  if (s.dbcfg.first<state::db_format>([&](const state::db_format& f) { return f.value == n; }))
    return true;
  // Once some db_format setting exists, 1 has to be listed like other numbers.
  return n == 1 && !s.dbcfg.has<state::db_format>();
}

std::string get_prop_type(const state::State& s, std::string_view field) {
  for (const state::prop_type& p : s.dbcfg.all<state::prop_type>())
    if (p.field == field) return p.kind;
  return "string";
}

dbrecord decode_record(std::string_view term) { return facts::from_binary<dbrecord>(term); }

}  // namespace kq::records
