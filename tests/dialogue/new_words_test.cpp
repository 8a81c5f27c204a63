// The new-word entry through scripted answers: what is stored, what is
// written, and the ways out.

#include <gtest/gtest.h>

#include "dialogue/dialogs.h"
#include "dialogue/dialogue_state.h"
#include "lexicon/lexicon.h"
#include "lexicon/word_table.h"
#include "state/state.h"
#include "dialogue/new_words.h"
#include "fixture.h"
#include "lexicon/analysis.h"
#include "lexicon/store.h"
#include "platform/facts/binary_codec.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"
#include "state/windows.h"

namespace kq::dialogue::testing {
namespace {

using lexicon::part;

class NewWordsTest : public DialogueTest {
 protected:
  NewWordsTest() {
    task = ui.add_window({0, 0, 1000, 700}, {0, 0, 1000, 700});
    ctx.state.screencfg.add(state::rect{"task", task, {0, 0, 1000, 700}});
    ctx.dialogue.new_words = &entry;
    ctx.dialogue.dialogs = &dialogs;
  }
  ~NewWordsTest() override {
    ctx.dialogue.new_words = nullptr;
    ctx.dialogue.dialogs = nullptr;
  }

  // Add the word, keep (or edit) it, the part names.
  void add(const std::string& word, const std::string& names) {
    ui.answer_ask(0);
    ui.answer_input(word);
    ui.answer_input(names);
  }
  void forms_ok() { ui.answer_ask(0); }
  void forms_wrong(int number, const std::string& text) {
    ui.answer_ask(1);
    ui.answer_input(std::to_string(number));
    ui.answer_input(text);
  }

  bool stored(const std::string& word, const part& p) {
    return lexicon::check_word(ctx, word, p).has_value();
  }
  std::vector<std::string> parts_chain() {
    std::vector<std::string> out;
    ctx.db->chain_terms(db_selector::cdba, lexicon::kPartsChain, [&](Ref, const std::string& t) {
      out.push_back(facts::to_text(facts::from_binary<part>(t)));
      return false;
    });
    return out;
  }
  std::vector<std::string> box_texts(ui::HeadlessUi::BoxKind kind) {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes())
      if (b.kind == kind) out.push_back(b.title + ": " + b.text);
    return out;
  }

