#pragma once
// Regular word forms (generation) and their recognition.
//
// Generation reads the anomaly facts an(Kind, FormNo) of the word being formed
// (filled by get_an from the word's code list: code = Kind * 256 + FormNo):
//   an(0, N)  form N does not exist
//   an(1, N)  form N is irregular: its text comes from the anomaly records
//   an(2, _)  the final consonant doubles before "ed", "ing", "er", "est"
// Form numbers: noun 1 singular, 2 plural; verb 1 infinitive, 2 past,
// 3 participle 1, 4 participle 2, 5 third person; adjective and adverb
// 1 initial, 2 comparative, 3 superlative; "be" 1..9 from a fixed list.
//
// Recognition (rmorpho) proposes candidate bases for a typed word by taking a
// regular ending off and undoing the spelling rules; it reads no anomaly facts.
// A candidate is only a proposal: the look-up confirms it by generating.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/alphabet.h"
#include "platform/fn_ref.h"

namespace kq::lexicon {

// The four classes that have forms of their own.
enum class FormClass { n, v, adj, adv };

// One anomaly fact an(Kind, FormNo).
struct AnFact {
  int kind = 0;
  int form_no = 0;
  friend bool operator==(const AnFact&, const AnFact&) = default;
};
using AnTable = std::vector<AnFact>;

// Adds an(Code div 256, Code mod 256) at the end of the table for each code.
void get_an(AnTable& an, const std::vector<std::int32_t>& codes);
// Whether an(Kind, FormNo) holds.
bool has_an(const AnTable& an, int kind, int form_no);

// Where the text of an irregular form comes from: the first anomaly record
// filed under Base whose base is Base, whose class is Cls and whose form
// number is FormNo. Returns false when no record matches.
class IrregularSource {
 public:
  virtual bool irregular_form(std::string_view base, FormClass cls, int form_no,
                              std::string& form) = 0;

 protected:
  ~IrregularSource() = default;
};

// What the form rules read. `an` is changed and put back while participle 2
// is built (the fact set aside is re-added at the front). `irregular` may be
// null: then no irregular record exists.
struct FormRules {
  const Alphabet& alpha;
  AnTable& an;
  IrregularSource* irregular = nullptr;
};

using FormFn = FnRef<bool(int form_no, const std::string& form)>;

// Given-number mode: the one form with that number, or nullopt when it is
// absent or the number lies outside the class's range. Base is not empty.
std::optional<std::string> n_form(const FormRules& r, std::string_view base, int form_no);
std::optional<std::string> v_form(const FormRules& r, std::string_view base, int form_no);
std::optional<std::string> adj_form(const FormRules& r, std::string_view base, int form_no);
std::optional<std::string> adv_form(const FormRules& r, std::string_view base, int form_no);
std::optional<std::string> class_form(const FormRules& r, FormClass cls, std::string_view base,
                                      int form_no);

// All-forms mode: every existing form in ascending number, absent ones
// skipped. Returns whether `each` stopped the walk.
bool n_form(const FormRules& r, std::string_view base, FormFn each);
bool v_form(const FormRules& r, std::string_view base, FormFn each);
bool adj_form(const FormRules& r, std::string_view base, FormFn each);
bool adv_form(const FormRules& r, std::string_view base, FormFn each);
bool class_forms(const FormRules& r, FormClass cls, std::string_view base, FormFn each);

// The fixed forms of "be": be, was, being, been, is, am, are, was, were.
std::optional<std::string> be_form(int form_no);
bool be_form(FormFn each);

// Spelling stems of the regular rules (nullopt: the rule gives no stem).
std::optional<std::string> check_n_end(const Alphabet& a, std::string_view base);
std::optional<std::string> check_v_end(const Alphabet& a, std::string_view base);
std::string check_lett_v(const Alphabet& a, std::string_view base, bool doubles);
std::string check1_lett_v(const Alphabet& a, std::string_view base, bool doubles);

// A candidate analysis of a typed word as a regular form.
struct Candidate {
  std::string base;  // may be empty ("s" gives the empty base)
  FormClass cls = FormClass::n;
  int form_no = 0;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// The candidates of the ten ending trials, in order. Returns whether `each`
// stopped the walk. Keeps no state.
bool rmorpho(const Alphabet& a, std::string_view word, FnRef<bool(const Candidate&)> each);

}  // namespace kq::lexicon
