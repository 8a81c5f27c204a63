#pragma once
// Small builders for parse trees and their stored forms, and the table
// runner shared by the converter tests.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "syntax/tree.h"
#include "terms/convert.h"
#include "syntax/sterm.h"

namespace kq::terms::testing {

using namespace parser;
namespace st = terms::st;

// A noun word and its stored form.
inline words1 word(const std::string& form) {
  return words1_w{form, form, lexicon::part_n{{}}, 1};
}
inline sterm sword(const std::string& form) { return st::w(form, form, lexicon::part_n{{}}, 1); }

// One-item lists, with the empty separator.
template <class Chain, class Item>
ml<Chain> one(Item item) {
  using Link = typename std::variant_alternative_t<0, typename Chain::Base>;
  return ml<Chain>{0, Chain{Link{"", std::move(item), Chain{nil{}}}}};
}
inline sterm sone(sterm item) { return st::ml(0, st::ll("", std::move(item), st::n())); }

// n(n, Word, n) and its stored form.
inline nounp1 noun(const std::string& form) {
  return nounp1_n{determ{nil{}}, word(form), relcl{nil{}}};
}
inline sterm snoun(const std::string& form) {
  return st::c("np1", {st::a("n"), sword(form), st::a("n")});
}
// n(ml(0, [one noun phrase])) and c("np", [...]).
inline nounp np(nounp1 item) { return nounp_n{one<llnounps>(std::move(item))}; }
inline nounp np(const std::string& form) { return np(noun(form)); }
inline sterm snp(sterm item) { return st::c("np", {sone(std::move(item))}); }
inline sterm snp(const std::string& form) { return snp(snoun(form)); }

// vp(Verb, n, n, n, n) with parts that may be replaced, and c("vp1", ...).
inline verb_phrase vp(const std::string& verb) {
  return verb_phrase{word(verb), dirobj{nil{}}, adv_m{nil{}}, indirobj{nil{}}, adv_m{nil{}}};
}
inline sterm svp(const std::string& verb) {
  return st::c("vp1", {sword(verb), st::a("n"), st::a("n"), st::a("n"), st::a("n")});
}

// A simple statement s(n, s(Subject), p(vp([VerbPhrase])), s("n")).
inline sent statement(nounp subject, verbp1 verb_phrase) {
  return sent_s{adv_m1{nil{}}, subjp{subjp_s{std::move(subject)}},
                predp{predp_p{verbp{verbp_vp{one<llverbps>(std::move(verb_phrase))}}}},
                senttype{senttype_s{"n"}}};
}
inline sterm sstatement(sterm subject, sterm verb_phrase) {
  return st::c("s", {st::a("n"), st::c("sp", {std::move(subject)}),
                     st::c("pp", {st::c("vp", {sone(std::move(verb_phrase))})}),
                     st::c("st", {st::a("n")})});
}

// One row of a converter table: the tree and its stored form.
template <class Tree>
struct Row {
  const char* name;
  Tree tree;
  sterm stored;
};

// Converts every row both ways and expects the other side exactly.
template <class Tree>
void both_ways(const std::vector<Row<Tree>>& rows,
               std::optional<sterm> (*to)(const Tree&, NoStoredForm*),
               std::optional<Tree> (*from)(const sterm&)) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NoStoredForm why;
    auto stored = to(row.tree, &why);
    ASSERT_TRUE(stored.has_value()) << why.what;
    EXPECT_TRUE(*stored == row.stored);
    EXPECT_TRUE(why.what.empty());
    auto tree = from(row.stored);
    ASSERT_TRUE(tree.has_value());
    EXPECT_TRUE(*tree == row.tree);
  }
}

// Stored terms that must not read back.
template <class Tree>
void refused(const std::vector<std::pair<const char*, sterm>>& rows,
             std::optional<Tree> (*from)(const sterm&)) {
  for (const auto& [name, stored] : rows) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(from(stored).has_value());
  }
}

// Trees without a stored form: the conversion fails and names the phrase.
template <class Tree>
void unstorable(const std::vector<std::pair<const char*, Tree>>& rows,
                std::optional<sterm> (*to)(const Tree&, NoStoredForm*)) {
  for (const auto& [name, tree] : rows) {
    SCOPED_TRACE(name);
    NoStoredForm why;
    EXPECT_FALSE(to(tree, &why).has_value());
    EXPECT_FALSE(why.what.empty());
  }
}

}  // namespace kq::terms::testing
