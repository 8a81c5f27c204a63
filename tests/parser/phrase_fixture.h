#pragma once
// A hand-filled word table, semantic relations and a token reader for the
// phrase-rule tests, and a printer that shows readings in term text with
// each dictionary word shortened to Form:FormNo (Form=Base:FormNo when the
// base differs).

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/backtrack.h"
#include "parser/phrase.h"
#include "parser/words.h"
#include "platform/facts/text_codec.h"
#include "word_table.h"

namespace kq::parser::testing::phrases {

using namespace lexicon;

class TestSemantics : public Semantics {
 public:
  std::vector<std::pair<std::string, std::string>> means_facts, is0_facts;
  bool means(std::string_view w, std::string_view k) const override { return has(means_facts, w, k); }
  bool is0(std::string_view w, std::string_view c) const override { return has(is0_facts, w, c); }

 private:
  static bool has(const std::vector<std::pair<std::string, std::string>>& f, std::string_view a,
                  std::string_view b) {
    for (const auto& [x, y] : f)
      if (x == a && y == b) return true;
    return false;
  }
};

// Term text with w(Form, Base, Part, N) shortened.
inline std::string shorten(const std::string& text) {
  static const std::regex w(
      R"re(w\("([^"]*)","([^"]*)",[a-z]+(?:\([^()]*\))?,(-?\d+)\))re");
  std::string out;
  auto it = std::sregex_iterator(text.begin(), text.end(), w);
  std::size_t last = 0;
  for (; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out += text.substr(last, m.position() - last);
    out += m[1].str();
    if (m[2].str() != m[1].str()) out += "=" + m[2].str();
    out += ":" + m[3].str();
    last = m.position() + m.length();
  }
  return out + text.substr(last);
}
template <class T>
std::string show_term(const T& v) {
  return shorten(facts::to_text(v));
}

// The words of the examples.
inline void fill_words(WordTable& t) {
  auto noun = [&](std::string f, std::string b, int n) { t.add(f, b, part_n{}, n); };
  auto verb = [&](std::string f, std::string b, int n) { t.add(f, b, part_v{}, n); };
  for (const char* n : {"dog", "cat", "bird", "book", "table", "teacher", "car", "doctor",
                        "morning", "apple", "juice", "fish", "time", "house"}) {
    noun(n, n, 1);
  }
  noun("dogs", "dog", 2);
  noun("cats", "cat", 2);
  noun("birds", "bird", 2);
  noun("books", "book", 2);
  noun("red", "red", 1);  // after the adjective below: is_det takes the adjective first
  verb("like", "like", 1);
  verb("likes", "like", 5);
  verb("reading", "read", 3);
  verb("read", "read", 1);
  verb("swim", "swim", 1);
  verb("swimming", "swim", 3);
  verb("go", "go", 1);
  verb("went", "go", 2);
  verb("be", "be", 1);
  verb("is", "be", 5);
  verb("was", "be", 2);
  verb("being", "be", 3);
  verb("written", "write", 4);
  verb("write", "write", 1);
  verb("have", "have", 1);
  verb("has", "have", 5);
  verb("does", "do", 5);
  verb("did", "do", 2);
  verb("can", "can", 1);
  verb("will", "will", 1);
  verb("came", "come", 2);
  verb("sleeps", "sleep", 5);
  verb("fish", "fish", 1);
  verb("broken", "break", 4);
  t.add("big", "big", part_adj{}, 1);
  t.add("red", "red", part_adj{}, 1);
  t.add("many", "many", part_adj{}, 1);
  t.add("old", "old", part_adj{}, 1);
  for (const char* a : {"slowly", "yesterday", "quickly", "very", "quite", "loudly", "here"}) {
    t.add(a, a, part_adv{}, 1);
  }
  t.add("the", "the", part_art{"def"}, 1);
  t.add("a", "a", part_art{"indef"}, 1);
  for (const char* p : {"to", "in", "on", "of", "by", "with", "like", "towards"}) t.add(p, p, part_pre{}, 1);
  t.add("who", "who", part_pro{"rel"}, 1);
  t.add("that", "that", part_pro{"rel"}, 1);
  t.add("which", "which", part_pro{"rel"}, 1);
  t.add("he", "he", part_pro{"pers"}, 1);
  t.add("him", "him", part_pro{"pers"}, 1);
  t.add("this", "this", part_pro{"demo"}, 1);
}

inline void fill_semantics(TestSemantics& s) {
  s.means_facts = {{"slowly", "manner"}, {"quickly", "manner"}, {"yesterday", "time"},
                   {"here", "place"},    {"on", "place"},       {"towards", "direction"}};
  s.is0_facts = {{"morning", "time"}};
}

// Tokens from a compact text: words are t(W) (capitalised: a proper name),
// "not" no, "nt" nt, punctuation its mark, 'x' a quoted text s(x), a number
// i(N), @Kind:Name a named phrase f(Name, Kind), @@X a variable v(@X), #f a
// function call fun(f, []).
inline onetokl toks(std::string_view text) {
  onetokl out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    std::string w(text.substr(i, j - i));
    i = j;
    if (w == ",") out.push_back(onetok_comma{});
    else if (w == ";") out.push_back(onetok_semicolon{});
    else if (w == ".") out.push_back(onetok_fullstop{});
    else if (w == "?") out.push_back(onetok_questionmark{});
    else if (w == "!") out.push_back(onetok_exclmmark{});
    else if (w == "(") out.push_back(onetok_lpar{});
    else if (w == ")") out.push_back(onetok_rpar{});
    else if (w == "|") out.push_back(onetok_eol{});
    else if (w == "+") out.push_back(onetok_plus{});
    else if (w == "not") out.push_back(onetok_no{});
    else if (w == "nt") out.push_back(onetok_nt{});
    else if (w[0] == '\'') out.push_back(onetok_s{w.substr(1, w.size() - 2)});
    else if (w[0] >= '0' && w[0] <= '9') out.push_back(onetok_i{std::stoi(w)});
    else if (w[0] == '#') out.push_back(onetok_fun{w.substr(1), {}});
    else if (w.rfind("@@", 0) == 0) out.push_back(onetok_v{"@" + w.substr(2)});
    else if (w[0] == '@') {
      auto c = w.find(':');
      out.push_back(onetok_f{w.substr(c + 1), w.substr(1, c - 1)});
    } else if (w[0] >= 'A' && w[0] <= 'Z') {
      out.push_back(onetok_p{{w}});
    } else {
      out.push_back(onetok_t{w});
    }
  }
  return out;
}

