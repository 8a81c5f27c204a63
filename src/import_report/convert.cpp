// Value conversions, the thesaurus, the entity table and the byte decoding.
#include <array>
#include <cctype>
#include <cstdint>

#include "import_report/import.h"
#include "platform/facts/fact_table.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "state/record_services.h"
#include "state/state.h"

namespace kq::import_report {

namespace {

constexpr int kErrRange = 1010;   // a piece outside the text
constexpr int kErrFormat = 1011;  // a format that is not three text fields

// Unicode of the bytes 0x80..0xBF of Windows-1251 (0 where none).
constexpr std::array<std::uint16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Basic letters are mapped by offset, U+0410 to 0xC0 and U+044F to 0xFF; the rest by position in
// kHigh, as U+0401 at index 40 gives 0xA8. -1 means the code page has no such character. The empty
// slot cannot match code 0, which the first test already took.
int to_cp1251(std::uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

}  // namespace

std::string utf8_to_cp1251(std::string_view in, int& replaced, std::vector<LostChar>* lost) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    std::uint32_t cp = c;
    std::size_t n = 1;
    // The lead byte gives the length and its payload bits, and each following byte adds six more:
    // E2 82 AC becomes 0x20AC, which is stored as 0x88.
    if (c >= 0xF0) n = 4, cp = c & 0x07;
    else if (c >= 0xE0) n = 3, cp = c & 0x0F;
    else if (c >= 0xC0) n = 2, cp = c & 0x1F;
    // A sequence cut off by the end of the text is shortened to the bytes that are left, so
    // nothing is read past it.
    if (i + n > in.size()) n = in.size() - i;
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    const std::size_t from = i;
    i += n;
    const int b = to_cp1251(cp);
    if (b < 0) {
      // The position is taken before the '?' is added, so it is the offset of that '?' in the
      // output. The original bytes are kept with it; a null lost means that only the count is
      // wanted.
      if (lost) lost->push_back({out.size(), std::string(in.substr(from, n))});
      out += '?';
      ++replaced;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string cp1251_to_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char ch : in) {
    const auto c = static_cast<unsigned char>(ch);
    // The reverse mapping: 0xC0 and up by offset, the middle range through kHigh.
    std::uint32_t cp = c < 0x80 ? c : c >= 0xC0 ? 0x0410 + (c - 0xC0) : kHigh[c - 0x80];
    // 0x98 has no character and becomes U+FFFD, the replacement character.
    if (cp == 0) cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // Byte 0xC0 is U+0410 and comes out as D0 90. Three bytes are the longest case, since the
      // table holds 16-bit values.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// A small printf for exactly three texts: width, '-' for left alignment and a precision that cuts.
// "%3s-%.2s/%s" with "7", "2024" and "x" gives "  7-20/x".
std::string format3(std::string_view format, const std::string (&args)[3]) {
  std::string out;
  int used = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool left = false;
    if (j < format.size() && format[j] == '-') left = true, ++j;
    auto number = [&](std::size_t& k) {
      std::size_t v = 0;
      // The bound on v stops the number at six digits, so it cannot overflow.
      while (k < format.size() && format[k] >= '0' && format[k] <= '9' && v < 100000)
        v = v * 10 + static_cast<std::size_t>(format[k++] - '0');
      return v;
    };
    const std::size_t width = number(j);
    std::size_t prec = std::string::npos;
    // A dot is a precision only when a digit follows; otherwise it stays as plain text after the
    // field.
    if (j + 1 < format.size() && format[j] == '.' && format[j + 1] >= '0' && format[j + 1] <= '9') {
      ++j;
      prec = number(j);
    }
    // The 's' may be left out before a character that is not a letter, while any other letter is
    // refused.
    if (j < format.size() && format[j] == 's') ++j;
    else if (j < format.size() && std::isalpha(static_cast<unsigned char>(format[j])))
      throw RunError(kErrFormat, "conversion %" + std::string(1, format[j]) + " in a date format");
    if (used == 3) throw RunError(kErrFormat, "more than three fields in a date format");
    // Without a precision, prec is npos and the whole text is taken.
    std::string piece = args[used++].substr(0, prec);
    if (piece.size() < width) {
      const std::string pad(width - piece.size(), ' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
    // The loop adds one, so reading goes on at j, just after the field.
    i = j - 1;
  }
  if (used != 3) throw RunError(kErrFormat, "fewer than three fields in a date format");
  return out;
}

std::string conv_date(const state::dbcfg_facts& cfg, std::string text) {
  const auto p = cfg.first<state::conv_date_par>();
  if (!p) return text;
  const std::size_t length = p->a1;
  // A short date is filled up with blanks, so pieces near its end can still be cut; a longer one
  // keeps its length.
  if (text.size() < length) text.append(length - text.size(), ' ');
  const std::size_t pos[3] = {p->a2, p->a4, p->a6}, len[3] = {p->a3, p->a5, p->a7};
  std::string pieces[3];
  for (int k = 0; k < 3; ++k) {
    // Positions count from 1, so 0 is refused, and a piece must end within the text. For
    // "20240315", position 5 with length 2 takes "03".
    if (pos[k] < 1 || pos[k] + len[k] - 1 > text.size())
      throw RunError(kErrRange, "date piece " + std::to_string(k + 1) + " out of range");
    pieces[k] = text.substr(pos[k] - 1, len[k]);
  }
  return format3(p->a8, pieces);
}

// The value passes through unchanged unless the configuration marks this field for the "date"
// conversion.
std::string conv_value(const state::dbcfg_facts& cfg, std::string_view field, std::string value) {
  const bool date = cfg.first<state::conversion>([&](const state::conversion& c) {
    return c.a1 == field && c.a2 == "date";
  }).has_value();
  return date ? conv_date(cfg, std::move(value)) : value;
}

// The first matching entry wins, and a name without one stands for itself, so a missing thesaurus
// still works.
std::string get_field_syn(const state::fieldsyn_facts& t, std::string_view name) {
  for (const auto& f : t.all<state::field_syn>())
    if (f.name_in_file == name) return f.field_name;
  return std::string(name);
}

// The reverse direction; if several file names share a field, the first in the table is given.
std::string get_field_name(const state::fieldsyn_facts& t, std::string_view field) {
  for (const auto& f : t.all<state::field_syn>())
    if (f.field_name == field) return f.name_in_file;
  return std::string(field);
}

void read_field_syn(state::State& s) {
  auto chosen = s.main.first<state::pnthr_name>();
  const std::string file = chosen ? chosen->value : state::add_exe_path(s, "f_syn.thr");
  // A missing file is no error: the table stays as it was and names are used unchanged.
  if (fs::file_exists(file)) facts::consult_fact_file(s.fieldsyn, file);
}

void read_imp_cfg(importcfg_facts& t, const std::string& path) {
  if (fs::file_exists(path)) facts::consult_fact_file(t, path);
}

// Any format other than "html", or none at all, gives the text mask.
std::string make_imp_mask(const state::dbcfg_facts& cfg) {
  auto f = cfg.first<state::inp_format>();
  return f && f->value == "html" ? "*.htm" : "*.txt";
}

}  // namespace kq::import_report
