// The end mark of a sentence type.

#include "writer/sentence_writer.h"

namespace kq::writer {

using namespace parser;

Text write_senttype(std::string text, const senttype& type) {
  if (auto* st = type.get_if<senttype_s>()) {
    if (st->code == "n") return text + ".";
    if (st->code == "e") return text + "!";
    return std::nullopt;
  }
  if (type.is<senttype_q>()) return text + "?";
  return text + ".";  // o, an imperative sentence
}

}  // namespace kq::writer
