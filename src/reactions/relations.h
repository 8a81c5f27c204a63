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

#include <string>
#include <string_view>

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
  // here so that a Context can be made without this library.
  bool is0(std::string_view word, std::string_view cls) const override {
    for (const auto& f : all<reactions::is0>())
      if (f.word == word && f.cls == cls) return true;
    return false;
  }
  bool means(std::string_view word, std::string_view kind) const override {
    for (const auto& f : all<reactions::means>())
      if (f.text == word && f.meaning == kind) return true;
    return false;
  }
  bool eq0(std::string_view word1, std::string_view word2) const override {
    for (const auto& f : all<reactions::eq0>())
      if (f.word1 == word1 && f.word2 == word2) return true;
    return false;
  }
  // The walks go over a copy: the callback may change the table. An empty
  // table is not copied (a deque allocates even when empty).
  bool is0_classes(std::string_view word, WordFn each) const override {
    if (all<reactions::is0>().empty()) return false;
    auto facts = all<reactions::is0>();
    for (const auto& f : facts)
      if (f.word == word && each(f.cls)) return true;
    return false;
  }
  bool eq0_after(std::string_view word, WordFn each) const override {
    if (all<reactions::eq0>().empty()) return false;
    auto facts = all<reactions::eq0>();
    for (const auto& f : facts)
      if (f.word1 == word && each(f.word2)) return true;
    return false;
  }
  bool eq0_before(std::string_view word, WordFn each) const override {
    if (all<reactions::eq0>().empty()) return false;
    auto facts = all<reactions::eq0>();
    for (const auto& f : facts)
      if (f.word2 == word && each(f.word1)) return true;
    return false;
  }

  bool each_word(WordFn each) const override {
    if (all<reactions::is0>().empty() && all<reactions::eq0>().empty()) return false;
    auto is0s = all<reactions::is0>();
    auto eq0s = all<reactions::eq0>();
    for (const auto& f : is0s)
      if (each(f.word)) return true;
    for (const auto& f : eq0s)
      if (each(f.word1) || each(f.word2)) return true;
    return false;
  }

  // `is_a`: equal texts, or word2 reached from word1 along eq0 (either
  // order) and is0 steps; ends on cycles.
  bool is_a(std::string_view word1, std::string_view word2) const;

  // The eq and is facts in table order, until `each` returns true.
  using TermFn = FnRef<bool(const terms::sterm&, const terms::sterm&)>;
  bool eq_facts(TermFn each) const;
  bool is_facts(TermFn each) const;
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
