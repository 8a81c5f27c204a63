#pragma once
// Helpers shared by the files of the sentence programs.

#include <optional>
#include <string>
#include <vector>

#include "dialogue/engine_facts.h"
#include "syntax/tree.h"

namespace kq {
struct Context;
}

namespace kq::programs::detail {

// Removes every fact of kind K that pred accepts.
template <class K, class Pred>
void remove_where(dialogue::engine_facts& f, Pred pred) {
  while (f.template remove_first<K>(pred)) {
  }
}

// The items of a block command's argument: the clauses of b(...), or the
// single clause.
std::vector<parser::cla> items(const parser::sent& arg);
// The text of a keyword-shaped item: a clause whose subject is one noun
// phrase whose word is a quoted text.
std::optional<std::string> keyword(const parser::cla& item);

// The real value of proc_var(Scope, Name, r(R)), the first such.
std::optional<double> real_var(const dialogue::engine_facts& f, const std::string& scope,
                               const std::string& name);

// The condition holds on its first proof against the knowledge base; the
// empty condition holds.
bool condition_holds(Context& ctx, const std::vector<parser::cla>& cond);
bool is_if_end(const parser::sent& s);
bool is_if_start(const parser::sent& s);
// Every proc_var and block_flag of the scope goes.
void drop_scope(dialogue::engine_facts& f, const std::string& scope);

}  // namespace kq::programs::detail
