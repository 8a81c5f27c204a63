#include "state/strings.h"

#include <gtest/gtest.h>

#include "platform/text/run_error.h"
#include "state/state.h"

namespace {

using namespace kq::state;

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(CaseMap, LatinAndCyrillicBothWays) {
  // Capitals A-Z and 192-223 go down by 32; digits, punctuation and yo stay.
  const std::string upper = "AZ09.,!" + bytes({192, 223, 168, 184, 191, 255});
  EXPECT_EQ(upper_lower_r(upper), "az09.,!" + bytes({224, 255, 168, 184, 191, 255}));
  const std::string lower = "az09.,!" + bytes({224, 255, 168, 184, 223});
  EXPECT_EQ(low_up_r(lower), "AZ09.,!" + bytes({192, 223, 168, 184, 223}));
  EXPECT_EQ(conv_str_case("low", "AbC"), "abc");
  EXPECT_EQ(conv_str_case("up", "AbC"), "ABC");
  EXPECT_EQ(conv_str_case("other", "AbC"), "AbC");
}

struct CharSearch {
  const char* dir;
  const char* text;
  char c;
  int start;
  std::optional<int> pos;
};

TEST(Search, CharInBothDirections) {
  const CharSearch cases[] = {
      {"back", "abc", 'a', 10, 1},      // beyond the end walks down into the text
      {"front", "abc", 'z', 1, std::nullopt},
      {"front", "abcabc", 'c', 4, 6},
      {"back", "abcabc", 'c', 5, 3},
      {"front", "abc", 'a', 4, std::nullopt},  // start beyond the end
      {"sideways", "abc", 'b', 1, std::nullopt},
      {"sideways", "abc", 'a', 1, 1},   // the start is looked at before the direction
      {"front", "", 'a', 1, std::nullopt},
  };
  for (const auto& k : cases)
    EXPECT_EQ(vsearchchar(k.dir, k.text, k.c, k.start), k.pos) << k.dir << " " << k.text;
  EXPECT_EQ(v_searchch("abcabc", 'b', 3), 5);
  EXPECT_EQ(v_searchch("abc", 'b', 3), std::nullopt);
}

TEST(Search, StartBelowOneIsThePositionError) {
  for (auto f : {+[] { vsearchchar("front", "abc", 'a', 0); },
                 +[] { v_searchch("abc", 'a', 0); }}) {
    try {
      f();
      ADD_FAILURE() << "no error";
    } catch (const kq::RunError& e) {
      EXPECT_EQ(e.code(), 1601);
    }
  }
  EXPECT_EQ(vsearchstr("front", "abc", "a", 0), std::nullopt);  // fails, no error
}

TEST(Search, Substring) {
  EXPECT_EQ(vsearchstr("front", "abcabc", "ca", 1), 3);
  EXPECT_EQ(vsearchstr("front", "abcabc", "", 4), 4);       // empty: the start at once
  EXPECT_EQ(vsearchstr("back", "abcabc", "bc", 6), std::nullopt);  // does not fit there
  EXPECT_EQ(vsearchstr("back", "abcabc", "bc", 5), 5);
  EXPECT_EQ(vsearchstr("back", "abcabc", "ab", 3), 1);
  EXPECT_EQ(vsearchstr("front", "abcabc", "cb", 1), std::nullopt);
  EXPECT_EQ(vsearchstr("front", "abcABC", "AB", 1), 4);     // case-sensitive
}

TEST(Search, PropertyEnd) {
  // "#a: x\n#b: y": from the colon of a, the end is the "x" (line feed excluded).
  const std::string d = "#a: x\n#b: y";
  EXPECT_EQ(search_prop_end(d, 3), 5);
  EXPECT_EQ(search_prop_end(d, 9), static_cast<int>(d.size()));  // no "#" follows
  EXPECT_EQ(search_prop_end("#a: x#b", 3), 5);                    // "#" without line feed
}

TEST(Blanks, TrimsFillsAndCuts) {
  EXPECT_EQ(cutspaces("ab \t\n"), "ab");
  EXPECT_EQ(cutspaces("ab\r"), "ab\r");  // a carriage return is no blank here
  EXPECT_EQ(skipspa("  \tab"), "\tab");  // only the space character
  auto sp = skipsp(" -\t\nab -");
  EXPECT_EQ(sp.rest, "ab -");
  EXPECT_EQ(sp.count, 4);
  EXPECT_EQ(spa_len("   ab", 5, 0), 3u);
  EXPECT_EQ(spa_len("a  b", 4, 1), 3u);
  EXPECT_EQ(spa_len("ab", 2, 0), 0u);
  EXPECT_EQ(endspaces(5, "ab"), "ab   ");
  EXPECT_EQ(endspaces(1, "ab"), "ab");
  EXPECT_EQ(addspaces(-2, "ab"), "ab");
  EXPECT_EQ(frontzeros(4, 7), "0007");
  EXPECT_EQ(frontzeros(2, 1234), "1234");
  EXPECT_EQ(addzeros(0, "5"), "5");
  EXPECT_EQ(cut_lin(3, "abcdef"), "abc");
  EXPECT_EQ(cut_lin(10, "abc"), "abc");
  auto fl = frontline("one\r\ntwo\nthree");
  EXPECT_EQ(fl.line, "one\r");  // the carriage return stays with the line
  EXPECT_EQ(fl.rest, "two\nthree");
  fl = frontline("single");
  EXPECT_EQ(fl.line, "single");
  EXPECT_EQ(fl.rest, "");
}

TEST(Words, LeadingLowerCaseRun) {
  auto w = frontlower_1("ab12Cd");
  EXPECT_EQ(w.word, "ab12");
  EXPECT_EQ(w.rest, "Cd");
  w = frontlower("ab12Cd");
  EXPECT_EQ(w.word, "ab");
  EXPECT_EQ(w.rest, "12Cd");
  w = frontlower_1("Xy");
  EXPECT_EQ(w.word, "");
  EXPECT_EQ(w.rest, "Xy");
}

TEST(ListFields, SplitAndJoinKeepEmptyMembers) {
  // A blank before the first member, an empty member and a separator at the end.
  propval v = str_val("list", " x;y;;z;", ";");
  EXPECT_EQ(v, propval(propval_sl{{"z", "", "y", "x"}}));
  EXPECT_EQ(str_val("list", v), "x; y; ; z");
  EXPECT_EQ(str_val("string", " x;y", ";"), propval(propval_s{" x;y"}));
  EXPECT_EQ(str_val("anything", propval(propval_s{"t"})), "t");
  EXPECT_EQ(str_val("string", propval(propval_sl{{"a"}})), std::nullopt);
  EXPECT_EQ(str_val("list", propval(propval_rf{kq::Ref{3}})), std::nullopt);
  EXPECT_EQ(str_strlist("", ";"), std::vector<std::string>{});
  EXPECT_EQ(str_strlist("a;b", ";", {"acc"}), (std::vector<std::string>{"b", "a", "acc"}));
}

TEST(ListFields, SeparatorOfSeveralCharactersIsSkippedWhole) {
  EXPECT_EQ(str_strlist("a // b//c", "//"), (std::vector<std::string>{"c", "b", "a"}));
  auto m = frontmember("a//b", "//");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->member, "a");
  EXPECT_EQ(m->rest, "b");
  // No separator: the trimmed text, and nothing but blanks fails.
  m = frontmember("a  ", ";");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->member, "a");
  EXPECT_FALSE(frontmember(" \t", ";"));
  // An empty separator separates nothing (and cannot loop).
  EXPECT_EQ(str_strlist("a;b", ""), std::vector<std::string>{"a;b"});
}

