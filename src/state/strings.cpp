/*
 * Searches, trims, pads, splits and converts single-byte texts, and turns list texts into reversed
 * member lists and back. Search positions are 1-based and go through at(), while the trimming and
 * splitting code works with 0-based offsets. For lists, str_strlist takes members off the front
 * with frontmember until none is left, and strlist_str rebuilds the text from the reversed list.
 * Only get_listsep and conv_str read the shared state.
 */
#include "state/strings.h"

#include <algorithm>

#include "platform/text/run_error.h"
#include "state/record_services.h"
#include "state/state.h"

namespace kq::state {

namespace {

constexpr int kPositionError = 1601;

// Where char is signed, bytes from 128 up are negative, and the range tests of the case maps would
// miss them without this cast.
unsigned char byte(char c) { return static_cast<unsigned char>(c); }
int len(std::string_view t) { return static_cast<int>(t.size()); }
// Position 1 is index 0. There is no range check here, so callers must keep pos within 1 to
// len(t).
char at(std::string_view t, int pos) { return t[static_cast<std::size_t>(pos - 1)]; }

void check_start(int start) {
  if (start < 1) throw RunError(kPositionError);
}

}  // namespace

bool issp(char c) { return c == ' ' || c == '-' || c == '\t' || c == '\n'; }
bool isspace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_lower1(char c) { return is_lower(c) || (c >= '0' && c <= '9'); }
bool is_prop_end(char c) { return c == '#'; }

char up_low(char c) {
  unsigned char b = byte(c);
  // Upper and lower case lie 32 apart in both alphabets: 192 to 223 maps to 224 to 255, and "A"
  // (65) to "a" (97).
  if ((b >= 192 && b <= 223) || (b >= 'A' && b <= 'Z')) return static_cast<char>(b + 32);
  return c;
}

char low_up(char c) {
  unsigned char b = byte(c);
  if (b >= 224 || (b >= 'a' && b <= 'z')) return static_cast<char>(b - 32);
  return c;
}

std::string up_low_r(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = up_low(c);
  return out;
}

std::string low_up_r(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = low_up(c);
  return out;
}

std::string conv_str_case(std::string_view mode, std::string_view text) {
  if (mode == "low") return up_low_r(text);
  if (mode == "up") return low_up_r(text);
  return std::string(text);
}

std::optional<int> vsearchchar(std::string_view direction, std::string_view text, char c,
                               int start) {
  check_start(start);
  const int l = len(text);
  for (int i = start;;) {
    // The test against l comes first because start may lie past the end: a "back" search then
    // walks down into the text, while a "front" search fails at the next step.
    if (i <= l && at(text, i) == c) return i;
    if (direction == "front") {
      if (++i > l) return std::nullopt;
    } else if (direction == "back") {
      if (--i < 1) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
}

std::optional<int> vsearchstr(std::string_view direction, std::string_view text,
                              std::string_view sub, int start) {
  const int l = len(text);
  const int s = len(sub);
  for (int i = start;;) {
    // An empty sub matches at start itself, before any range check, so even a start of 0 is given
    // back.
    if (s == 0) return i;
    // The whole of sub must fit at i, also for "back": in "abcab", "ab" is found from start 4, but
    // start 5 fails at once because 5 + 2 - 1 is past the end.
    if (i < 1 || i + s - 1 > l) return std::nullopt;
    if (text.substr(static_cast<std::size_t>(i - 1), sub.size()) == sub) return i;
    if (direction == "front") {
      ++i;
    } else if (direction == "back") {
      --i;
    } else {
      return std::nullopt;
    }
  }
}

std::optional<int> v_searchch(std::string_view text, char c, int start) {
  check_start(start);
  for (int i = start; i <= len(text); ++i)
    if (at(text, i) == c) return i;
  return std::nullopt;
}

int search_prop_end(std::string_view text, int start) {
  check_start(start);
  const int l = len(text);
  for (int i = start; i <= l; ++i) {
    if (at(text, i) != '#') continue;
    // In "ab" + line feed + "#c" the "#" is at 4 and the result is 2. The result can be below
    // start, which means nothing precedes the "#": a "#" at position 1 gives 0.
    return (i > 1 && at(text, i - 1) == '\n') ? i - 2 : i - 1;
  }
  return l;
}

std::string cutspaces(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && isspace(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

unsigned spa_len(std::string_view text, unsigned length, unsigned i) {
  // Clamping length keeps the loop inside the text. The result is the 0-based index after the run,
  // which equals the 1-based position of its last space: "ab  c" from 2 gives 4.
  length = std::min<unsigned>(length, static_cast<unsigned>(text.size()));
  while (i < length && text[i] == ' ') ++i;
  return i;
}

std::string skipspa(std::string_view text) {
  return std::string(text.substr(spa_len(text, static_cast<unsigned>(text.size()), 0)));
}

SkipSp skipsp(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && issp(text[n])) ++n;
  return {std::string(text.substr(n)), static_cast<int>(n)};
}

std::string endspaces(int width, std::string_view text) {
  // len gives an int, so a text longer than width makes a negative count, which addspaces treats
  // as nothing to add; the text is not cut.
  return addspaces(width - len(text), text);
}

std::string addspaces(int n, std::string_view text) {
  std::string out(text);
  if (n > 0) out.append(static_cast<std::size_t>(n), ' ');
  return out;
}

std::string frontzeros(int width, int number) {
  std::string digits = std::to_string(number);
  return addzeros(width - len(digits), digits);
}

std::string addzeros(int n, std::string_view text) {
  std::string out = n > 0 ? std::string(static_cast<std::size_t>(n), '0') : std::string();
  out += text;
  return out;
}

std::string cut_lin(int max, std::string_view text) {
  if (len(text) <= max) return std::string(text);
  // A negative max is raised to 0, since as a size_t it would become huge and keep the whole text.
  return std::string(text.substr(0, static_cast<std::size_t>(std::max(max, 0))));
}

FrontLine frontline(std::string_view text) {
  auto p = text.find('\n');
  // The line feed belongs to neither part, so "ab" with and without a final line feed give the
  // same result.
  if (p == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, p)), std::string(text.substr(p + 1))};
}

namespace {
template <class Pred>
FrontWord front_run(std::string_view text, Pred pred) {
  std::size_t n = 0;
  while (n < text.size() && pred(text[n])) ++n;
  return {std::string(text.substr(0, n)), std::string(text.substr(n))};
}
}  // namespace

FrontWord frontlower_1(std::string_view text) { return front_run(text, is_lower1); }
FrontWord frontlower(std::string_view text) { return front_run(text, is_lower); }

std::optional<Member> frontmember(std::string_view text, std::string_view sep) {
  auto p = sep.empty() ? std::string_view::npos : text.find(sep);
  if (p != std::string_view::npos)
    // The whole separator is skipped, so a separator of several characters
    // leaves nothing of itself in front of the next member.
    return Member{cutspaces(text.substr(0, p)), std::string(text.substr(p + sep.size()))};
  std::string m = cutspaces(text);
  // This ends the loop in str_strlist. An empty member in front of a separator is still returned
  // above, so "a;;b" has three members, while "a;" has one.
  if (m.empty()) return std::nullopt;
  return Member{std::move(m), {}};
}

std::vector<std::string> str_strlist(std::string_view text, std::string_view sep,
                                     std::vector<std::string> acc) {
  std::vector<std::string> members;
  std::string rest(text);
  for (;;) {
    std::size_t n = 0;
    while (n < rest.size() && isspace(rest[n])) ++n;
    auto m = frontmember(std::string_view(rest).substr(n), sep);
    if (!m) break;
    members.push_back(std::move(m->member));
    rest = std::move(m->rest);
  }
  // "a; b; c" becomes c, b, a, followed by the members of acc in their own order.
  return list_reverse(std::move(members), std::move(acc));
}

std::string strlist_str(const std::vector<std::string>& list, std::string acc) {
  // Each member goes in front, so c, b, a gives "a; b; c", and a text passed in acc ends up last.
  // While acc is empty no "; " is written, so empty members at the head of the list leave no
  // trace.
  for (const auto& h : list) acc = acc.empty() ? h : h + "; " + acc;
  return acc;
}

propval str_val(std::string_view kind, std::string_view text, std::string_view sep) {
  if (kind == "list") return propval_sl{str_strlist(text, sep)};
  return propval_s{std::string(text)};
}

std::optional<std::string> str_val(std::string_view kind, const propval& value) {
  if (auto* sl = value.get_if<propval_sl>(); sl && kind == "list") return strlist_str(sl->texts);
  if (auto* s = value.get_if<propval_s>()) return s->text;
  return std::nullopt;
}

std::string get_listsep(const State& s) {
  if (chk_mode(s, "import"))
    if (auto sep = s.dbcfg.first<listsep>()) return sep->sep;
  return ";";
}

// Lookups use text and not out, so a replaced character is not converted again: with pairs a to b
// and b to c, "a" becomes "b".
std::string conv_str(const State& s, std::string_view text) {
  std::string out(text);
  const auto& pairs = s.convdic.all<wd>();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each character of the text as given; the first pair for it counts.
    auto it = std::find_if(pairs.begin(), pairs.end(), [&](const wd& p) { return p.from == text[i]; });
    if (it != pairs.end()) out[i] = it->to;
  }
  return out;
}

}  // namespace kq::state
