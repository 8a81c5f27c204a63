#include "inference/engine.h"
#include "questions/answer_writer.h"

#include "context/context.h"
#include "platform/text/run_error.h"

namespace kq::questions {

SentenceText::SentenceText(Context& ctx)
    : forms_(ctx), values_(ctx), services_(flags_, forms_, values_) {}

std::optional<std::string> SentenceText::write_sent(Context&, const parser::sent& s) {
  return writer::write_sent(services_, "", s);
}

std::optional<std::string> SentenceText::write_sentterm(Context&, const terms::stkind& part) {
  return writer::write_sentterm(services_, "", part);
}

// The value of a declared variable is written in its place (a variable
// that is not declared keeps its name).
std::optional<terms::sterm> SentenceText::Values::proc_var(std::string_view name) {
  return ctx_.inference.hooks().proc_var(name);
}

std::optional<double> SentenceText::Values::eval(const terms::sterm& exp) {
  auto& eng = ctx_.inference;
  inference::Attempt scratch(eng.store());
  auto t = eng.unify_term1(exp, eng.new_env());
  if (!t) return std::nullopt;
  auto v = eng.eval(*t);
  if (!v) return std::nullopt;
  if (eng.store().is_free(*v)) throw RunError(1040);
  return eng.store().real_value(*v);
}

}  // namespace kq::questions