TEST(ListFields, ListReverse) {
  EXPECT_EQ(list_reverse<int>({1, 2, 3}, {9}), (std::vector<int>{3, 2, 1, 9}));
}

TEST(ListFields, SeparatorSettingCountsOnlyInImport) {
  State s;
  s.dbcfg.add(listsep{"//"});
  EXPECT_EQ(get_listsep(s), ";");
  s.main.add(w_mode{"search"});
  EXPECT_EQ(get_listsep(s), ";");
  s.main.remove_all<w_mode>();
  s.main.add(w_mode{"import"});
  EXPECT_EQ(get_listsep(s), "//");
  s.dbcfg.remove_all<listsep>();
  EXPECT_EQ(get_listsep(s), ";");
}

TEST(ExportConversion, PairsPositionByPosition) {
  State s;
  EXPECT_EQ(conv_str(s, "abc"), "abc");
  s.convdic.add(wd{'a', 'x'});
  s.convdic.add(wd{'c', 'y'});
  s.convdic.add(wd{'a', 'q'});  // a second pair for "a" does not count
  EXPECT_EQ(conv_str(s, "abcab"), "xbyxb");
  EXPECT_EQ(conv_str(s, ""), "");
  // The conversion is one pass: a result is not converted again.
  s.convdic.add(wd{'x', 'z'});
  EXPECT_EQ(conv_str(s, "ax"), "xz");
}

}  // namespace
