#pragma once
// Letter classes of the morphology: which single bytes are consonants and
// which vowels. Filled from the `consonant`/`vowel` facts of "alphab.dic"; a
// fact whose text is not exactly one byte never matches a letter. A byte in
// neither class is neither. Comparison is byte for byte (case matters).

#include <array>
#include <cstdint>
#include <string_view>

namespace kq::lexicon {

class Alphabet {
 public:
  // Adds the letter class of a `consonant`/`vowel` fact; texts that are not
  // one byte long are kept out (they can never match a letter).
  void add_consonant(std::string_view letter);
  void add_vowel(std::string_view letter);
  void clear() { cls_.fill(0); }

  bool consonant(char c) const { return cls_[static_cast<unsigned char>(c)] & kConsonant; }
  bool vowel(char c) const { return cls_[static_cast<unsigned char>(c)] & kVowel; }

  // a, e, i, o, u vowels, the other 21 lower-case letters consonants.
  static Alphabet english();

 private:
  static constexpr std::uint8_t kConsonant = 1, kVowel = 2;
  std::array<std::uint8_t, 256> cls_{};
};

}  // namespace kq::lexicon
