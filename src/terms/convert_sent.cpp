// Sentences, rule bodies, sentence types and stored-term kinds.
#include <utility>
#include <variant>

#include "terms/convert.h"
#include "terms/convert_detail.h"

namespace kq::terms {

using namespace parser;
using detail::is_marker;
using detail::no_form;
using detail::tagged;

namespace {

// One converter per sentence alternative; clauses share these structs, so a
// rule body converts its clauses without making sentences of them first.
std::optional<sterm> statement_to(const sent_s& s, const senttype& t, NoStoredForm* why) {
  // Parts are converted in stored order: adverbs, subject, predicate, type. The first part without
  // a stored form ends the conversion, so why is passed to no later converter. Nothing is
  // assembled until all four exist, hence the unchecked dereferences in the return.
  auto adv = adv_m1_list(*s.adv, why);
  if (!adv) return std::nullopt;
  auto subj = subjp_list(*s.subj, why);
  if (!subj) return std::nullopt;
  auto pred = predp_list(*s.pred, why);
  if (!pred) return std::nullopt;
  auto type = senttype_list(t, why);
  if (!type) return std::nullopt;
  return st::c("s", detail::elems(std::move(*adv), std::move(*subj), std::move(*pred),
                                  std::move(*type)));
}
std::optional<sterm> alt_to(const sent_s& s, NoStoredForm* why) {
  // The sentence supplies its own type here. The two-argument sent_list goes straight to
  // statement_to with the caller's type instead.
  return statement_to(s, *s.type, why);
}
std::optional<sterm> alt_to(const sent_l& s, NoStoredForm*) {
  return st::c("l", detail::elems(s.exp));
}
std::optional<sterm> alt_to(const sent_fun& s, NoStoredForm*) {
  return st::c("fun", detail::elems(st::fun(s.name, s.args)));
}
std::optional<sterm> alt_to(const sent_comm& s, NoStoredForm* why) {
  // A command without a sentence has a stored form only with the empty word.
  if (s.arg->is<sent_n>()) {
    // A sentence n has no stored form of its own, so this case must be caught before the recursive
    // call below. An empty word gives comm("", {}), and the empty argument list is what lets the
    // reader restore the n.
    if (!s.word.empty()) return no_form(why, "sent comm(Word, n) with a command word");
    return st::c("comm", detail::elems(st::comm("", {})));
  }
  auto arg = sent_list(*s.arg, why);
  if (!arg) return std::nullopt;
  return st::c("comm", detail::elems(st::comm(s.word, detail::elems(std::move(*arg)))));
}
std::optional<sterm> alt_to(const sent_comm1& s, NoStoredForm* why) {
  // Tokens go through tokl_terml, so a single token other than i, r, s or v rejects the whole
  // command. The comm2 overload below stores its arguments as they are, and the separate outer
  // tags keep the two apart when reading.
  auto toks = tokl_terml(s.tokens, why);
  if (!toks) return std::nullopt;
  return st::c("comm1", detail::elems(st::comm(s.word, std::move(*toks))));
}
std::optional<sterm> alt_to(const sent_comm2& s, NoStoredForm*) {
  return st::c("comm2", detail::elems(st::comm(s.word, s.args)));
}
std::optional<sterm> alt_to(const sent_pred& s, NoStoredForm*) {
  return st::c("pred", detail::elems(st::pred(s.name, s.args)));
}
std::optional<sterm> alt_to(const sent_n&, NoStoredForm* why) { return no_form(why, "sent n"); }
std::optional<sterm> alt_to(const sent_c&, NoStoredForm* why) {
  return no_form(why, "sent c (compound sentence)");
}
std::optional<sterm> alt_to(const sent_b&, NoStoredForm* why) {
  return no_form(why, "sent b (rule body) outside csent_list");
}

// The clause of the same alternative as a sentence read back by sent_list
// (which gives only alternatives that have a clause form).
cla clause_of(sent&& s) {
  // The visitor must compile for every sentence alternative, including those that cla cannot hold.
  // The if constexpr drops the move for those, and a sentence type that becomes a clause type
  // needs no change here.
  return std::visit(
      [](auto&& a) -> cla {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_constructible_v<cla, A>)
          return cla{std::move(a)};
        else
          return cla{};  // not reached: sent_list gives no n, c or b
      },
      std::move(s.base()));
}

}  // namespace

