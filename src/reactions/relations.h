#pragma once
// The semantic relations `relations_facts`: a small lexicon of meanings kept
// beside the knowledge base, read by the parser's word tests, by the is-a
// test of unification and by the engine's matching of compound terms.
//
//   is0(Word, Class)     Word names a kind of Class
//   is(Term1, Term2)     the same between stored terms (semantics file only)
//   eq0(Word1, Word2)    the two words mean the same
//   eq(Term1, Term2)     the same between stored terms (semantics file only)
//   means(Text, Meaning) a word or phrase means Meaning ("time", "place", ...)
//
// relations_facts is the fact table itself and also the parser's Relations
// interface over it, so the parser reads the live table. Definitions typed
// as "X is Y!", "X equals Y!" and "X means Y!" add facts (select_sem); the
// semantics file "sem.kbo" holds the table as fact text, one fact per line.
//
// Failure is the ordinary result (false). File errors raise
// kq::RunError(7000 + errno); a bad line of a semantics file raises the
// term reader's error, the facts of the lines before it kept.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "parser/relations.h"
#include "syntax/tree.h"
#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/fn_ref.h"
#include "syntax/sterm.h"

namespace kq {
struct Context;
}

namespace kq::reactions {

struct is0 {
  std::string word;
  std::string cls;
  KQ_TERM(is0, "is0", word, cls);
};
struct is {
  terms::sterm term1;
  terms::sterm term2;
  KQ_TERM(is, "is", term1, term2);
};
struct eq0 {
  std::string word1;
  std::string word2;
  KQ_TERM(eq0, "eq0", word1, word2);
};
struct eq {
  terms::sterm term1;
  terms::sterm term2;
  KQ_TERM(eq, "eq", term1, term2);
};
struct means {
  std::string text;
  std::string meaning;
  KQ_TERM(means, "means", text, meaning);
};

class relations_facts : public facts::FactTable<reactions::is0, reactions::is, reactions::eq0,
                                                 reactions::eq, reactions::means>,
                        public parser::Relations {
 public:
  KQ_FACT_TABLE_MEMBERS(relations_facts);

  // The parser's view (table order; texts compared byte for byte). Defined
  // here so that a Context can be made without this library. The is0 and
  // eq0 facts are looked up by word (index()); a walk holds the index it
  // started with, so a callback may change the table.
  bool is0(std::string_view word, std::string_view cls) const override {
    if (all<reactions::is0>().empty()) return false;
    const auto* l = Index::find(index()->classes, word);
    return l && std::find(l->begin(), l->end(), cls) != l->end();
  }
  bool means(std::string_view word, std::string_view kind) const override {
    for (const auto& f : all<reactions::means>())
      if (f.text == word && f.meaning == kind) return true;
    return false;
  }
  bool eq0(std::string_view word1, std::string_view word2) const override {
    if (all<reactions::eq0>().empty()) return false;
    const auto* l = Index::find(index()->after, word1);
    return l && std::find(l->begin(), l->end(), word2) != l->end();
  }
  bool is0_classes(std::string_view word, WordFn each) const override {
    if (all<reactions::is0>().empty()) return false;
    return each_of(&Index::classes, word, each);
  }
  bool eq0_after(std::string_view word, WordFn each) const override {
    if (all<reactions::eq0>().empty()) return false;
    return each_of(&Index::after, word, each);
  }
  bool eq0_before(std::string_view word, WordFn each) const override {
    if (all<reactions::eq0>().empty()) return false;
    return each_of(&Index::before, word, each);
  }

  bool each_word(WordFn each) const override {
    if (all<reactions::is0>().empty() && all<reactions::eq0>().empty()) return false;
    const auto idx = index();
    for (const auto& w : idx->words)
      if (each(w)) return true;
    return false;
  }
  bool each_word_reaching(std::string_view word, WordFn each) const override {
    if (all<reactions::is0>().empty() && all<reactions::eq0>().empty()) return false;
    const auto idx = index();
    if (!idx->reaching_made) idx->make_reaching();
    return each_of(idx, &Index::reaching, word, each);
  }

  // `is_a`: equal texts, or word2 reached from word1 along eq0 (either
  // order) and is0 steps; ends on cycles.
  bool is_a(std::string_view word1, std::string_view word2) const;

  // The eq and is facts in table order, until `each` returns true.
  using TermFn = FnRef<bool(const terms::sterm&, const terms::sterm&)>;
  bool eq_facts(TermFn each) const;
  bool is_facts(TermFn each) const;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using WordLists =
      std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>>;

  // The is0 and eq0 facts by word, for the versions of the facts it was
  // made from.
  struct Index {
    std::uint64_t is0_version = 0, eq0_version = 0;
    WordLists classes;               // is0(W, C): W -> each C, table order
    WordLists after, before;         // eq0(A, B): A -> each B, B -> each A
    std::vector<std::string> words;  // each_word's words, in its order
    // W -> the words from which is_a1 reaches W, in the order of `words`;
    // made on first use.
    WordLists reaching;
    bool reaching_made = false;

    static const std::vector<std::string>* find(const WordLists& m, std::string_view w) {
      auto it = m.find(w);
      return it == m.end() ? nullptr : &it->second;
    }
    static const std::string* first(const std::vector<std::string>* l) {
      return l && !l->empty() ? &l->front() : nullptr;
    }

    // is_a1's walk from each word: the words it passes are those of
    // is_a1's loop, and a class or synonym of any of them is reached.
    void make_reaching() {
      std::unordered_set<std::string_view> done;
      for (const std::string& w0 : words) {
        if (!done.insert(w0).second) continue;
        std::unordered_set<std::string_view> reached, passed;
        std::string_view word = w0, previous;
        for (;;) {
          for (const WordLists* m : {&after, &before, &classes})
            if (const auto* l = find(*m, word))
              for (const std::string& t : *l)
                if (t != w0 && reached.insert(t).second) reaching[t].push_back(w0);
          const std::string* next = first(find(after, word));
          if (!next) next = first(find(before, word));
          if (!next || *next == previous) {
            next = nullptr;
            if (const auto* l = find(classes, word))
              for (const std::string& c : *l)
                if (c != previous) {
                  next = &c;
                  break;
                }
          }
          if (!next || *next == w0 || !passed.insert(*next).second) break;
          previous = word;
          word = *next;
        }
      }
      reaching_made = true;
    }
  };

  std::shared_ptr<Index> index() const {
    const std::uint64_t v_is0 = version<reactions::is0>(), v_eq0 = version<reactions::eq0>();
    if (index_ && index_->is0_version == v_is0 && index_->eq0_version == v_eq0) return index_;
    auto idx = std::make_shared<Index>();
    idx->is0_version = v_is0;
    idx->eq0_version = v_eq0;
    for (const auto& f : all<reactions::is0>()) {
      idx->classes[f.word].push_back(f.cls);
      idx->words.push_back(f.word);
    }
    for (const auto& f : all<reactions::eq0>()) {
      idx->after[f.word1].push_back(f.word2);
      idx->before[f.word2].push_back(f.word1);
      idx->words.push_back(f.word1);
      idx->words.push_back(f.word2);
    }
    index_ = idx;
    return idx;
  }
  bool each_of(WordLists Index::*lists, std::string_view word, WordFn each) const {
    return each_of(index(), lists, word, each);
  }
  static bool each_of(const std::shared_ptr<Index>& idx, WordLists Index::*lists,
                      std::string_view word, WordFn each) {
    if (const auto* l = Index::find((*idx).*lists, word))
      for (const std::string& w : *l)
        if (each(w)) return true;
    return false;
  }

  mutable std::shared_ptr<Index> index_;
};

// ---- definitions -------------------------------------------------------------

// Records the relation of a semantic definition, a simple statement ending
// in "!" whose verb has the base "be", "mean" or "equal"; true also when the
// relation was present already. False, nothing changed, for anything else.
bool select_sem(Context& ctx, const parser::sent& s);
// The base form "be", "mean" or "equal" of a dictionary verb.
bool sem_pred(const parser::words1& verb, std::string& kind);
// Records Kind between two noun phrases; false when they do not fit it.
bool assert_sem(Context& ctx, const std::string& kind, const parser::nounp1& subject,
                const parser::nounp1& object);
bool assert_is(Context& ctx, const std::string& kind, const parser::nounp1& subject,
               const parser::nounp1& object);
// "be": is0(T1, T2); "equal": eq0(T1, T2); each unless an equal fact is
// there. False for another kind.
bool assert_str_is(relations_facts& rel, std::string_view kind, const std::string& text1,
                   const std::string& text2);
// means(T1, T2) unless an equal fact is there.
void assert_sem1(relations_facts& rel, const std::string& text1, const std::string& text2);

// ---- the semantics file ------------------------------------------------------

inline constexpr std::string_view kSemFile = "sem.kbo";

// Writes every fact to `path`, replacing the file (through a temporary file,
// so a failed write keeps the old one).
void save_relations(const relations_facts& rel, const std::string& path);
// Replaces the table by the facts of `path`. False, the table unchanged,
// when the file does not exist or does not read as a semantics file.
bool load_relations(relations_facts& rel, const std::string& path);

}  // namespace kq::reactions
