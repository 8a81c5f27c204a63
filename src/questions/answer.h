#pragma once
// Question answering: yes/no questions proved, wh-questions answered by
// their codes, replies as full sentences or short phrases with the verb
// agreed with the subject, answers on place, time and manner from the
// matching modifiers, amounts (sums, counts, minima, maxima, means) and what
// the knowledge base knows about a noun phrase.
//
// Proofs run through the body interpreter (inference/prove.h). The other
// neighbours are reached through the two small interfaces of kb/answer.h
// (kb::SentenceWriter, kb::AnswerChannel) that the layers above install in
// ctx.answers (kb/answer_facts.h).
// REQUIRES: both are installed before any answering call, the knowledge
// base is open (kb/kb.h) and ctx.ui is set.
//
// Failure is the ordinary result (false / nullopt). Run-time errors of the
// engine (RunError 0, 1040, ...) and of the file layer go through to the
// loop that runs the question.
//
// Replies go down the channel one line each ("text\n"), in proof order, or
// one empty line ("\n") when there is nothing to say.

#include <optional>
#include <string>
#include <string_view>

#include "syntax/store.h"
#include "kb/answer.h"
#include "syntax/tree.h"
#include "platform/fn_ref.h"
#include "terms/convert.h"
#include "syntax/sterm.h"

namespace kq {
struct Context;
}

namespace kq::questions {

using inference::el;

// ---- question answering ------------------------------------------------------------

// Answers a question sentence. A yes/no question (type q("g")) succeeds
// when it has a proof and writes nothing; every other question writes its
// answers down the answer stream and succeeds, failing only when its answer
// routine fails (the reactions then say " I don't know.").
// `also`, when given, is another reading of the question (the same code):
// a yes/no question without a proof and a wh-question without answers
// (amounts aside) are asked again with it before the answer is given.
bool query_kb(Context& ctx, const parser::sent& question, const parser::sent* also = nullptr);

// Proves a simple sentence (as a plain statement, whatever its question
// type) or a rule body under `env` (the caller's fresh environment): one
// call of `each` per proof with the answer sentence; the proof's bindings
// stand in env during the call. Fails for every other sentence.
bool proc_unif(Context& ctx, const parser::sent& s, el env,
               FnRef<bool(const parser::sent& answer)> each);

// Writes every stored fact (not rule) with a statement head and a noun
// phrase that unifies with `np` to the current output, one line each.
void know_about(Context& ctx, const parser::nounp1& np);
// Some noun phrase of the sentence unifies with np (no bindings stay).
bool check_nounp(Context& ctx, const parser::sent& s, const parser::nounp1& np);
// The body of a fact: a("true").
bool rule_statem(const terms::sterm& body);

// ---- reply forming ---------------------------------------------------------------

// "short" while flag(1, 1) holds, else "full".
std::string full_short(const Context& ctx);
// The reply text of one answer in a mode: the first usable binding's phrase
// ("short") or the whole sentence ("full"); nullopt for another mode, when
// no binding gives a phrase, or when the writer cannot write it.
std::optional<std::string> form_reply(Context& ctx, const parser::sent& answer, el env,
                                      std::string_view mode);
// The phrase of the first e entry of env whose value converts to a sentence
// part; an environment without entries gives the part of one unbound value.
std::optional<terms::stkind> form_sentterm(Context& ctx, el env);
// The sentence with its first verb agreed with the subject (the sentence
// unchanged when no rule applies).
parser::sent agree_pred(Context& ctx, const parser::sent& s);
// The verb (form number 1) agreed with one subject noun; nullopt when no
// rule covers the noun or the verb has no form 5.
std::optional<parser::words1> agree_verb(Context& ctx, const parser::words1& noun,
                                         const parser::words1& verb);

// ---- amounts ----------------------------------------------------------------------

// Folds the numbers that every proof of `question` binds to `var` by
// `kind` ("amount" sum, "num" count of proofs, "min", "max", "mean"; any
// other name keeps every value and answers with the first) and writes one
// line: the count sentence (kind "num"), else the question's first sentence
// as a statement with var bound to the result in reply_env (mode "q": a
// numeric determiner, "o": a plain number), else "\n". Fails only when
// that line cannot be written. In mode "q" a matched noun phrase without a
// determiner also counts 1 when its noun is singular ("an apple").
bool calc_amount(Context& ctx, std::string_view mode, std::string_view kind, std::string_view var,
                 const parser::sent& question, el reply_env);
// "sa", "doa", "ioa".
bool q_amount(std::string_view code);
// The numbers of one proof folded into `amount`; each proof counts once for
// kind "num". A determiner list without a number counts 1, unless
// `nouns_decide` (a question, whose matched nouns are counted apart: a
// singular one counts 1, a plural one nothing).
void check_num(Context& ctx, std::string_view kind, std::string_view var, el env,
               bool nouns_decide = false);
bool check_num2(Context& ctx, std::string_view kind, const terms::sterm& value, el env,
                bool nouns_decide = false);
// The bare number elements of a determiner list; nullopt for an "or" list.
std::optional<parser::determs> sep_num(const parser::determs& list);
// 1.0 for no elements, else their sum.
std::optional<double> check_num1(Context& ctx, el env, const parser::determs& numbers);
std::optional<double> calc_num(Context& ctx, const parser::determs& numbers, el env, double acc);
void add_amount(Context& ctx, std::string_view kind, double value);
// amount := amount / num_a; false without an amount.
bool put_mean(Context& ctx);
// Binds var in env to the amount (mode "q": c("d1", [ml(0, n), r(X)]), "o":
// r(X)); false for another mode.
bool add_amount_var(Context& ctx, std::string_view mode, std::string_view var, double x, el env);

// ---- answers on place, time and manner, and other wh-questions ---------------------

// One reply line per answer, or one empty line; false only when even the
// empty line cannot be sent.
// With `also`, the answers of that reading when the question has none.
bool form_ans(Context& ctx, const parser::sent& question, const parser::sent* also = nullptr);
// The same, for the answers that hold a modifier of the kind letter.
bool form_ans_am(Context& ctx, const parser::sent& question, std::string_view kind,
                 const parser::sent* also = nullptr);
// "amm" "m", "amt" "t", "amp" "p", "amd" "d".
std::optional<std::string> amtype_str(std::string_view code);
// The answer's "Advm" binding holds a modifier of the kind.
bool check_am_type(Context& ctx, std::string_view kind, el env);
// The modifiers of the kind (plain or negated), in order; nullopt for an
// "or" list.
std::optional<parser::adv_ms> sep_am_type(std::string_view kind, const parser::adv_ms& list);
bool unify_amtype(std::string_view k1, std::string_view k2);
bool is_place_dir(std::string_view k);
bool answer_flag(const Context& ctx);

}  // namespace kq::questions
