#pragma once
// The new-word entry: an unknown word met by the scanner is entered into the
// dictionary through the Unknown word dialog, the input line, the list of
// part-of-speech names, the doubling question and the check and correction
// of its forms (Check forms), and stored through the dictionary's writer.
// Also the Show word forms command.
//
// The working facts: tmp_str (ctx.state.main) the part names not read yet,
// w_an (ctx.words) the irregular forms typed for the part being entered,
// an (ctx.lexicon), edit_flag (ctx.dialogue.facts), chkfrmdlg_data
// (ctx.dialogue.chkfrm). Every text is written to the current output.
//
// Form codes: kind * 256 + form number (0 no such form, 1 irregular form,
// 512 doubled final consonant). A correction replaces any code of its form
// number, so a list never holds both N and 256 + N.
//
// Errors of the term database while storing pass on (kq::RunError); the
// parts stored before stay stored.
// REQUIRES: ctx.ui is set; the dictionary is open for the look-ups and the
// store (without its trees nothing is stored).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue_state.h"
#include "syntax/part.h"
#include "platform/ui/ui.h"

namespace kq::dialogue {

// The entry as the scanner calls it.
class WordEntry final : public NewWords {
 public:
  bool add_w(Context& ctx, const std::string& word) override;
};

// `add_w`: true when the user chose to add the word (stored or not); false,
// with edit_flag, when the user gave it up or no "task" rectangle is
// remembered.
bool add_w(Context& ctx, const std::string& word);
// `updat`: answer 1 runs the entry (true); any other answer is false.
bool updat(Context& ctx, int answer, const std::string& word, ui::winhandle task);

// `restore_part`: the next recognised name taken off the front of tmp_str
// (unrecognised tokens and a cancelled pronoun group skipped); nullopt
// when no token is left.
std::optional<lexicon::part> restore_part(Context& ctx);
// `restore_part1`: the part of one name ("pro" asks for its group);
// nullopt for any other token or a cancelled group.
std::optional<lexicon::part> restore_part1(Context& ctx, std::string_view name);

// `check_doubling`: for a verb or adjective ending in vowel + consonant,
// the question "Must I double end letter?" (No preselected); Yes gives the
// part with the code list [512]. Otherwise the part unchanged.
lexicon::part check_doubling(Context& ctx, const std::string& word, const lexicon::part& p);
bool str_part(const lexicon::part& p);
lexicon::part str_part1(int answer, const lexicon::part& p);

// `check_unknown`: true unless some analysis of the word has this very
// part; then " This word is already in the dictionary!" and false.
bool check_unknown(Context& ctx, const std::string& word, const lexicon::part& p);
// `add_word` with `check_anom`: the part and its irregular forms (the w_an
// facts of its kind-1 codes, taken out) stored; false when the dictionary's
// trees are not registered or the writer refuses the word. Both stores are
// flushed, the parts store first.
bool add_word(Context& ctx, const std::string& word, const lexicon::part& p);

// `process_an`: the code of one correction: "" gives form_no, any other
// text 256 + form_no and the fact w_an(word, form_no, form).
int process_an(Context& ctx, const std::string& word, int form_no, const std::string& form);
// `look_an`: the text of w_an(word, form_no, _), else `generated`.
std::string look_an(const Context& ctx, const std::string& word, int form_no,
                    const std::string& generated);
struct Form {
  int form_no = 0;
  std::string text;
};
// `ch_forms`: every form the generator gives for word and part, in
// form-number order, with this entry's irregular forms in place.
std::vector<Form> ch_forms(Context& ctx, const std::string& word, const lexicon::part& p);

// `show_w_forms`: the forms shown and checked until the answer is Yes; the
// part with the codes of the corrections. nullopt when a correction fails
// (the entry of this part then stores nothing). Other parts than v, n, adj
// and adv come back unchanged, nothing shown.
std::optional<lexicon::part> show_w_forms(Context& ctx, const std::string& word,
                                          const lexicon::part& p);
// `correct_form`: answer 1 gives the part; 2 runs one correction and gives
// the corrected part (not shown again: show_w_forms loops); any other
// answer or a failed correction nullopt.
std::optional<lexicon::part> correct_form(Context& ctx, int answer, const std::string& word,
                                          const lexicon::part& p);
// `modify_anom`: `code` at the front of the code list, any other code of
// its form number (kind 0 or 1) taken out; the part itself when the list
// holds the code; nullopt for a part without codes.
std::optional<lexicon::part> modify_anom(const lexicon::part& p, int code);

// `show_forms`: asks for words until the empty text (or Cancel) and writes
// every analysis of each with its forms.
void show_forms(Context& ctx);
// `get_all_parts`: tw filled with the analyses of `word`, one per base and
// part.
void get_all_parts(Context& ctx, const std::string& word);
// `show_forms1`: each tw analysis with its forms.
void show_forms1(Context& ctx);

// The lines of the Check forms list for chkfrmdlg_data: "WORD   PART",
// then "N  FORM  NAME" per form. Empty without the fact.
std::vector<std::string> chkfrmdlg_lines(Context& ctx);

// Texts the entry writes (blanks included).
inline constexpr std::string_view kAddWordTitle = "Add word";
inline constexpr std::string_view kEditWordPrompt = "Edit word>> ";
inline constexpr std::string_view kCorrectFormTitle = "Correct form";
inline constexpr std::string_view kAlreadyThere = " This word is already in the dictionary!";

}  // namespace kq::dialogue
