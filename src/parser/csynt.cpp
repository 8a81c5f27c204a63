// The parse entry and the compound-sentence rules.

#include "parser/csynt.h"

#include <type_traits>
#include <utility>

#include "parser/expression.h"
#include "parser/phrase.h"

namespace kq::parser {

sent cla_sent(const cla& clause) {
  return std::visit([](const auto& alt) { return sent{alt}; }, clause.base());
}

namespace {
// Constructibility alone does not decide: nil is ruled out by name, so an empty sentence has no
// clause. has_clause and both cla_sent overloads share this test and so agree.
template <class A>
constexpr bool kHasClause = std::is_constructible_v<cla, A> && !std::is_same_v<A, nil>;

// Whether cla_sent gives a clause of `s` (without making it).
bool has_clause(const sent& s) {
  return std::visit([](const auto& alt) { return kHasClause<std::decay_t<decltype(alt)>>; },
                    s.base());
}
}  // namespace

std::optional<cla> cla_sent(const sent& s) {
  return std::visit(
      [](const auto& alt) -> std::optional<cla> {
        using A = std::decay_t<decltype(alt)>;
        if constexpr (kHasClause<A>) {
          return cla{alt};
        } else {
          return std::nullopt;
        }
      },
      s.base());
}

// The visitor takes its alternative by non-const reference so that it can be moved; after a
// success `s` holds a moved-from value and must not be read.
std::optional<cla> cla_sent(sent&& s) {
  return std::visit(
      [](auto& alt) -> std::optional<cla> {
        using A = std::decay_t<decltype(alt)>;
        if constexpr (kHasClause<A>) {
          return cla{std::move(alt)};
        } else {
          return std::nullopt;
        }
      },
      s.base());
}

// Walks back over line ends to the last real token. "?" and then a line end gives true; no tokens,
// or line ends alone, give false.
bool ends_in_question_mark(const onetokl& tokens) {
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    if (it->is<lexicon::onetok_eol>()) continue;
    return it->is<lexicon::onetok_questionmark>();
  }
  return false;
}

bool is_question(const sent& s) {
  const auto* st = s.get_if<sent_s>();
  return st && st->type->is<senttype_q>();
}

namespace {

// The first verb of a verb phrase list, and the "do" word of a negation
// before it ("does not bark"), else nullptr.
const words1_w* first_verb(const verbp1& item, const std::string** do_word) {
  if (const auto* vp = item.get_if<verb_phrase>()) return vp->verb->get_if<words1_w>();
  if (const auto* no = item.get_if<verbp1_no>()) {
    // With nested negations the innermost non-empty text wins, since the recursion runs after this
    // assignment.
    if (!no->text.empty()) *do_word = &no->text;
    return first_verb(*no->vp, do_word);
  }
  if (const auto* f = item.get_if<verbp1_fvp>()) return first_verb(*f->vp, do_word);
  return nullptr;
}

}  // namespace

bool told_of_plural_subject(const sent& s) {
  const sent_s* st = s.get_if<sent_s>();
  // For a rule only its first clause counts; if that is no cla_s, `st` is null and the next test
  // answers false.
  if (const auto* c = s.get_if<sent_c>()) st = c->first->get_if<cla_s>();
  if (!st || !st->type->is<senttype_s>() || st->subj->is<nil>()) return false;
  // Beside a name the word is a name too ("Brooks and Ann sing.").
  if (any_subject_phrase(*st->subj, [](const nounp1_n& n) { return n.noun->is<words1_p>(); }))
    return false;
  const verbp* v = nullptr;
  if (const auto* p = st->pred->get_if<predp_p>()) v = &*p->vp;
  const auto* list = v ? v->get_if<verbp_vp>() : nullptr;
  const auto* link = list ? list->list->chain->get_if<ll<verbp1, llverbps>>() : nullptr;
  if (!link) return false;
  const std::string* do_word = nullptr;
  const words1_w* verb = first_verb(*link->item, &do_word);
  if (!verb || !verb->cls.is<lexicon::part_v>()) return false;
  if (do_word && *do_word == "does") return false;
  // The passive flag is cleared first so that a passive verb is compared by its bare form number.
  // Form 5 is refused for any verb, forms 2, 6 and 8 for "be" only.
  const int form = verb->form_no & ~kPassive;
  if (form == 5) return false;
  return verb->base != "be" || (form != 2 && form != 6 && form != 8);
}

namespace {
bool is_question_without_subject(const sent& s) {
  return is_question(s) && s.as<sent_s>().subj->is<nil>();
}
}  // namespace

