/*
 * Sets class bits in a 256-entry byte table, so a letter added as both consonant and vowel answers
 * yes to both questions.
 */
#include "lexicon/alphabet.h"

namespace kq::lexicon {

void Alphabet::add_consonant(std::string_view letter) {
  // The cast keeps bytes above 127 from becoming negative indexes.
  if (letter.size() == 1) cls_[static_cast<unsigned char>(letter[0])] |= kConsonant;
}

void Alphabet::add_vowel(std::string_view letter) {
  if (letter.size() == 1) cls_[static_cast<unsigned char>(letter[0])] |= kVowel;
}

Alphabet Alphabet::english() {
  Alphabet a;
  for (char c = 'a'; c <= 'z'; ++c) {
    std::string_view s(&c, 1);
    if (std::string_view("aeiou").find(c) != std::string_view::npos)
      a.add_vowel(s);
    else
      a.add_consonant(s);
  }
  return a;
}

}  // namespace kq::lexicon
