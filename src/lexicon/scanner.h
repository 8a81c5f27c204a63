#pragma once
// The word scanner: one sentence's text to a token list (`tokl`), every word
// looked up in the dictionary and each analysis added to the word table
// (ctx.words, word_table.h).
//
// Front tokens (`fronttoken`), the one tokeniser of the program (the
// dialogue's sentence cutter uses it too): blanks (space, tab, line feed,
// vertical tab, form feed, carriage return, byte 26) are skipped; a token
// that starts with a digit is a number (decimal, "0x"/"0X" hexadecimal,
// "0o"/"0O" octal; a decimal followed by "." or "e"/"E" and then a digit or
// "-" and a digit is a real: digits, "." digits, "e" sign digits; a decimal
// digit run above 4294967295 is a real too); a token that starts with a
// letter is a name (letters, digits, "_"); anything else is one byte.
// Letters are the letters of the Windows-1251 case map: "A"-"Z", "a"-"z"
// and bytes 192-255.
//
// Classification of one front token (`check`), first case wins: the fixed
// signs and the words "not", "nt"; ">" / "<" with a directly following "="
// (`check1`); an integer; a real; a quoted text; "_" an embedded predicate
// call; a capitalised name: a proper name with the capitalised names that
// follow (`scan_pr`), upper-cased, the last word first; "@" a variable or a
// named phrase (`sel_f`); "#" a built-in function call; any other token is a
// dictionary word, looked up lower-cased.
//
// Failure and messages (to ctx.ui's current output, each after a line
// break):
//   ">> Unknown word: " + the word as typed, then the new-word entry
//     (ScanHooks::unknown_word, ScanHooks::add_w); when it gives up the
//     scan fails;
//   "   Quotation marks not closed.", "Syntax error in predicate: _pred(...)",
//   "Syntax error in function: #fun(...)", "Syntax error in variable: @name"
//     (an "@" not followed by a name): reported by scan_error, which moves
//     the dialogue's `pos` by the scanner position and adds `edit_flag`; the
//     scan fails.
// A scan that meets no error gives every token of the text, whatever the
// dictionary's `formflag` was before. Errors raised (kq::RunError): 1030 a
// real beyond the 64-bit range (exponent above 308), 1031 an integer form
// beyond the signed 32-bit range (2147483648 to 4294967295 in decimal, or a
// hexadecimal or octal form that does not fit).
//
// Scanner position: starts at the caller's value (the blanks it removed)
// and grows after each token by the token's length plus its extra count
// (quoted text: content + backslashes + 1; "@" names: name + 1; ">=", "<=":
// 1; proper names: the blanks and words taken after the first; calls: see
// scan_fun). Blanks skipped in front of a token are not counted. Errors are
// reported at the position where the failing token starts.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "syntax/token.h"

namespace kq::lexicon {

inline constexpr std::string_view kUnknownWord = ">> Unknown word: ";
inline constexpr std::string_view kQuotesNotClosed = "   Quotation marks not closed.";
inline constexpr std::string_view kPredSyntax = "Syntax error in predicate: _pred(...)";
inline constexpr std::string_view kFunSyntax = "Syntax error in function: #fun(...)";
inline constexpr std::string_view kVarSyntax = "Syntax error in variable: @name";

// What the scanner asks of the dialogue. The dialogue implements it over its
// engine state and the "Unknown word" dialog; ScanFacts, for tests and the
// developer's tool, holds them itself.
class ScanHooks {
 public:
  // edit_flag: processing stops and the text goes back to the editor.
  virtual bool edit_flag() const = 0;
  virtual void add_edit_flag() = 0;
  // Moves the `pos` fact (the position of the current sentence in the text)
  // by `by`; false when there is no such fact.
  virtual bool move_pos(std::int32_t by) = 0;
  // The new-word entry for `word` as typed: true once the word is stored in
  // the open dictionary, false (after adding edit_flag) when the user gives
  // up. Called again for as long as the look-up still does not find it.
  virtual bool add_w(Context& ctx, const std::string& word) = 0;
  // A word the dictionary does not know, as typed: ">> Unknown word: " and
  // the word after a line break, then add_w's answer. Asked again for as
  // long as the look-up still does not find it.
  virtual bool unknown_word(Context& ctx, const std::string& word);

