#pragma once
// The semantic relations in full: is0(Word, Class) "Word is a Class",
// eq0(Word1, Word2) "Word1 means the same as Word2" and means(Word, Kind)
// (Kind "time", "place", "direction", "manner", ...), read in table order.
// The phrase rules need only the tests of Semantics (words.h); the is-a
// search also walks the tables. The reactions keep the real tables and
// install one object that serves both.
//
// RelationFacts is a plain in-memory implementation: the tables as vectors
// of pairs, for the reactions to hold or a test to fill.
//
// REQUIRES: a Relations object outlives every parser call that is given it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/words.h"
#include "platform/fn_ref.h"

namespace kq::parser {

class Relations : public Semantics {
 public:
  using WordFn = FnRef<bool(const std::string& word)>;

  // Each Class of is0(word, Class), in table order, until `each` returns
  // true; returns whether it did.
  virtual bool is0_classes(std::string_view word, WordFn each) const = 0;
  // eq0(word1, word2) holds (in this order only).
  virtual bool eq0(std::string_view word1, std::string_view word2) const = 0;
  // Each X of eq0(word, X), in table order.
  virtual bool eq0_after(std::string_view word, WordFn each) const = 0;
  // Each X of eq0(X, word), in table order.
  virtual bool eq0_before(std::string_view word, WordFn each) const = 0;
  // The Word of each is0 fact, then Word1 and Word2 of each eq0 fact, in
  // table order.
  virtual bool each_word(WordFn each) const = 0;
  // The words of each_word other than `word`, each once and in that order,
  // from which is_a1 reaches `word`, until `each` returns true.
  virtual bool each_word_reaching(std::string_view word, WordFn each) const = 0;
};

// each_word_reaching by an is_a1 walk from every word of each_word.
bool each_word_reaching_by_walk(const Relations& rel, std::string_view word,
                                Relations::WordFn each);

class RelationFacts final : public Relations {
 public:
  using Pair = std::pair<std::string, std::string>;
  std::vector<Pair> is0_facts;    // (Word, Class)
  std::vector<Pair> eq0_facts;    // (Word1, Word2)
  std::vector<Pair> means_facts;  // (Word, Kind)

  bool is0(std::string_view word, std::string_view cls) const override {
    return holds(is0_facts, word, cls);
  }
  bool is0_classes(std::string_view word, WordFn each) const override {
    for (const auto& [w, c] : is0_facts)
      if (w == word && each(c)) return true;
    return false;
  }
  bool eq0(std::string_view word1, std::string_view word2) const override {
    return holds(eq0_facts, word1, word2);
  }
  bool eq0_after(std::string_view word, WordFn each) const override {
    for (const auto& [a, b] : eq0_facts)
      if (a == word && each(b)) return true;
    return false;
  }
  bool eq0_before(std::string_view word, WordFn each) const override {
    for (const auto& [a, b] : eq0_facts)
      if (b == word && each(a)) return true;
    return false;
  }
  bool each_word(WordFn each) const override {
    for (const auto& [w, c] : is0_facts)
      if (each(w)) return true;
    for (const auto& [a, b] : eq0_facts)
      if (each(a) || each(b)) return true;
    return false;
  }
  bool each_word_reaching(std::string_view word, WordFn each) const override {
    return each_word_reaching_by_walk(*this, word, each);
  }
  bool means(std::string_view word, std::string_view kind) const override {
    return holds(means_facts, word, kind);
  }

 private:
  static bool holds(const std::vector<Pair>& facts, std::string_view a, std::string_view b) {
    for (const auto& [x, y] : facts)
      if (x == a && y == b) return true;
    return false;
  }
};

// The relations of a program that has none yet.
inline const RelationFacts& no_relations() {
  static const RelationFacts none;
  return none;
}

}  // namespace kq::parser
