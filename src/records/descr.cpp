#include "records/descr.h"

#include <string>

#include "state/state.h"

namespace kq::records {

namespace {

bool white(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool blank(char c) { return c == ' ' || c == '\t'; }

bool letter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0xC0;
}

bool line_start(std::string_view text, std::size_t q) { return q == 0 || text[q - 1] == '\n'; }

std::size_t hash_run(std::string_view text, std::size_t q) {
  std::size_t e = q;
  while (e < text.size() && text[e] == '#') ++e;
  return e - q;
}

// The ":" on the line from `i`, npos when the line ends first.
std::size_t colon_on_line(std::string_view text, std::size_t i) {
  for (; i < text.size(); ++i) {
    if (text[i] == ':') return i;
    if (text[i] == '\n') break;
  }
  return std::string_view::npos;
}

// Within a line: whether the "#" at q (0-based) starts an entry, a name
// beginning with a letter, holding no line feed and no "#", then ":".
bool starts_entry_within(std::string_view text, std::size_t q) {
  std::size_t i = q + 1;
  if (i >= text.size() || !letter(text[i])) return false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') return true;
    if (c == '\n' || c == '#') return false;
  }
  return false;
}

// At a line's start: whether the run of "#" at q is followed by a blank or
// a tab, which makes the line the value's as typed ("# Chapter 2: intro").
bool blank_after_run(std::string_view text, std::size_t q) {
  const std::size_t e = q + hash_run(text, q);
  return e < text.size() && blank(text[e]);
}

// At a line's start: whether the run of "#" at q, with a ":" after it on
// the line and no blank right after it, goes in pairs (each pair one "#"
// of the text).
bool pairs_at_line(std::string_view text, std::size_t q) {
  return !blank_after_run(text, q) &&
         colon_on_line(text, q + hash_run(text, q)) != std::string_view::npos;
}

// At a line's start: whether the run of "#" at q starts an entry (an odd
// run in pairs: the first "#" and pairs).
bool starts_entry_at_line(std::string_view text, std::size_t q) {
  return hash_run(text, q) % 2 == 1 && pairs_at_line(text, q);
}

bool starts_entry(std::string_view text, std::size_t q) {
  return line_start(text, q) ? starts_entry_at_line(text, q) : starts_entry_within(text, q);
}

// The next "#" from `from` that starts an entry, npos when none. A run of
// "#" at a line's start that starts none is passed over whole; a "#"
// doubled before an entry within a line is a "#" of the value.
std::size_t next_entry(std::string_view text, std::size_t from) {
  std::size_t q = text.find('#', from);
  while (q != std::string_view::npos) {
    if (starts_entry(text, q)) return q;
    if (line_start(text, q)) q += hash_run(text, q);
    else if (q + 1 < text.size() && text[q + 1] == '#' && starts_entry_within(text, q + 1)) q += 2;
    else ++q;
    q = text.find('#', q);
  }
  return q;
}

// The value text from `b` to `e` with the doubled "#" written single again.
std::string unescape(std::string_view text, std::size_t b, std::size_t e) {
  std::string out;
  for (std::size_t i = b; i < e; ++i) {
    if (text[i] == '#' && line_start(text, i)) {
      const std::size_t k = hash_run(text, i);
      out.append(pairs_at_line(text, i) ? k / 2 : k, '#');
      i += k - 1;
      continue;
    }
    if (text[i] == '#' && i + 1 < e && text[i + 1] == '#' && starts_entry_within(text, i + 1)) ++i;
    out += text[i];
  }
  return out;
}

std::string trim(std::string_view v) {
  std::size_t b = 0, e = v.size();
  while (b < e && white(v[b])) ++b;
  while (e > b && white(v[e - 1])) --e;
  return std::string(v.substr(b, e - b));
}

bool quoted(std::string_view v) { return v.size() >= 2 && v.front() == '"' && v.back() == '"'; }

// Whether a name, after its leading "#", is written in quotes: a blank or a
// tab at its start (such a line would be a value's), also inside quotes
// that it begins and ends with.
bool name_needs_quotes(std::string_view v) {
  for (;;) {
    if (v.empty()) return false;
    if (blank(v.front())) return true;
    if (!quoted(v)) return false;
    v = v.substr(1, v.size() - 2);
  }
}

// Whether `v` is written in quotes: white space at an end, also inside
// quotes that it begins and ends with.
bool needs_quotes(std::string_view v) {
  for (;;) {
    if (v.empty()) return false;
    if (white(v.front()) || white(v.back())) return true;
    if (!quoted(v)) return false;
    v = v.substr(1, v.size() - 2);
  }
}

}  // namespace

std::string escape_name(std::string_view name) {
  const std::size_t m = hash_run(name, 0);
  std::string out(1 + 2 * m, '#');
  const std::string_view rest = name.substr(m);
  if (!name_needs_quotes(rest)) return out += rest;
  out += '"';
  out += rest;
  out += '"';
  return out;
}

std::string escape_value(std::string_view value) {
  const bool q = needs_quotes(value);
  std::string out = q ? "\"" : "";
  for (std::size_t i = 0; i < value.size(); ++i) {
    // The value's first character follows "#name: " within the line.
    if (value[i] == '#' && i > 0 && value[i - 1] == '\n') {
      const std::size_t k = hash_run(value, i);
      out.append(pairs_at_line(value, i) ? 2 * k : k, '#');
      i += k - 1;
      continue;
    }
    if (value[i] == '#' && starts_entry_within(value, i)) out += '#';
    out += value[i];
  }
  if (q) out += '"';
  return out;
}

std::optional<int> parse_prop(state::State& s, std::string_view text, int pos) {
  if (pos < 1) pos = 1;
  const std::size_t from = static_cast<std::size_t>(pos - 1);
  if (from >= text.size()) return std::nullopt;
  const std::size_t h = text.find('#', from);
  if (h == std::string_view::npos) return std::nullopt;
  std::string name;
  std::size_t c;
  if (line_start(text, h) && starts_entry_at_line(text, h)) {
    const std::size_t k = hash_run(text, h);
    c = colon_on_line(text, h + k);
    name.assign((k - 1) / 2, '#');
    std::string_view rest = text.substr(h + k, c - h - k);
    if (quoted(rest) && name_needs_quotes(rest.substr(1, rest.size() - 2)))
      rest = rest.substr(1, rest.size() - 2);
    name += rest;
  } else {
    c = text.find(':', h);
    if (c == std::string_view::npos) return std::nullopt;
    name = std::string(text.substr(h + 1, c - h - 1));
  }

  const std::size_t q = next_entry(text, c + 1);
  std::size_t end = q == std::string_view::npos ? text.size() : q;
  if (q != std::string_view::npos && end > c + 1 && text[end - 1] == '\n') --end;
  std::string value = end > c + 1 ? trim(unescape(text, c + 1, end)) : std::string();
  if (quoted(value) && needs_quotes(std::string_view(value).substr(1, value.size() - 2)))
    value = value.substr(1, value.size() - 2);
  s.currec.add(state::value{std::move(name), std::move(value)});
  return q == std::string_view::npos ? static_cast<int>(text.size()) + 1 : static_cast<int>(q) + 1;
}

void parse_props(state::State& s, std::string_view text, int pos) {
  while (auto next = parse_prop(s, text, pos)) pos = *next;
}

void parse_descr(state::State& s, std::string_view text) { parse_props(s, text, 1); }

}  // namespace kq::records