std::optional<sterm> sent_list(const sent& s, NoStoredForm* why) {
  // Overload resolution on the alternative's type picks the alt_to, so a new sentence alternative
  // does not compile until it has one.
  return std::visit([&](const auto& a) { return alt_to(a, why); }, s.base());
}

std::optional<sterm> sent_list(const sent_s& s, const senttype& type, NoStoredForm* why) {
  // s.type is not read on this path; the type argument takes its place in the stored term.
  return statement_to(s, type, why);
}

// Reads back what the alt_to overloads write. The result is nullopt for an unknown tag, a wrong
// element count or a part that does not convert, and no reason is reported in this direction.
std::optional<sent> sent_list(const sterm& t) {
  const auto* c = t.get_if<sterm_c>();
  if (!c || c->elems.empty()) return std::nullopt;
  const sterml& e = c->elems;
  // The statement is the only form with four elements, so it has to be tried before the
  // single-element check below.
  if (const sterml* p = tagged(t, "s", 4)) {
    auto adv = adv_m1_list((*p)[0]);
    if (!adv) return std::nullopt;
    auto subj = subjp_list((*p)[1]);
    if (!subj) return std::nullopt;
    auto pred = predp_list((*p)[2]);
    if (!pred) return std::nullopt;
    auto type = senttype_list((*p)[3]);
    if (!type) return std::nullopt;
    return sent{sent_s{std::move(*adv), std::move(*subj), std::move(*pred), std::move(*type)}};
  }
  if (e.size() != 1) return std::nullopt;
  const sterm& x = e[0];
  // The element of l is taken whatever kind of term it is, whereas the tags below also require a
  // matching inner term.
  if (c->tag == "l") return sent{sent_l{x}};
  if (c->tag == "fun") {
    const auto* f = x.get_if<sterm_fun>();
    if (!f) return std::nullopt;
    return sent{sent_fun{f->name, f->args}};
  }
  if (c->tag == "pred") {
    const auto* f = x.get_if<sterm_pred>();
    if (!f) return std::nullopt;
    return sent{sent_pred{f->name, f->args}};
  }
  // The remaining tags, comm, comm1 and comm2, all wrap one sterm_comm and differ only in how its
  // arguments are read.
  const auto* comm = x.get_if<sterm_comm>();
  if (!comm) return std::nullopt;
  if (c->tag == "comm") {
    // The argument count separates the two stored shapes. One argument is a nested sentence; none
    // is accepted only with an empty word and becomes sent_n. A word without arguments is
    // rejected, just as the writer refuses to produce it.
    if (comm->args.size() == 1) {
      auto arg = sent_list(comm->args[0]);
      if (!arg) return std::nullopt;
      return sent{sent_comm{comm->word, std::move(*arg)}};
    }
    if (comm->word.empty() && comm->args.empty()) return sent{sent_comm{"", sent{sent_n{}}}};
    return std::nullopt;
  }
  if (c->tag == "comm1") {
    auto toks = tokl_terml(comm->args);
    if (!toks) return std::nullopt;
    return sent{sent_comm1{comm->word, std::move(*toks)}};
  }
  if (c->tag == "comm2") return sent{sent_comm2{comm->word, comm->args}};
  return std::nullopt;
}

std::optional<sterm> csent_list(const sent& s, NoStoredForm* why) {
  // Rule bodies must be taken out first, because the alt_to for sent_b reports them as having no
  // stored form.
  if (const auto* b = s.get_if<sent_b>()) return body_list(b->clauses, why);
  return sent_list(s, why);
}

std::optional<sent> csent_list(const sterm& t) {
  // The body is tried first, so the bare marker true reads as a sent_b with no clauses. Other
  // terms that are not a complete chain get a second chance as a single sentence.
  if (auto body = body_list(t)) return sent{sent_b{std::move(*body)}};
  return sent_list(t);
}

