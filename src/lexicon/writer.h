#pragma once
// The dictionary writer: what every writer of a dictionary pair keeps true.
//
// Adding the word W with the class P: the `part` term equal to P is taken
// from the chain "parts" (or appended once), the key W with its ref goes into
// "ndic", and for every kind-1 code of P (form F, in code-list order) the
// record a(W, P, F, Text) is appended to "anoms" and filed under W in
// "andic1" and under Text in "andic2". So every kind-1 code of a stored word
// has its record, and every record one entry in each of the two trees.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "context/context.h"
#include "syntax/part.h"
#include "platform/termdb/selectors.h"

namespace kq::termdb {
class Engine;
}

namespace kq::lexicon {

// Key length and order of the trees of a new dictionary. No English word of
// the default dictionary is longer than the key length.
inline constexpr std::uint32_t kDicKeyLen = 40;
inline constexpr std::uint32_t kDicOrder = 16;

// Irregular texts of a word, by form number.
using IrregularForms = std::map<int, std::string>;

// Creates an empty pair at `place`: `parts_name` open under cdba and
// `forms_name` open under tdba with the trees "ndic", "andic1" and "andic2"
// (duplicates allowed). An existing database of that name is replaced.
// Raises the engine's kq::RunError (e.g. a selector in use).
void create_dic(termdb::Engine& db, const std::string& parts_name, const std::string& forms_name,
                db_place place, std::uint32_t key_len = kDicKeyLen,
                std::uint32_t order = kDicOrder);

// Writes words into the pair open under cdba / tdba.
// REQUIRES: db and the three tree handles outlive the writer; nobody else
// appends to "parts" while it lives.
class DicWriter {
 public:
  DicWriter(termdb::Engine& db, btree_sel ndic, btree_sel andic1, btree_sel andic2);

  // Stores `word` as `cls`. Returns false, storing nothing, when the word is
  // empty or longer than the key length of "ndic", or when a kind-1 code of
  // the class has no text in `irregular` (texts for other forms are ignored).
  bool add_word(const std::string& word, const part& cls, const IrregularForms& irregular = {});
  // Stores one more text of the kind-1 form `form_no` of `word`, which this
  // writer stored as `cls`: its record comes after the first, so the
  // analysis finds both texts and the forms are written with the first.
  // False, storing nothing, when this writer never stored the class or the
  // class has no such code.
  bool add_second_form(const std::string& word, const part& cls, int form_no,
                       const std::string& text);

  // Commits both databases.
  void flush();

 private:
  termdb::Engine& db_;
  btree_sel ndic_, andic1_, andic2_;
  std::uint32_t ndic_key_len_;
  std::unordered_map<std::string, Ref> parts_;  // binary form -> ref in "parts"
};

// The word entry's store: add_word on the open dictionary (its registered
// trees), then both databases are flushed. False as add_word, or when no
// dictionary is open.
bool add_dic_word(Context& ctx, const std::string& word, const part& cls,
                  const IrregularForms& irregular = {});

}  // namespace kq::lexicon
