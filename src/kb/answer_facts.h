#pragma once
// The state of question answering, one member of kq::Context (`answers`):
//   answer_facts   amount(Real)   the running result of an amount
//                                 calculation (one per value for kinds other
//                                 than the five named ones), kept until the
//                                 next calculation
//                  num_a(Real)    the number of values of a mean
//                  answer_flag    the running answer operation sent a line
//   ansfil         the answer file "answer.txt" while it is open
//   writer, channel: the neighbours (answer.h), installed by the
//                  program's start-up or a test; not owned.

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/ui/ui.h"

#include <memory>

namespace kq::kb {

class SentenceWriter;
class AnswerChannel;

struct amount {
  double value = 0;
  KQ_TERM(amount, "amount", value);
};
struct num_a {
  double value = 0;
  KQ_TERM(num_a, "num_a", value);
};
struct answer_flag_fact {
  KQ_TERM(answer_flag_fact, "answer_flag");
};

struct answer_facts : facts::FactTable<amount, num_a, answer_flag_fact> {};

struct Answers {
  answer_facts facts;
  // The open answer file (an fs::TextFile), nullptr while it is closed.
  std::unique_ptr<ui::Ui::Sink> ansfil;
  SentenceWriter* writer = nullptr;
  AnswerChannel* channel = nullptr;
};

}  // namespace kq::kb