std::optional<sterm> body_list(const clal& body, NoStoredForm* why) {
  // Clauses are converted front to back before any chaining, so with several unstorable clauses
  // the first one is reported. The chain itself has to be built from the back.
  std::vector<sterm> stored;
  stored.reserve(body.size());
  for (const auto& clause : body) {
    auto s = std::visit([&](const auto& a) { return alt_to(a, why); }, clause.base());
    if (!s) return std::nullopt;
    stored.push_back(std::move(*s));
  }
  // The chain nests to the right and ends in true. For clauses a, b the loop first makes ","(b,
  // true), then ","(a, ","(b, true)). A single clause still gets its link, ","(a, true), and an
  // empty body is just true.
  sterm chain = st::a("true");
  for (auto it = stored.rbegin(); it != stored.rend(); ++it)
    chain = st::c(",", detail::elems(std::move(*it), std::move(chain)));
  return chain;
}

std::optional<clal> body_list(const sterm& t) {
  clal body;
  const sterm* cur = &t;
  // Walks the tail links with a pointer into t, so the chain is neither copied nor recursed into.
  // A tail that is neither true nor a two-element "," link rejects the whole body, dropping the
  // clauses read so far.
  while (!is_marker(*cur, "true")) {
    const sterml* e = tagged(*cur, ",", 2);
    if (!e) return std::nullopt;
    // Clauses are read with sent_list, not csent_list, so a body nested in the clause position is
    // refused. This also keeps clause_of to alternatives that have a clause form.
    auto s = sent_list((*e)[0]);
    if (!s) return std::nullopt;
    body.push_back(clause_of(std::move(*s)));
    cur = &(*e)[1];
  }
  return body;
}

std::optional<sterm> senttype_list(const senttype& t, NoStoredForm*) {
  if (const auto* s = t.get_if<senttype_s>()) return st::c("st", detail::elems(st::a(s->code)));
  if (const auto* q = t.get_if<senttype_q>()) return st::c("q", detail::elems(st::a(q->code)));
  // Whatever is neither s nor q is written as the bare marker or, which the reader turns into
  // senttype_o.
  return st::a("or");
}

std::optional<senttype> senttype_list(const sterm& t) {
  if (const sterml* e = tagged(t, "st", 1)) {
    // The code must be an atom, but its text is not compared with any list of known codes.
    const auto* a = (*e)[0].get_if<sterm_a>();
    if (!a) return std::nullopt;
    return senttype{senttype_s{a->text}};
  }
  if (const sterml* e = tagged(t, "q", 1)) {
    const auto* a = (*e)[0].get_if<sterm_a>();
    if (!a) return std::nullopt;
    return senttype{senttype_q{a->text}};
  }
  if (is_marker(t, "or")) return senttype{senttype_o{}};
  return std::nullopt;
}

// ---- stored-term kinds ------------------------------------------------------

std::optional<stkind> term_list(const sterm& t) {
  // The tag selects one converter, and the term counts as that kind only if the converter accepts
  // its contents. Of the sentence tags only s is mapped; l, fun, pred and the comm tags are not
  // tried as sentences.
  if (const auto* c = t.get_if<sterm_c>()) {
    const std::string& tag = c->tag;
    if (tag == "s") {
      if (auto x = sent_list(t)) return stkind{stkind_stsent{std::move(*x)}};
    } else if (tag == "sp") {
      if (auto x = subjp_list(t)) return stkind{stkind_stsubjp{std::move(*x)}};
    } else if (tag == "pp") {
      if (auto x = predp_list(t)) return stkind{stkind_stpredp{std::move(*x)}};
    } else if (tag == "do") {
      if (auto x = dirobj_list(t)) return stkind{stkind_stdirobj{std::move(*x)}};
    } else if (tag == "io") {
      if (auto x = indirobj_list(t)) return stkind{stkind_stindirobj{std::move(*x)}};
    } else if (tag == "np") {
      if (auto x = nounp_list(t)) return stkind{stkind_stnounp{std::move(*x)}};
    } else if (tag == "am") {
      if (auto x = adv_m_list(t)) return stkind{stkind_stadv_m{std::move(*x)}};
    } else if (tag == "d") {
      if (auto x = determ_list(t)) return stkind{stkind_stdeterm{std::move(*x)}};
    }
  }
  // Reached by terms that are not compound, by unmapped tags, and also by mapped tags whose
  // converter failed, since the branches above return only on success.
  if (auto w = word_list(t)) return stkind{stkind_stword{std::move(*w)}};
  return std::nullopt;
}

}  // namespace kq::terms
