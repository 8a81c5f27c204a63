/*
 * Turns typed definitions into facts of the relations table, answers walks over that table, and
 * moves it to and from a file. A sentence goes from select_sem to assert_sem, which stores written
 * phrases for "mean" and otherwise leaves the pair to assert_is, where only bare nouns pass. The
 * asserting functions look for an equal fact before adding one, so a repeated definition succeeds
 * without growing the table.
 */
#include "reactions/reactions_state.h"
#include "reactions/relations.h"

#include <utility>

#include "context/context.h"
#include "lexicon/word_text.h"
#include "parser/tense_voice.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "reactions/services.h"
#include "terms/accessors.h"

namespace kq::reactions {

bool relations_facts::is_a(std::string_view word1, std::string_view word2) const {
  // Stands before the empty test, so a word is itself even in an empty table.
  if (word1 == word2) return true;
  // With no is0 and no eq0 fact no walk leads anywhere.
  if (all<reactions::is0>().empty() && all<reactions::eq0>().empty()) return false;
  // With eq0("hound", "dog") and is0("dog", "animal"), "hound" reaches "animal" by way of "dog".
  return parser::is_a1(*this, word1, word2);
}

bool relations_facts::eq_facts(TermFn each) const {
  if (all<reactions::eq>().empty()) return false;
  // Taken before the first call of `each`; the loop walks this local value.
  auto facts = all<reactions::eq>();
  for (const auto& f : facts)
    if (each(f.term1, f.term2)) return true;
  return false;
}
bool relations_facts::is_facts(TermFn each) const {
  if (all<reactions::is>().empty()) return false;
  auto facts = all<reactions::is>();
  for (const auto& f : facts)
    if (each(f.term1, f.term2)) return true;
  return false;
}

// ---- definitions -------------------------------------------------------------------

bool sem_pred(const parser::words1& verb, std::string& kind) {
  // Verbs of another form carry no base to compare. `kind` is written only on a match.
  const auto* w = verb.get_if<parser::words1_w>();
  if (!w) return false;
  for (const char* k : {"be", "mean", "equal"}) {
    if (w->base == k) {
      kind = k;
      return true;
    }
  }
  return false;
}

bool assert_str_is(relations_facts& rel, std::string_view kind, const std::string& text1,
                   const std::string& text2) {
  // The test is for the exact pair in this order: with eq0(a, b) present, "b equals a" still adds
  // eq0(b, a).
  if (kind == "be") {
    if (!rel.is0(text1, text2)) rel.add(reactions::is0{text1, text2});
    return true;
  }
  if (kind == "equal") {
    if (!rel.eq0(text1, text2)) rel.add(reactions::eq0{text1, text2});
    return true;
  }
  return false;
}

void assert_sem1(relations_facts& rel, const std::string& text1, const std::string& text2) {
  if (!rel.means(text1, text2)) rel.add(reactions::means{text1, text2});
}

bool assert_is(Context& ctx, const std::string& kind, const parser::nounp1& subject,
               const parser::nounp1& object) {
  // Gives the noun of a phrase without determiner and attribute, else nullptr. The pointer reaches
  // into the phrase, which must outlive its use.
  auto bare = [](const parser::nounp1& np) -> const parser::words1* {
    const auto* n = np.get_if<parser::nounp1_n>();
    if (!n || !n->det->is<parser::nil>() || !n->attr->is<parser::nil>()) return nullptr;
    return &n->noun.get();
  };
  const parser::words1* w1 = bare(subject);
  const parser::words1* w2 = bare(object);
  if (!w1 || !w2) return false;
  auto t1 = lexicon::word_str(*w1);
  auto t2 = lexicon::word_str(*w2);
  // Both texts must exist before the table is touched, so a failure adds nothing.
  if (!t1 || !t2) return false;
  return assert_str_is(ctx.reactions.relations, kind, *t1, *t2);
}

bool assert_sem(Context& ctx, const std::string& kind, const parser::nounp1& subject,
                const parser::nounp1& object) {
  if (kind == "mean") {
    Neighbours& nb = neighbours(ctx);
    auto t1 = nb.write_nounp1(ctx, subject);
    auto t2 = nb.write_nounp1(ctx, object);
    // The writer puts a blank in front of the first word; a phrase that
    // writes as nothing more is no definition.
    if (t1 && t2 && t1->size() > 1 && t2->size() > 1) {
      // Drops the leading blank: " time" is stored as "time", since means() compares byte for
      // byte.
      assert_sem1(ctx.reactions.relations, t1->substr(1), t2->substr(1));
      return true;
    }
  }
  // A "mean" that could not be written also lands here and ends as false, because assert_str_is
  // knows only "be" and "equal".
  return assert_is(ctx, kind, subject, object);
}

bool select_sem(Context& ctx, const parser::sent& s) {
  const parser::senttype* type = terms::get_senttype(s);
  bool definition_type = false;
  if (type)
    if (const auto* st = type->get_if<parser::senttype_s>()) definition_type = st->code == "e";
  // Verb, subject and object come through nested callbacks, so assert_sem runs only once all three
  // are found.
  return terms::get_pred(s, [&](const parser::words1& verb) {
    std::string kind;
    if (!sem_pred(verb, kind) || !definition_type) return false;
    return terms::get_subjnounp(s, [&](const parser::nounp1& subj) {
      return terms::get_dirobjnounp(
          s, [&](const parser::nounp1& obj) { return assert_sem(ctx, kind, subj, obj); });
    });
  });
}

// ---- the semantics file ------------------------------------------------------------

void save_relations(const relations_facts& rel, const std::string& path) {
  // Names the fact table base, leaving out the parser interface and the cached index.
  const facts::FactTable<reactions::is0, reactions::is, reactions::eq0, reactions::eq,
                         reactions::means>& table = rel;
  facts::save_fact_file(table, path);
}

bool load_relations(relations_facts& rel, const std::string& path) {
  if (!fs::file_exists(path)) return false;
  // Filled apart from `rel`, because a bad line may come after good ones were already read.
  facts::FactTable<reactions::is0, reactions::is, reactions::eq0, reactions::eq, reactions::means>
      loaded;
  try {
    facts::consult_fact_file(loaded, path);
  } catch (const RunError&) {
    // Not a semantics file (a knowledge-base database shares the ".kbo"
    // name): keep the relations there are.
    return false;
  }
  // Assigns the fact table base only; index_ stays, and index() decides by the is0 and eq0
  // versions whether to rebuild it.
  static_cast<decltype(loaded)&>(rel) = std::move(loaded);
  return true;
}

}  // namespace kq::reactions

KQ_FACT_TABLE_DEFINE_MEMBERS(kq::reactions, relations_facts)
