#pragma once
// SentenceText: the answering's kb::SentenceWriter over the sentence writer of
// src/writer, with the open dictionary's word forms, the flags of its own,
// program variables as the inference engine's hooks find them, and
// expressions evaluated by the inference engine without bindings. The
// program installs its own when the dialogue state holds the flags.
//
// REQUIRES: the Context outlives the object.

#include "kb/answer.h"
#include "writer/dictionary_forms.h"
#include "writer/sentence_writer.h"

namespace kq::questions {

class SentenceText final : public kb::SentenceWriter {
 public:
  explicit SentenceText(Context& ctx);

  std::optional<std::string> write_sent(Context& ctx, const parser::sent& s) override;
  std::optional<std::string> write_sentterm(Context& ctx, const terms::stkind& part) override;

 private:
  class Values final : public writer::WordValues {
   public:
    explicit Values(Context& ctx) : ctx_(ctx) {}
    std::optional<terms::sterm> proc_var(std::string_view name) override;
    std::optional<double> eval(const terms::sterm& exp) override;

   private:
    Context& ctx_;
  };

  writer::SentenceFlagCounts flags_;
  writer::DictionaryForms forms_;
  Values values_;
  writer::SentenceServices services_;
};

}  // namespace kq::questions