  WordEntry entry;
  UiDialogs dialogs;
  ui::winhandle task;
};

TEST_F(NewWordsTest, EntersTheWordAndTheDialogueGoesOn) {
  add("zork", "v n");
  forms_ok();
  forms_ok();
  std::string out = go("the dog likes the zork.");
  EXPECT_TRUE(stored("zork", part{part_v{}}));
  EXPECT_TRUE(stored("zork", part{part_n{}}));
  EXPECT_NE(out.find(">> Unknown word: zork"), std::string::npos);
  EXPECT_NE(out.find("\n\n You can join several part names with spaces between them."),
            std::string::npos);
  EXPECT_EQ(reactor.texts(), std::vector<std::string>{"the dog likes the zork."});
  EXPECT_EQ(ui.pending_answers(), 0u);
  // The verb's forms were shown and checked before the noun's.
  EXPECT_NE(out.find("\nzork  v([])\n1  zork  v_chars(\"infinitive\")\n2  zorked  "
                     "v_chars(\"past_indefinite\")"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n                                Are all forms correct ?"),
            std::string::npos);
}

TEST_F(NewWordsTest, CheckFormsShowsTheListLines) {
  add("zork", "n");
  forms_ok();
  go("the zork.");
  auto asks = box_texts(ui::HeadlessUi::BoxKind::ask);
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(asks[0], "Unknown word: zork");
  EXPECT_EQ(asks[1],
            "Check forms: zork   n([])\n1  zork  n_chars(\"singular\")\n2  zorks  "
            "n_chars(\"plural\")");
}

TEST_F(NewWordsTest, DoublingAndTokensThatAreNoNames) {
  add("blot", "x , v");
  ui.answer_choose(0);  // Yes: double the end letter
  forms_ok();
  std::string out = go("the dog blots.");
  EXPECT_TRUE(stored("blot", part{part_v{{512}}}));
  EXPECT_NE(out.find("\n\n\n\n                  Must I double end letter?"), std::string::npos);
  EXPECT_NE(out.find("2  blotted  "), std::string::npos) << out;
  // No doubling question for a noun, nor for a word of one letter.
  EXPECT_EQ(check_doubling(ctx, "blot", part{part_n{}}), part{part_n{}});
  EXPECT_EQ(check_doubling(ctx, "t", part{part_v{}}), part{part_v{}});
  EXPECT_EQ(check_doubling(ctx, "bark", part{part_v{}}), part{part_v{}});
}

TEST_F(NewWordsTest, CorrectedPluralIsStoredAsAnIrregularForm) {
  add("zork", "n");
  forms_wrong(2, "zorken");
  forms_ok();
  std::string out = go("the zork.");
  const part p{part_n{{258}}};
  EXPECT_TRUE(stored("zork", p));
  auto plural = lexicon::check_word(ctx, "zorken", p);
  ASSERT_TRUE(plural);
  EXPECT_EQ(plural->base, "zork");
  EXPECT_EQ(plural->form_no, 2);
  EXPECT_TRUE(ctx.words.w_ans.empty());
  // Shown again with the typed plural; the second list shows it too.
  EXPECT_NE(out.find("        No"), std::string::npos);
  EXPECT_NE(out.find("\nzork  n([258])\n1  zork  n_chars(\"singular\")\n2  zorken  "),
            std::string::npos)
      << out;
  auto asks = box_texts(ui::HeadlessUi::BoxKind::ask);
  EXPECT_NE(asks.back().find("2  zorken  n_chars"), std::string::npos);
  // The correction's edit line starts from the generated form.
  bool from_generated = false;
  for (const auto& b : ui.boxes())
    if (b.title == "Correct form" && b.text == "Edit word>> ") from_generated = b.initial == "zorks";
  EXPECT_TRUE(from_generated);
}

TEST_F(NewWordsTest, ACorrectionReplacesTheCodeOfItsForm) {
  add("zork", "n");
  forms_wrong(2, "zorken");
  forms_wrong(2, "");  // no plural after all
  forms_ok();
  go("the zork.");
  EXPECT_TRUE(stored("zork", part{part_n{{2}}}));
  EXPECT_FALSE(lexicon::check_word(ctx, "zorken", part{part_n{{258}}}));
  EXPECT_FALSE(lexicon::check_word(ctx, "zorken", part{part_n{{2}}}));
}

TEST_F(NewWordsTest, CancelledNumberEndsTheCorrectionAndTheEntryStoresNothing) {
  add("zork", "n");
  ui.answer_ask(1);            // No
  ui.answer_input(std::nullopt);  // Cancel at the number
  std::string out = go("the zork.");
  EXPECT_FALSE(stored("zork", part{part_n{}}));
  // The word is still unknown: the dialog comes back, closed: Continue.
  auto asks = box_texts(ui::HeadlessUi::BoxKind::ask);
  ASSERT_EQ(asks.size(), 3u);
  EXPECT_EQ(asks[2], "Unknown word: zork");
  EXPECT_TRUE(ctx.dialogue.facts.has<edit_flag>());
  EXPECT_TRUE(reactor.texts().empty());
}

TEST_F(NewWordsTest, NumberIsAskedAgainUntilItNamesAForm) {
  add("zork", "n");
  ui.answer_ask(1);
  for (const char* n : {"x", "7", "1.5"}) ui.answer_input(std::string(n));
  ui.answer_input("2");
  ui.answer_input("zorken");
  forms_ok();
  go("the zork.");
  EXPECT_TRUE(stored("zork", part{part_n{{258}}}));
}

TEST_F(NewWordsTest, PronounWithItsGroupAndNoFormCheck) {
  add("thon", "pro");
  ui.answer_input("rel");
  go("thon.");
  EXPECT_TRUE(stored("thon", part{part_pro{"rel"}}));
  EXPECT_EQ(box_texts(ui::HeadlessUi::BoxKind::ask).size(), 1u);  // Unknown word only
}

TEST_F(NewWordsTest, AWordAlreadyThereIsNotStoredAgain) {
  add("dog", "n v");  // edited into a word the dictionary holds as a noun
  forms_ok();
  ui.answer_choose(1);  // do not double the g
  forms_ok();
  ui.answer_ask(1);  // then the unknown word again: Continue
  std::string out = go("the zork.");
  EXPECT_NE(out.find("\n This word is already in the dictionary!"), std::string::npos);
  EXPECT_TRUE(stored("dog", part{part_v{}}));
}

TEST_F(NewWordsTest, EqualPartsShareOneTerm) {
  const auto before = parts_chain();
  add("zork", "n");
  forms_ok();
  add("blarg", "n");
  forms_ok();
  go("the zork likes the blarg.");
  EXPECT_TRUE(stored("zork", part{part_n{}}));
  EXPECT_TRUE(stored("blarg", part{part_n{}}));
  EXPECT_EQ(parts_chain(), before);  // n([]) was there already
}

TEST_F(NewWordsTest, WaysOutWithoutStoring) {
  // Continue: edit_flag, the sentence stops.
  ui.answer_ask(1);
  go("the zork.");
  EXPECT_TRUE(ctx.dialogue.facts.has<edit_flag>());
  EXPECT_TRUE(reactor.texts().empty());

  // No "task" rectangle: no dialog at all.
  ctx.state.screencfg.remove_all<state::rect>();
  const auto boxes = ui.boxes().size();
  go("the zork.");
  EXPECT_EQ(ui.boxes().size(), boxes);
  EXPECT_TRUE(ctx.dialogue.facts.has<edit_flag>());
}

// An unknown word in the peer's text waits in no box for the local user:
// it is a line in the message window and an answer to the peer, the word
// cut as a received text is shown, and the text stops at its sentence. The
// local user's own unknown word still opens the entry.
TEST_F(NewWordsTest, AnUnknownWordOfThePeerIsALineAndAnAnswerNotABox) {
  RecordingPeer peer;
  ctx.dialogue.peer = &peer;
  const std::string longest(300, 'z');
  struct Case {
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {"the dog likes the zork. the cat likes the dog.", ">> Unknown word: zork"},
      {"the dog likes the " + longest + ".",
       ">> Unknown word: " + longest.substr(0, 200) + "... (300 characters)"},
  };
  for (const Case& c : cases) {
    ui.message_clear();
    peer.sent.clear();
    inet_dialogue(ctx, c.text);
    EXPECT_TRUE(ui.boxes().empty()) << c.text;
    EXPECT_EQ(ui.message_text(), "\n" + c.line) << c.text;
    EXPECT_EQ(peer.sent, std::vector<std::string>{"#msg(\"" + c.line + "\")"}) << c.text;
    EXPECT_TRUE(reactor.texts().empty()) << c.text;
    EXPECT_FALSE(stored("zork", part{part_n{}}));
  }
  EXPECT_FALSE(ctx.dialogue.from_peer);

  ui.answer_ask(1);  // continue without the word
  const std::string typed = go("the dog likes the " + longest + ".");
  EXPECT_EQ(typed, "\n>> Unknown word: " + longest);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, longest);
  EXPECT_EQ(peer.sent.size(), 1u);
  ctx.dialogue.peer = nullptr;
}

TEST_F(NewWordsTest, EmptyWordEndsTheEntryAndTheDialogComesBack) {
  ui.answer_ask(0);
  ui.answer_input(std::nullopt);  // the word line cancelled
  go("the zork.");
  auto asks = box_texts(ui::HeadlessUi::BoxKind::ask);
  EXPECT_EQ(asks.size(), 2u);
}

TEST(ModifyAnom, Table) {
  struct Case {
    part in;
    int code;
    std::optional<part> out;
  } cases[] = {
      {part{part_n{}}, 258, part{part_n{{258}}}},
      {part{part_n{{258}}}, 258, part{part_n{{258}}}},
      {part{part_n{{258}}}, 2, part{part_n{{2}}}},
      {part{part_n{{2}}}, 258, part{part_n{{258}}}},
      {part{part_v{{512}}}, 260, part{part_v{{260, 512}}}},
      {part{part_v{{259, 512}}}, 3, part{part_v{{3, 512}}}},
      {part{part_pre{}}, 258, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(modify_anom(c.in, c.code), c.out) << facts::to_text(c.in);
}

TEST_F(NewWordsTest, PartNamesAndCodes) {
  struct Case {
    const char* name;
    std::optional<part> p;
  } cases[] = {
      {"v", part{part_v{}}},   {"n", part{part_n{}}},  {"a", part{part_adj{}}},
      {"adv", part{part_adv{}}}, {"p", part{part_pre{}}}, {"c", part{part_c{}}},
      {"pt", part{part_pt{}}}, {"V", std::nullopt},     {"art", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(restore_part1(ctx, c.name), c.p) << c.name;
  EXPECT_EQ(process_an(ctx, "zork", 2, ""), 2);
  EXPECT_TRUE(ctx.words.w_ans.empty());
  EXPECT_EQ(process_an(ctx, "zork", 2, "zorken"), 258);
  EXPECT_EQ(look_an(ctx, "zork", 2, "zorks"), "zorken");
  EXPECT_EQ(look_an(ctx, "zork", 1, "zork"), "zork");
}

TEST_F(NewWordsTest, ShowWordForms) {
  ui.answer_input("dogs");
  ui.answer_input(std::nullopt);  // Cancel ends the command
  show_forms(ctx);
  EXPECT_EQ(ui.message_text(),
            "\n\ndog  n([])\n1  dog  n_chars(\"singular\")\n2  dogs  n_chars(\"plural\")"
            "\n\n  unknown");
}

}  // namespace
}  // namespace kq::dialogue::testing
