#pragma once
// Small byte-string utilities used all over the program.
//
// Texts are bytes in the single-byte Windows-1251 code page; a character is one
// byte, positions are 1-based and lengths count bytes. None of these functions
// touches any table except where a parameter says so (get_listsep, conv_str).
//
// Failure: the searches return std::nullopt when nothing is found. A start
// below 1 makes vsearchchar and v_searchch raise kq::RunError{1601} (the
// position check); vsearchstr simply fails there. Nothing else here fails,
// except frontmember (no member left) and the value direction of str_val (a
// value without a text form).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/record_terms.h"

namespace kq::state {

struct State;

// Character classes.
bool issp(char c);          // space, "-", tab, line feed
bool isspace(char c);       // space, tab, line feed
bool is_lower(char c);      // "a" to "z"
bool is_lower1(char c);     // "a" to "z" and "0" to "9"
bool is_prop_end(char c);   // "#"

// Case maps of the Windows-1251 alphabet: Latin and Cyrillic letters (bytes
// 192-255); every other byte, yo (168, 184) included, is left as it is.
char up_low(char c);
char low_up(char c);
std::string up_low_r(std::string_view text);  // whole text to lower case
std::string low_up_r(std::string_view text);  // whole text to upper case
// The lower-case direction of upper_lower_r; its other direction is low_up_r.
inline std::string upper_lower_r(std::string_view text) { return up_low_r(text); }
// Mode "low": lower case, "up": upper case, any other mode: text unchanged.
std::string conv_str_case(std::string_view mode, std::string_view text);

// Searches. Direction is "front" (towards the end) or "back" (towards the
// beginning); any other direction fails.
std::optional<int> vsearchchar(std::string_view direction, std::string_view text, char c,
                               int start);
std::optional<int> vsearchstr(std::string_view direction, std::string_view text,
                              std::string_view sub, int start);
std::optional<int> v_searchch(std::string_view text, char c, int start);
// The last position before the first "#" at or after start (a line feed just
// before that "#" excluded); the length of text when no "#" follows.
int search_prop_end(std::string_view text, int start);

// Blanks, filling and cuts.
std::string cutspaces(std::string_view text);  // trailing isspace removed
// From position i, the position of the last space of the run of spaces that
// follows (up to length); i when the next character is not a space.
unsigned spa_len(std::string_view text, unsigned length, unsigned i);
std::string skipspa(std::string_view text);    // leading spaces removed
struct SkipSp {
  std::string rest;
  int count = 0;
};
SkipSp skipsp(std::string_view text);          // leading issp removed, and how many
std::string endspaces(int width, std::string_view text);
std::string addspaces(int n, std::string_view text);
std::string frontzeros(int width, int number);
std::string addzeros(int n, std::string_view text);
std::string cut_lin(int max, std::string_view text);
struct FrontLine {
  std::string line, rest;
};
FrontLine frontline(std::string_view text);    // split at the first line feed

// Leading run of is_lower1 (frontlower_1) or is_lower (frontlower) characters,
// possibly empty, and the rest.
struct FrontWord {
  std::string word, rest;
};
FrontWord frontlower_1(std::string_view text);
FrontWord frontlower(std::string_view text);

// List-valued fields. Lists hold their members last first; texts join them
// in text order with "; ".
// The list separator: the setting `listsep` in work mode "import", else ";".
std::string get_listsep(const State& s);
struct Member {
  std::string member, rest;
};
// The first member of a list text (trailing blanks cut) and the text after
// the whole separator. Fails when there is no separator and nothing but
// blanks is left. An empty separator separates nothing.
std::optional<Member> frontmember(std::string_view text, std::string_view sep);
std::vector<std::string> str_strlist(std::string_view text, std::string_view sep,
                                     std::vector<std::string> acc = {});
std::string strlist_str(const std::vector<std::string>& list, std::string acc = {});
// Text to value: kind "list" gives sl of the members, any other kind s(text).
propval str_val(std::string_view kind, std::string_view text, std::string_view sep);
// Value to text: sl with kind "list" gives the joined text, s(T) gives T;
// every other combination fails.
std::optional<std::string> str_val(std::string_view kind, const propval& value);

template <class T>
std::vector<T> list_reverse(std::vector<T> list, std::vector<T> acc = {}) {
  std::vector<T> out;
  out.reserve(list.size() + acc.size());
  for (auto it = list.rbegin(); it != list.rend(); ++it) out.push_back(std::move(*it));
  for (auto& a : acc) out.push_back(std::move(a));
  return out;
}

// Export conversion: every character with a `wd`(From, To) pair becomes To
// (the first pair for a character counts).
std::string conv_str(const State& s, std::string_view text);

}  // namespace kq::state