std::optional<sent> read_sentence(Grammar& g, const onetokl& tokens, Wanted wanted,
                                  bool lowered_after_colon) {
  const bool question = ends_in_question_mark(tokens);
  std::optional<sent> got;
  g.run([&] {
    return csynt::s_sentence2(g, tokens, [&](Toks rest, sent&& s) {
      // Only the end of the sentence may follow: nothing is dropped.
      if (!tom1(rest)) return false;
      // What ends in "?" is asked, never told.
      if (question && !is_question(s)) return false;
      // With Wanted::told a sentence in "?" gets no reading: statements fail the test above and
      // questions fail this one.
      if (wanted != Wanted::any && is_question(s) != (wanted == Wanted::question)) return false;
      if (lowered_after_colon) {
        const auto* c = s.get_if<sent_comm>();
        if (c && is_question_without_subject(*c->arg)) return false;
      }
      got = std::move(s);
      return true;
    });
  });
  return got;
}

void report_rejected(ParseReport& report, bool too_complex) {
  report.add_edit_flag();
  report.new_line();
  report.write(too_complex ? kTooComplex : kNotUnderstood);
}

std::optional<sent> parse(Grammar& g, const onetokl& tokens, ParseReport& report) {
  auto got = read_sentence(g, tokens);
  if (!got) report_rejected(report, g.limit_hit());
  return got;
}

}  // namespace kq::parser

namespace kq::parser::csynt {

namespace {

bool is_semicolon(Toks t) { return at<lexicon::onetok_semicolon>(t); }

// The first reading of s_sentence1 as a clause, or nullopt.
std::optional<std::pair<Toks, cla>> first_clause(Grammar& g, Toks t) {
  std::optional<std::pair<Toks, cla>> got;
  synt::s_sentence1(g, t, [&](Toks rest, sent&& s) {
    auto c = cla_sent(std::move(s));
    // A refusal asks s_sentence1 for its next reading, so the first one that is a clause is kept.
    if (!c) return false;
    got.emplace(rest, std::move(*c));
    return true;
  });
  return got;
}

}  // namespace

Toks ignore_if(Toks t) { return word_is(t, "if") ? t.subspan(1) : t; }

std::optional<Toks> s_cc1(Toks t) {
  if (!word_is(t, "if")) return std::nullopt;
  return t.subspan(1);
}

std::optional<Toks> s_cc2(Toks t) {
  if (t.size() < 3) return std::nullopt;
  if (word_is(t, "so") && word_is(t.subspan(1), "as") && word_is(t.subspan(2), "to"))
    return t.subspan(3);
  if (word_is(t, "in") && word_is(t.subspan(1), "order") && word_is(t.subspan(2), "to"))
    return t.subspan(3);
  return std::nullopt;
}

// Tries each position from the left, so a later connective stays in the second part. With two
// tokens before "in order to", i is 2: the first part has 2 tokens and the second starts at index
// 5.
std::optional<std::pair<Toks, Toks>> srch_so_as(Toks t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (auto after = s_cc2(t.subspan(i))) return std::pair{t.first(i), *after};
  }
  return std::nullopt;
}

std::pair<clal, Toks> s_clalist1(Grammar& g, Toks t) {
  Enter e(g);
  clal out;
  while (is_semicolon(t)) {
    auto next = first_clause(g, t.subspan(1));
    if (!next) break;  // the list ends in front of this ";"
    out.push_back(std::move(next->second));
    // `t` moves only past a clause that was read, so a failing ";" stays at the front of the
    // returned rest for the caller to judge.
    t = next->first;
  }
  return {std::move(out), t};
}

bool s_clalist(Grammar& g, Toks t, Out<clal> k) {
  Enter e(g);
  return synt::s_sentence1(g, t, [&](Toks r1, sent&& s) {
    auto c = cla_sent(std::move(s));
    if (!c) return false;
    // Only the first clause can be read anew when k refuses; for each such reading s_clalist1
    // gives just one reading of the rest.
    auto [more, rest] = s_clalist1(g, r1);
    more.insert(more.begin(), std::move(*c));
    return k(rest, std::move(more));
  });
}