// A stand-in for the statement clause of the sentence rules: a start
// adverbial, each subject and each predicate, type s("n").
inline bool stat3_stand_in(Parse& p, Toks t, Out<sent> k) {
  Enter e(p);
  StartAdv a = s_start_adv(p, t);
  return s_subjp(p, a.rest, [&](Toks r1, const subjp& s) {
    return s_predp(p, r1, [&](Toks r2, const predp& pr) {
      return k(r2, sent{sent_s{a.start, s, pr, senttype{senttype_s{"n"}}}});
    });
  });
}

class PhraseTest : public ::testing::Test {
 protected:
  PhraseTest() {
    fill_words(words);
    fill_semantics(sem);
    p.rules.s_stat3 = stat3_stand_in;
  }

  // Every reading of `rule` on the tokens of `text`, in order, each as
  // "tree" followed by " @N" when N tokens are left.
  template <class T, class Rule>
  std::vector<std::string> all(std::string_view text, Rule rule) {
    tokens = toks(text);
    std::vector<std::string> out;
    p.run([&] {
      return rule(Toks(tokens), Out<T>([&](Toks rest, const T& v) {
                    std::string s = show_term(v);
                    if (!rest.empty()) s += " @" + std::to_string(rest.size());
                    out.push_back(s);
                    return false;
                  }));
    });
    return out;
  }
  // The first reading, or "" when there is none.
  template <class T, class Rule>
  std::string first(std::string_view text, Rule rule) {
    auto r = all<T>(text, rule);
    return r.empty() ? "" : r.front();
  }

  WordTable words;
  TestSemantics sem;
  Parse p{words, sem};
  onetokl tokens;
};

// n(ml(0, ll("", Item, n))): a noun phrase of one item.
inline std::string np1(const std::string& item) { return "n(ml(0,ll(\"\"," + item + ",n)))"; }

}  // namespace kq::parser::testing::phrases
