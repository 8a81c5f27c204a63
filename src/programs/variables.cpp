// Program variables: declarations, assignments and the cycle counters.

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "programs/internal.h"
#include "programs/programs.h"
#include "reactions/reaction.h"
#include "syntax/store.h"

namespace kq::programs {

using dialogue::proc_var;
using terms::sterm;

namespace {

// Declared names are stored through this, so "count" is kept as "COUNT". Only ASCII letters
// change.
std::string upper_name(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Both scope and name must match; a variable of the same name in another block stays.
void remove_var(dialogue::engine_facts& f, const std::string& scope, const std::string& name) {
  detail::remove_where<proc_var>(
      f, [&](const proc_var& v) { return v.scope == scope && v.name == name; });
}

// The whole text has to be a number: "2.5" gives 2.5, while "2.5x" and the empty text give
// nullopt.
std::optional<double> to_real(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtod sets errno only on trouble, so an old value would be mistaken for its own. ERANGE also
  // covers results too small, such as "1e-999", which pass because they are not infinite.
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return std::nullopt;
  // Digits beyond the range of a real: the error of such a typed number.
  if (errno == ERANGE && std::isinf(v)) throw RunError(1030);
  return v;
}

void invalid(Context& ctx) {
  ctx.ui->write("\n");
  ctx.ui->write(" Invalid expression.");
  reactions::put_stop(ctx);
}

// Evaluates and stores; the variable keeps its value when that fails, and
// the assignment fails.
bool sel_assign1(Context& ctx, const std::string& scope, const std::string& name,
                 const sterm& current, const sterm& exp) {
  auto& eng = ctx.inference;
  std::optional<sterm> value;
  {
    // Terms built while evaluating are dropped at the end of this block, so the result is copied
    // out into value as a plain constant.
    inference::Attempt scratch(eng.store());
    auto t = eng.unify_term1(exp, eng.new_env());
    // The current value fixes the type: a real takes eval, a string takes eval_str. A socket
    // variable matches neither branch and ends as an invalid expression.
    if (t && current.is<terms::sterm_r>()) {
      if (auto v = eng.eval(*t)) {
        // An unbound result has no number to read. The throw comes before the old fact is touched.
        if (eng.store().is_free(*v)) throw RunError(1040);
        value = sterm{terms::sterm_r{eng.store().real_value(*v)}};
      }
    } else if (t && current.is<terms::sterm_s>()) {
      if (auto v = eng.eval_str(*t)) value = sterm{terms::sterm_s{*v}};
    }
  }
  if (!value) {
    invalid(ctx);
    return false;
  }
  auto& f = ctx.dialogue.facts;
  // The old value goes only now, once the new one is known.
  remove_var(f, scope, name);
  f.add_front(proc_var{scope, name, *value});
  return true;
}

}  // namespace

// Declaring a name again in the same scope resets it to the type's starting value. On a false
// return, names handled before the bad token stay declared.
bool put_proc_vars(Context& ctx, const std::string& scope, const std::string& type,
                   const lexicon::onetokl& names) {
  auto& f = ctx.dialogue.facts;
  for (const auto& tok : names) {
    const auto* q = tok.get_if<lexicon::onetok_s>();
    if (!q) return false;
    sterm init;
    if (type == "real")
      init = sterm{terms::sterm_r{0.0}};
    else if (type == "string")
      init = sterm{terms::sterm_s{""}};
    else if (type == "socket")
      init = sterm{terms::sterm_n{}};
    else
      return false;
    std::string name = upper_name(q->text);
    remove_var(f, scope, name);
    f.add_front(proc_var{scope, name, init});
  }
  return true;
}

// Searches the open blocks' scopes until one holds the name, and assigns there rather than
// creating a variable. The name is compared as given, so it must already be in upper case.
bool sel_assign(Context& ctx, const std::string& name, const sterm& exp) {
  std::optional<proc_var> found;
  dialogue::get_block_flags(ctx.dialogue.facts, [&](const std::string& scope) {
    found = ctx.dialogue.facts.first<proc_var>(
        [&](const proc_var& v) { return v.scope == scope && v.name == name; });
    // True stops the walk, so the first scope holding the name hides the later ones.
    return found.has_value();
  });
  if (found) return sel_assign1(ctx, found->scope, found->name, found->value, exp);
  ctx.ui->write("\n");
  ctx.ui->write(" Variable is not defined: " + name + ".");
  reactions::put_stop(ctx);
  return false;
}

std::optional<sterm> get_proc_var(const dialogue::engine_facts& f, std::string_view name) {
  // Asked for every variable the prover meets: no variables, no look-up.
  if (f.all<proc_var>().empty()) return std::nullopt;
  // Copied out of the lookup, so the result does not depend on the fact staying in place.
  std::optional<sterm> found;
  dialogue::get_block_flags(f, [&](const std::string& scope) {
    auto v = f.first<proc_var>([&](const proc_var& p) { return p.scope == scope && p.name == name; });
    if (v) found = v->value;
    return v.has_value();
  });
  return found;
}

// Sets the counter when a cycle is entered and leaves it alone on later passes. With text "1" the
// first pass stores 1; if the counter has since become 2, next_cycle_flag keeps the 2.
bool put_cycle_var(Context& ctx, const std::string& scope, const std::string& name,
                   const std::string& text) {
  auto& f = ctx.dialogue.facts;
  // The flag is used up even when the variable is missing, in which case the counter starts from
  // the text after all.
  if (f.remove_first<dialogue::next_cycle_flag>([](const auto&) { return true; })) {
    if (f.first<proc_var>([&](const proc_var& v) { return v.scope == scope && v.name == name; }))
      return true;
  }
  // Parsed before the removal below, so text that is not a number leaves an existing counter as it
  // was.
  auto v = to_real(text);
  if (!v) return false;
  // The step is replaced, so a cycle's facts do not grow with its passes.
  remove_var(f, scope, name);
  f.add_front(proc_var{scope, name, sterm{terms::sterm_r{*v}}});
  return true;
}

namespace detail {

// A variable holding a string or a socket counts as absent here and gives nullopt.
std::optional<double> real_var(const dialogue::engine_facts& f, const std::string& scope,
                               const std::string& name) {
  for (const auto& v : f.all<proc_var>())
    if (v.scope == scope && v.name == name)
      if (const auto* r = v.value.get_if<terms::sterm_r>()) return r->value;
  return std::nullopt;
}

}  // namespace detail

}  // namespace kq::programs
