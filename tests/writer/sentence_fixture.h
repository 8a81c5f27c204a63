#pragma once
// The sentence writer's test fixture: the phrase writers' stand-ins with
// flags that record what the sentence writer did to them.

#include "fixture.h"
#include "writer/sentence_writer.h"

namespace kq::writer::testing {

// Counting flags that also remember whether question mode was ever entered.
class RecordingFlags final : public SentenceFlags {
 public:
  int write_q = 0;
  int modal_do = 0;
  int write_q_added = 0;

  bool write_q_flag() const override { return write_q > 0; }
  bool modal_do_flag() const override { return modal_do > 0; }
  bool remove_modal_do_flag() override {
    if (modal_do <= 0) return false;
    --modal_do;
    return true;
  }
  void add_write_q_flag() override {
    ++write_q;
    ++write_q_added;
  }
  void remove_write_q_flags() override { write_q = 0; }
  void add_modal_do_flag() override { ++modal_do; }
  void remove_modal_do_flags() override { modal_do = 0; }
};

class SentenceTest : public ::testing::Test {
 protected:
  RecordingFlags flags;
  FakeForms forms;
  FakeValues values;
  SentenceServices s{flags, forms, values};

  Text sentence(const sent& x, std::string start = "") { return write_sent(s, std::move(start), x); }
};

// A simple sentence with no start adverbial.
inline sent Sent(subjp subj, predp pred, senttype type, adv_m1 adv = adv_m1{nil{}}) {
  return sent_s{std::move(adv), std::move(subj), std::move(pred), std::move(type)};
}
inline senttype Stat() { return senttype_s{"n"}; }
inline senttype Q(std::string code) { return senttype_q{std::move(code)}; }

inline subjp John() { return Subj(NP(N("John"))); }
inline adv_m Here() { return Mods({{AdvA(Adv("here"), "p"), ""}}); }
inline adv_m Home() { return Mods({{AdvA(Adv("home"), "p"), ""}}); }
// The modifiers slot of a question for an adverbial, as the parser names it.
inline adv_m AskedAdv() { return adv_m{named{"Advm"}}; }
inline predp VerbMods(words1 v, adv_m mods) {
  return Pred(verbp1{VP(std::move(v), dirobj{nil{}}, adv_m{nil{}}, indirobj{nil{}}, std::move(mods))});
}

}  // namespace kq::writer::testing