 protected:
  ~ScanHooks() = default;
};

// The facts held here, the new-word entry a function (none: every word is
// refused).
class ScanFacts final : public ScanHooks {
 public:
  int edit = 0;                     // edit_flag facts
  std::optional<std::int32_t> pos;  // the pos fact
  std::function<bool(Context&, const std::string&)> new_word;
  std::vector<std::string> asked;   // every word add_w was called with

  bool edit_flag() const override { return edit > 0; }
  void add_edit_flag() override { ++edit; }
  bool move_pos(std::int32_t by) override {
    if (!pos) return false;
    *pos += by;
    return true;
  }
  bool add_w(Context& ctx, const std::string& word) override {
    asked.push_back(word);
    if (new_word && new_word(ctx, word)) return true;
    edit = 1;
    return false;
  }
};

// ---- characters and front tokens --------------------------------------------

bool is_digit(char c);
bool is_letter(char c);
// A blank the front-token operation skips.
bool is_blank(char c);
// A front token that is a name: starts with a letter, or is "_".
bool is_name(std::string_view token);

struct FrontToken {
  std::string_view token;  // never empty
  std::string_view rest;   // the text right after it
  std::size_t skipped = 0;  // blanks skipped in front of it
};
// The first token of `text`; nullopt when only blanks are left.
// REQUIRES: text outlives the result (views into it).
std::optional<FrontToken> fronttoken(std::string_view text);

// Leading space, tab and line feed (state::isspace; not carriage return)
// removed, and how many.
struct Skipped {
  std::string_view rest;
  std::int32_t count = 0;
};
Skipped skipspaces(std::string_view text);

// ---- number conversions of the scanner -----------------------------------------

// The whole token as an integer form. Raises RunError 1031 for an integer
// form beyond the signed 32-bit range, whatever its length; nullopt for a
// token that is none.
std::optional<std::int32_t> token_int(std::string_view token);
// The whole token as a real ("NAN" and "INF" in any letter case included).
// Raises RunError 1030 beyond the 64-bit range (however many digits).
std::optional<double> token_real(std::string_view token);

// ---- the scanner ---------------------------------------------------------------

// Sentence starts. The first word of a sentence is capitalised by habit, so
// a first word with a capital first letter and no capital after it ("Does",
// "The", "A"; not "DOES") whose lower-case form is a closed-class dictionary
// word (an article, pronoun or determiner, preposition, conjunction, a form
// of an auxiliary or modal verb, the question adverbs, the "there" of
// "there is") or a command word of
// the reactions may be meant in lower case. Gives the text with that first
// letter in lower case, which the dialogue reads first (the word as a name
// only when that reading fails); nullopt when the first word is no such
// word. Looks the word up in the open dictionary.
std::optional<std::string> lower_case_start(Context& ctx, std::string_view text);
// The same for the first word of the sentence after a command's colon
// ("Forget: The cat sleeps.", "forget sentence: The ..."; not after a
// command with raw arguments): gives the text with that word's first letter
// in lower case, or nullopt. `text` starts with the command in lower case
// (lower_case_start applied first).
std::optional<std::string> lower_case_after_command(Context& ctx, std::string_view text);
// The same for a first word after the colon whose lower-case form is the
// plural of a noun ("Forget: Dogs bark."), which the caller takes only where
// its verb agrees with a plural subject.
std::optional<std::string> plural_after_command(Context& ctx, std::string_view text);
// The closed-class and command-word test of lower_case_start on a word in
// lower case.
bool is_sentence_start_word(Context& ctx, std::string_view lower);
// The first word of `text` in lower case when it has a capital first letter
// and no capital after it ("Three", "Yesterday"; not "I", not "THREE");
// nullopt otherwise. The caller's own tests (a number word, a time or place
// meaning) decide whether it is read both ways.
std::optional<std::string> capitalised_start(std::string_view text);
// The open dictionary holds `lower` (so reading it never asks for a new
// word).
bool in_dictionary(Context& ctx, std::string_view lower);
// The open dictionary holds `lower` as the plural of a noun ("dogs", "men").
bool plural_noun(Context& ctx, std::string_view lower);
// The open dictionary holds `lower` as a preposition ("in", "since").
bool preposition(Context& ctx, std::string_view lower);
// The first word after a command's colon in lower case ("forget: In Paris
// ..." gives "in"); nullopt where `text` is no such command.
std::optional<std::string> word_after_colon(std::string_view text);
// The offset in `text` of its first word (after the blanks).
std::size_t first_word_at(std::string_view text);
// A preposition in lower case first, or first after a command's colon
// ("in Paris John works", "forget: on Monday Mary works"), and a proper
// name of two words or more after it, no comma after the name: the offset
// of the name in `text` and its words as typed.
struct NameAfterPreposition {
  std::size_t at = 0;
  std::vector<std::string_view> words;
};
std::optional<NameAfterPreposition> name_after_preposition(Context& ctx, std::string_view text);
// `text` with the first letter of its first word in lower case.
std::string with_first_lowered(std::string_view text);


// The tokens of `text` (see above); nullopt when the scan fails. Each token's
// end position goes to `positions` when given. A capitalised word that
// starts at the offset `lone_name_at` of `text` is a proper name of its
// own: the capitalised words after it begin the next token.
inline constexpr std::size_t kNoLoneName = static_cast<std::size_t>(-1);
std::optional<onetokl> tokl(Context& ctx, ScanHooks& hooks, std::int32_t pos,
                            std::string_view text,
                            std::vector<std::int32_t>* positions = nullptr,
                            std::size_t lone_name_at = kNoLoneName);

// One token: the token, the text after everything it took, and its extra
// position count beyond the front token's length.
struct Checked {
  onetok token;
  std::string_view rest;
  std::int32_t extra = 0;
};
// Classifies the front token `front` with `rest` the text right after it.
// REQUIRES: rest outlives the result.
std::optional<Checked> check(Context& ctx, ScanHooks& hooks, std::int32_t pos,
                             std::string_view front, std::string_view rest);
// ">" / "<" and a directly following "=".
Checked check1(char sign, std::string_view rest);

// The further capitalised words of a proper name, each put upper-cased in
// front of `names`; gives the text after the last word taken and the
// characters taken (blanks and words).
struct ProperRest {
  std::string_view rest;
  std::int32_t count = 0;
};
ProperRest scan_pr(std::string_view text, stringlist& names);

// The token of "@" + name: f("@" + upper(rest), kind) when the name starts
// with "a"-"z" (kind the leading run of "a"-"z", "0"-"9"), else
// v("@" + upper(name)).
onetok sel_f(std::string_view name);

// A quoted text, `text` starting right after the opening quote: the content
// with each backslash dropped (the next byte kept as it is), the number of
// backslashes dropped, and the text after the closing quote. A quote right
// after a backslash never closes. Reports kQuotesNotClosed and fails when
// there is no closing quote.
struct Quoted {
  std::string content;
  std::int32_t escapes = 0;
  std::string_view rest;
};
std::optional<Quoted> scan_str(Context& ctx, ScanHooks& hooks, std::int32_t pos, char quote,
                               std::string_view text);

// Calls after "_" and "#": the name (any front token, lower-cased) and its
// arguments v("@NAME"), s(Text), i(N), r(R) when "(" follows; "#num(" reads
// no argument. Extra: the name's length without an argument list; 4 for
// "num("; else the name's length + 2 + the blanks removed + the lengths of
// the argument items. Report kPredSyntax / kFunSyntax and fail when the call
// cannot be read.
std::optional<Checked> scan_pred(Context& ctx, ScanHooks& hooks, std::int32_t pos,
                                 std::string_view rest);
std::optional<Checked> scan_fun(Context& ctx, ScanHooks& hooks, std::int32_t pos,
                                std::string_view rest);

// Reports an error at scanner position `pos`: moves the dialogue's pos fact
// by `pos` (when there is one), adds edit_flag and writes a line break and
// the message.
void scan_error(Context& ctx, ScanHooks& hooks, std::string_view message, std::int32_t pos);

}  // namespace kq::lexicon