// What follows the first clause picks the form: "if" a rule, ";" a list, anything else a simple
// sentence. The choice is final, as no branch falls through to the next.
bool s_cla(Grammar& g, Toks t, sent&& first, Out<sent> k) {
  Enter e(g);
  // The clause of `first` is made only where it goes into the result.
  if (!has_clause(first)) return false;
  if (auto after = s_cc1(t)) {
    // A copy, not a move: the lambda may run for several readings of the conditions, and each
    // needs the clause. The has_clause test above makes the dereference valid.
    const cla fc = *cla_sent(first);
    return s_clalist(g, *after, [&](Toks rest, const clal& conds) {
      return tom(rest) && k(rest, sent{sent_c{fc, conds}});
    });
  }
  if (is_semicolon(t)) {
    auto [more, rest] = s_clalist1(g, t);
    // Exactly one token, the full stop, may be left. For "A; B; C." s_clalist1 gives B and C, and
    // A is then put in front.
    if (rest.size() != 1 || !rest.front().is<lexicon::onetok_fullstop>()) return false;
    more.insert(more.begin(), *cla_sent(first));
    return k(rest, sent{sent_b{std::move(more)}});
  }
  return tom1(t) && k(t, std::move(first));
}

bool s_sentence(Grammar& g, Toks t, Out<sent> k) {
  Enter e(g);
  // The first reading is the only one: k has it where it is made, and the
  // search stops whatever k says.
  bool found = false, accepted = false;
  synt::s_sentence1(g, t, [&](Toks r1, sent&& first) {
    return s_cla(g, r1, std::move(first), [&](Toks rest, sent&& s) {
      // A reading short of the end is refused, which sends the search on; `found` is set only for
      // one that reaches it.
      if (!tom(rest)) return false;
      found = true;
      accepted = k(rest, std::move(s));
      return true;
    });
  });
  if (found) return accepted;

  // The purpose form: the goal after the connective, the means before it.
  auto split = srch_so_as(t);
  if (!split) return false;
  const Toks before = split->first, after = split->second;
  // The goal is read first though it stands last, and becomes the head: "A so as to B" gives the
  // same tree shape as "B if A". The tokens after the goal go to k untested, so k must check for
  // the end.
  return synt::s_sentence1(g, after, [&](Toks rest, const sent& goal) {
    auto gc = cla_sent(goal);
    if (!gc) return false;
    return s_clalist(g, before, [&](Toks means_rest, const clal& means) {
      // The means must take up all the tokens before the connective.
      return means_rest.empty() && k(rest, sent{sent_c{*gc, means}});
    });
  });
}

std::optional<std::pair<std::string, Toks>> s_command(Toks t) {
  if (t.size() < 3 || !t[2].is<lexicon::onetok_colon>()) return std::nullopt;
  const std::string* w1 = word_at(t);
  const std::string* w2 = word_at(t.subspan(1));
  if (!w1 || !w2) return std::nullopt;
  std::string word = *w1 + " " + *w2;
  if (!is_command1(word)) return std::nullopt;
  return std::pair{std::move(word), t.subspan(3)};
}

bool sel_comm_arg(Grammar& g, const std::string& word, Toks t, Out<sent> k) {
  Enter e(g);
  if (tom(t)) return k(t, sent{sent_comm{word, sent{nil{}}}});
  if ((!t.empty() && simple_comm_arg(word, t.front())) || simple_comm_arg1(word)) {
    CommArg a = s_comm_arg(t);
    return k(a.rest, sent{sent_comm1{word, a.args}});
  }
  // This s_sentence is the one of this module, so a two-word command can take a rule or a clause
  // list, where synt::sel_comm_arg calls the main sentence rule.
  return s_sentence(g, t, [&](Toks rest, sent&& s) {
    return k(rest, sent{sent_comm{word, std::move(s)}});
  });
}

bool s_sentence2(Grammar& g, Toks t, Out<sent> k) {
  Enter e(g);
  if (t.size() >= 3 && t[1].is<lexicon::onetok_colon>() && t[2].is<lexicon::onetok_equal>()) {
    if (const auto* v = t[0].get_if<lexicon::onetok_v>()) {
      auto exp = s_exp1(g, t.subspan(3));
      // The assignment must fill the sentence here. If more tokens follow, s_sentence has
      // s_sentence1 read it again and hands those tokens to s_cla.
      if (exp && tom1(exp->rest))
        return k(exp->rest, sent{sent_comm2{":=", {terms::st::s(v->name), exp->exp}}});
    }
  }
  // Once the word pair and colon match, a failing argument fails the whole sentence; s_sentence is
  // not tried.
  if (auto cmd = s_command(t)) return sel_comm_arg(g, cmd->first, cmd->second, k);
  return s_sentence(g, t, k);
}

}  // namespace kq::parser::csynt
