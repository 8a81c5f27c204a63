/*
 * Turns a sentence into tokens and helps decide whether a capital at its start marks a name or an
 * ordinary word. tokl cuts the text with fronttoken, has check classify each front token, and
 * moves on by the rest and the extra length that check gives back. check tries its cases in a
 * fixed order and ends at the dictionary, where look_up fills ctx.words and sets the form flag
 * that decides whether the word is known. Errors go through scan_error, whose edit flag makes tokl
 * give no list. The later helpers use the same front tokens to find a first word and return the
 * text with one letter lowered. Tokens and rests are views into the caller's text, which must
 * outlive them.
 */
#include "lexicon/lexicon.h"
#include "lexicon/scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

#include "lexicon/analysis.h"
#include "lexicon/store.h"
#include "lexicon/word_table.h"
#include "lexicon/word_tests.h"
#include "platform/text/case_map.h"
#include "platform/text/numbers.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "state/strings.h"

namespace kq::lexicon {

namespace {

// Raised by token_int for a value above 2147483647.
constexpr int kIntRange = 1031;
// Raised by token_real for a negative exponent beyond 308.
constexpr int kRealRange = 1030;

bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_octal(char c) { return c >= '0' && c <= '7'; }

// A capitalised name: a letter that upper-casing leaves as it is. The
// pronoun "I" is no name wherever it stands.
bool is_capital_name(std::string_view tok) {
  // The test on the letter comes first because a digit or a sign is also left alone by
  // upper-casing.
  return !tok.empty() && is_letter(tok[0]) && text::to_upper(tok[0]) == tok[0] && tok != "I";
}

void write(Context& ctx, std::string_view line) {
  // Without a user interface the message is dropped; the edit flag set by scan_error still tells
  // the caller of the failure.
  if (!ctx.ui) return;
  std::string text = "\n";
  text += line;
  ctx.ui->write(text);
}

// Length of the number token at the start of s (s[0] is a digit).
std::size_t number_length(std::string_view s) {
  const std::size_t n = s.size();
  // A prefix counts only with at least one digit of its base behind it: "0x1F" is one token, while
  // "0x" or "0xg" gives "0" and leaves the letter for the next token.
  if (n > 2 && s[0] == '0') {
    if ((s[1] == 'x' || s[1] == 'X') && is_hex(s[2])) {
      std::size_t i = 3;
      while (i < n && is_hex(s[i])) ++i;
      return i;
    }
    if ((s[1] == 'o' || s[1] == 'O') && is_octal(s[2])) {
      std::size_t i = 3;
      while (i < n && is_octal(s[i])) ++i;
      return i;
    }
  }
  std::size_t i = 0;
  while (i < n && is_digit(s[i])) ++i;
  if (i >= n || !(s[i] == '.' || s[i] == 'e' || s[i] == 'E')) return i;
  // A dot or an "e" belongs to the number only when a digit, or a minus and a digit, follows. So
  // "5." at the end of a sentence gives "5" and leaves the full stop, and "2e5" is one token.
  const bool real = (i + 1 < n && is_digit(s[i + 1])) ||
                    (i + 2 < n && s[i + 1] == '-' && is_digit(s[i + 2]));
  if (!real) return i;
  if (s[i] == '.' && i + 1 < n && is_digit(s[i + 1])) {
    ++i;
    while (i < n && is_digit(s[i])) ++i;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t k = i + 1;
    // A plus sign is accepted here, after a fraction, as in "1.5e+3". Directly after whole digits
    // the test above has already ended the token, so "2e+5" gives "2".
    if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < n && is_digit(s[k])) {
      while (k < n && is_digit(s[k])) ++k;
      // The exponent is taken only once a digit of it is seen: "1.5e" ends as "1.5" and the "e"
      // starts the next token.
      i = k;
    }
  }
  return i;
}

// The magnitude of an integer form: nullopt for a token that is none.
struct Magnitude {
  std::uint64_t value = 0;
  bool overflow = false;
};
// Overflow is kept as a flag instead of giving nullopt, so that token_int can raise an error for a
// number that is too big rather than pass it on as no integer.
std::optional<Magnitude> int_magnitude(std::string_view token) {
  if (token.empty() || !is_digit(token[0])) return std::nullopt;
  std::size_t p = 0;
  text::IntText it;
  // The whole token must be used up: "1.5" is refused here and is left for token_real.
  if (!text::scan_int(token, p, it) || p != token.size() || it.negative) return std::nullopt;
  Magnitude m;
  m.value = it.magnitude;
  m.overflow = it.overflow;
  return m;
}

// i(-N) or r(-R) for the number token after a "-" (the least int32 too).
std::optional<terms::sterm> negated_number(std::string_view token) {
  // 2147483648 fits int32 only with its minus, and token_int would raise an error on it, so this
  // case must come before that call.
  if (auto m = int_magnitude(token); m && !m->overflow && m->value == 2147483648ULL)
    return terms::st::i(std::numeric_limits<std::int32_t>::min());
  // token_int gives 0 to 2147483647, so the negation cannot overflow.
  if (auto i = token_int(token)) return terms::st::i(-*i);
  if (auto r = token_real(token)) return terms::st::r(*r * -1.0);
  return std::nullopt;
}

onetok call_token(bool fun, std::string name, terms::sterml args) {
  if (fun) return onetok_fun{std::move(name), std::move(args)};
  return onetok_pred{std::move(name), std::move(args)};
}

// Reads a predicate or function call after its sign: a name, then optionally arguments in
// brackets. The two kinds differ only in the error message and the token built. Arguments may be
// variables, quoted text and numbers; a nested call or a bare word ends in the syntax error.
std::optional<Checked> scan_call(Context& ctx, ScanHooks& hooks, std::int32_t pos,
                                 std::string_view rest, bool fun) {
  const std::string_view message = fun ? kFunSyntax : kPredSyntax;
  auto fail = [&]() -> std::optional<Checked> {
    scan_error(ctx, hooks, message, pos);
    return std::nullopt;
  };
  const auto nm = fronttoken(rest);
  if (!nm) return fail();
  const auto next = fronttoken(nm->rest);
  // Something must follow the name, even when the call has no brackets: a name that ends the text
  // is a syntax error.
  if (!next) return fail();
  std::string name = text::to_lower(nm->token);
  const auto name_len = static_cast<std::int32_t>(name.size());

  // Without a bracket the call has no arguments and the token just read is given back. It and its
  // rest lie side by side in the same text, so one view over both lengths covers them.
  if (next->token != "(") {
    // The blanks between the name and the next token go.
    std::string_view rest2(next->token.data(), next->token.size() + next->rest.size());
    return Checked{call_token(fun, std::move(name), {}), rest2, name_len};
  }
  // For "num" only the name and the opening bracket are taken, 4 characters when written together;
  // what stands inside is left for tokl to read as ordinary tokens.
  if (name == "num") return Checked{call_token(fun, std::move(name), {}), next->rest, 4};

  terms::sterml args;
  std::int32_t count = 1;
  std::string_view cur = next->rest;
  for (;;) {
    const Skipped sk = skipspaces(cur);
    count += sk.count;
    const auto item = fronttoken(sk.rest);
    if (!item) return fail();
    const std::string_view t = item->token;
    const auto len = static_cast<std::int32_t>(t.size());
    if (t == "@") {
      // Inside a call "@x" becomes the variable "@X" whatever the case of its first letter; the
      // split that sel_f makes is not applied here. An "@" with no name behind it matches no later
      // case and ends in the syntax error.
      if (auto n2 = fronttoken(item->rest); n2 && is_name(n2->token)) {
        args.push_back(terms::st::v("@" + text::to_upper(n2->token)));
        count += static_cast<std::int32_t>(n2->token.size()) + 1;
        cur = n2->rest;
        continue;
      }
    }
    if (t == "\"") {
      if (auto q = scan_str(ctx, hooks, pos, '"', item->rest)) {
        // Content, dropped backslashes and the two quotes add up to the typed length: "a\"b" with
        // its quotes has 3 + 1 + 2 = 6 characters.
        count += static_cast<std::int32_t>(q->content.size()) + q->escapes + 2;
        args.push_back(terms::st::s(std::move(q->content)));
        cur = q->rest;
        continue;
      }
    }
    // Integers are tried before reals, so 3 stays an integer argument and 3.5 goes on to
    // token_real.
    if (auto i = token_int(t)) {
      args.push_back(terms::st::i(*i));
      count += len;
      cur = item->rest;
      continue;
    }
    if (auto r = token_real(t)) {
      args.push_back(terms::st::r(*r));
      count += len;
      cur = item->rest;
      continue;
    }
    if (t == "-") {
      // The minus comes as a token of its own, since a number token starts with a digit. When no
      // number follows it, the call fails.
      if (auto n2 = fronttoken(item->rest)) {
        if (auto v = negated_number(n2->token)) {
          args.push_back(std::move(*v));
          count += static_cast<std::int32_t>(n2->token.size()) + 1;
          cur = n2->rest;
          continue;
        }
      }
    }
    if (t == ")") {
      count += 1;
      return Checked{call_token(fun, std::move(name), std::move(args)), item->rest,
                     name_len + 1 + count};
    }
    // A comma only steps on to the next item and adds no argument.
    if (t == ",") {
      count += 1;
      cur = item->rest;
      continue;
    }
    return fail();
  }
}

// ddic of a word, its analyses into the word table. A word looked up since
// the dictionary last changed is not analysed again: its analyses and what
// ddic left (form flag, an table) come from the memo.
void look_up(Context& ctx, const std::string& w) {
  Lexicon& lx = ctx.lexicon;
  dic_trees(ctx);  // forgets the memo when other trees have come
  if (auto it = lx.memo.scanned.find(w); it != lx.memo.scanned.end()) {
    // Replays what ddic did the first time, so that the caller sees the same word table entries,
    // form flag and anomaly table as after a real look-up.
    const ScannedWord& s = it->second;
    for (const ScannedWord::Analysis& a : s.analyses)
      ctx.words.add(tw{w, a.base, a.cls, a.form_no});
    lx.formflag = s.formflag;
    // The table is replaced only when the first look-up had set it; otherwise the one now in place
    // must stay, as ddic would have left it.
    if (s.an_changed) lx.an = s.an;
    return;
  }
  ScannedWord s;
  // The counter is compared before and after ddic, which also notices a table that was set again
  // to equal contents.
  const std::uint64_t sets = lx.an_sets;
  ddic(ctx, w, [&](const std::string& base, const part& cls, int form_no) {
    ctx.words.add(tw{w, base, cls, form_no});
    s.analyses.push_back({base, cls, form_no});
    // False asks for the next analysis, so that an ambiguous word gets all of its readings.
    return false;
  });
  s.formflag = lx.formflag;
  s.an_changed = lx.an_sets != sets;
  if (s.an_changed) s.an = lx.an;
  // A full memo is emptied whole before the new entry goes in. The only cost is that words are
  // analysed again.
  if (lx.memo.scanned.size() >= DicMemo::kMaxScanned) lx.memo.scanned.clear();
  // Stored only after ddic has returned: an error raised inside it leaves no half-filled entry to
  // be replayed.
  lx.memo.scanned.emplace(w, std::move(s));
}

}  // namespace

// ---- characters and front tokens --------------------------------------------

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A letter is a character that changes under one of the two case maps, so digits, signs and the
// underscore are none.
bool is_letter(char c) { return text::to_upper(c) != c || text::to_lower(c) != c; }

bool is_blank(char c) {
  // fronttoken skips this set, while skipspaces goes by state::isspace; a change here does not
  // reach the blanks that scan_call counts.
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 26;
}

// A lone underscore passes, so "@_" is read as a variable.
bool is_name(std::string_view token) {
  return token == "_" || (!token.empty() && is_letter(token[0]));
}

// Gives the first number, word or single character after the blanks, or nullopt when only blanks
// are left. A word starts with a letter and goes on with letters, digits and underscores: "x_1+2"
// gives "x_1", then "+", then "2". An underscore in front stands alone, which is how check sees
// the sign of a predicate call.
std::optional<FrontToken> fronttoken(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i == text.size()) return std::nullopt;
  const std::string_view s = text.substr(i);
  std::size_t len = 1;
  if (is_digit(s[0])) {
    len = number_length(s);
  } else if (is_letter(s[0])) {
    while (len < s.size() && (is_letter(s[len]) || is_digit(s[len]) || s[len] == '_')) ++len;
  }
  return FrontToken{s.substr(0, len), s.substr(len), i};
}

Skipped skipspaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && state::isspace(text[i])) ++i;
  return Skipped{text.substr(i), static_cast<std::int32_t>(i)};
}

// ---- number conversions --------------------------------------------------------

std::optional<std::int32_t> token_int(std::string_view token) {
  const auto m = int_magnitude(token);
  if (!m) return std::nullopt;
  // Out of range raises an error instead of giving nullopt, so 2147483648 is not quietly read as a
  // real by the callers that try token_real next.
  if (m->overflow || m->value > 2147483647ULL) throw RunError(kIntRange, std::string(token));
  return static_cast<std::int32_t>(m->value);
}

std::optional<double> token_real(std::string_view token) {
  double v = 0;
  if (!text::str_to_real(token, v)) return std::nullopt;
  // The exponent counts in absolute value: 1e-400 is an error too.
  const std::size_t e = token.find_first_of("eE");
  if (e != std::string_view::npos && e + 1 < token.size() && token[e + 1] == '-') {
    long exponent = 0;
    // The sum stops growing once it reaches 100000, so a long run of digits cannot overflow it; it
    // has passed the limit long before.
    for (std::size_t i = e + 2; i < token.size() && is_digit(token[i]); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (token[i] - '0');
    // 1e-308 passes and 1e-309 raises the error.
    if (exponent > 308) throw RunError(kRealRange, std::string(token));
  }
  return v;
}

// ---- the scanner ---------------------------------------------------------------

std::optional<onetokl> tokl(Context& ctx, ScanHooks& hooks, std::int32_t pos,
                            std::string_view text, std::vector<std::int32_t>* positions,
                            std::size_t lone_name_at) {
  onetokl out;
  std::string_view cur = text;
  for (;;) {
    const auto ft = fronttoken(cur);
    if (!ft) break;
    // The token at this offset becomes a name of one word and does not go through check, which
    // would join the capitalised words after it. With offset 0, "Paris John" gives two names
    // instead of one.
    if (static_cast<std::size_t>(ft->token.data() - text.data()) == lone_name_at &&
        is_capital_name(ft->token)) {
      out.push_back(onetok_p{stringlist{text::to_upper(ft->token)}});
      pos += static_cast<std::int32_t>(ft->token.size());
      if (positions) positions->push_back(pos);
      cur = ft->rest;
      continue;
    }
    auto c = check(ctx, hooks, pos, ft->token, ft->rest);
    // Every failing classification has been reported: the sentence is not
    // cut short at it.
    if (!c) return std::nullopt;
    // The extra is what check took beyond the front token, such as the content and closing quote
    // of a text; each recorded position lies behind its token.
    pos += static_cast<std::int32_t>(ft->token.size()) + c->extra;
    out.push_back(std::move(c->token));
    if (positions) positions->push_back(pos);
    cur = c->rest;
  }
  // A set flag voids the list even when every token was classified, also when it was set before
  // this call. Text of blanks alone gives an empty list, not nullopt.
  if (hooks.edit_flag()) return std::nullopt;
  return out;
}

Checked check1(char sign, std::string_view rest) {
  // The "=" must touch the sign: ">=" is one token, "> =" is two.
  const bool eq = !rest.empty() && rest[0] == '=';
  onetok tok = sign == '>' ? (eq ? onetok{onetok_ge{}} : onetok{onetok_greater{}})
                           : (eq ? onetok{onetok_le{}} : onetok{onetok_less{}});
  return Checked{std::move(tok), eq ? rest.substr(1) : rest, eq ? 1 : 0};
}

std::optional<Checked> check(Context& ctx, ScanHooks& hooks, std::int32_t pos,
                             std::string_view front, std::string_view rest) {
  if (front.empty()) return std::nullopt;
  // Only the dictionary step reaches the end of the loop. When unknown_word returns true, the same
  // front token is classified afresh; when it returns false, the scan ends.
  for (;;) {
    // 1. Fixed signs and words.
    if (front.size() == 1) {
      auto fixed = [&](onetok t) { return Checked{std::move(t), rest, 0}; };
      switch (front[0]) {
        case '(': return fixed(onetok_lpar{});
        case ')': return fixed(onetok_rpar{});
        case '+': return fixed(onetok_plus{});
        case '-': return fixed(onetok_minus{});
        case '*': return fixed(onetok_mult{});
        case '/': return fixed(onetok_div{});
        case '=': return fixed(onetok_equal{});
        case ',': return fixed(onetok_comma{});
        case '.': return fixed(onetok_fullstop{});
        case '?': return fixed(onetok_questionmark{});
        case '!': return fixed(onetok_exclmmark{});
        case ';': return fixed(onetok_semicolon{});
        case ':': return fixed(onetok_colon{});
        case '|': return fixed(onetok_eol{});
        case '>':
        case '<': return check1(front[0], rest);
        default: break;
      }
    }
    // The comparison is case-sensitive: "Not" is taken as a proper name further down unless the
    // caller has lowered the start of the sentence.
    if (front == "not") return Checked{onetok_no{}, rest, 0};
    if (front == "nt") return Checked{onetok_nt{}, rest, 0};
    // 2, 3. Numbers.
    if (auto i = token_int(front)) return Checked{onetok_i{*i}, rest, 0};
    if (auto r = token_real(front)) return Checked{onetok_r{*r}, rest, 0};
    // 4. Quoted text.
    if (front == "\"") {
      auto q = scan_str(ctx, hooks, pos, '"', rest);
      if (!q) return std::nullopt;
      // One quote is added, not two as in scan_call, because tokl counts the opening quote as the
      // front token.
      const auto extra = static_cast<std::int32_t>(q->content.size()) + q->escapes + 1;
      return Checked{onetok_s{std::move(q->content)}, q->rest, extra};
    }
    // 5. Embedded predicate call.
    if (front == "_") {
      auto c = scan_pred(ctx, hooks, pos, rest);
      if (c) set_formflag(ctx);
      return c;
    }
    // 6. Proper name.
    if (is_capital_name(front)) {
      // Capitals are settled before the dictionary is asked, so a capitalised word other than "I"
      // is a name even when the dictionary has it.
      stringlist names{text::to_upper(front)};
      const ProperRest pr = scan_pr(rest, names);
      return Checked{onetok_p{std::move(names)}, pr.rest, pr.count};
    }
    // 7. Variable or named phrase.
    if (front == "@") {
      const auto nm = fronttoken(rest);
      if (!nm || !is_name(nm->token)) {
        scan_error(ctx, hooks, kVarSyntax, pos);
        return std::nullopt;
      }
      return Checked{sel_f(nm->token), nm->rest, static_cast<std::int32_t>(nm->token.size()) + 1};
    }
    // 8. Built-in function call.
    if (front == "#") {
      auto c = scan_fun(ctx, hooks, pos, rest);
      if (c) set_formflag(ctx);
      return c;
    }
    // 9. A dictionary word.
    const std::string w = text::to_lower(front);
    look_up(ctx, w);
    // The form flag left by look_up decides, and the token carries the lower-case word. The hook
    // below gets the word as it was typed.
    if (ctx.lexicon.formflag) return Checked{onetok_t{w}, rest, 0};
    if (!hooks.unknown_word(ctx, std::string(front))) return std::nullopt;
  }
}

namespace {

// The verbs whose forms are auxiliaries or modals.
constexpr std::array<std::string_view, 9> kAuxiliaries = {"be",  "have", "do",   "can",  "may",
                                                          "will", "shall", "must", "ought"};
// The question adverbs, and "there" of "there is" (a pronoun there, filed as
// an adverb).
constexpr std::array<std::string_view, 5> kQuestionAdverbs = {"when", "where", "how", "why",
                                                              "there"};
// Determiners that count the noun after them but are adjectives in the
// dictionary ("Few people drive.").
constexpr std::array<std::string_view, 2> kCountingAdjectives = {"few", "several"};
// The words that open a command of the reactions: the command words, the
// first words of the two-word commands and the verbs of the imperatives the
// reactions carry out.
constexpr std::array<std::string_view, 23> kCommandStarts = {
    "add",   "behavior", "block",    "calculate", "call",  "combine",   "contents", "continue",
    "end",   "erase",    "forecast", "forget",    "overwrite", "pause", "remember", "run",
    "solve", "start",    "stop",     "turn",      "use",   "variables", "write"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& words, std::string_view w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

}  // namespace

// Tells whether a capitalised first word may be an ordinary word in lower case: one fitting
// analysis is enough. Nouns and ordinary verbs do not count unless they are among the listed
// command or counting words, so they stay names. The analyses are only looked at; the callback
// adds none to ctx.words.
bool is_sentence_start_word(Context& ctx, std::string_view lower) {
  // A command word counts only when the dictionary has it: the lower-case
  // reading never asks for a new word.
  const bool command = listed(kCommandStarts, lower) || listed(kCountingAdjectives, lower);
  return ddic(ctx, lower, [&](const std::string& base, const part& cls, int) {
    if (cls.is<part_unknown>()) return false;
    if (command) return true;
    if (cls.is<part_art>() || cls.is<part_pro>() || cls.is<part_pre>() || cls.is<part_c>())
      return true;
    // The base is compared, not the typed form, so "was" or "does" counts through "be" or "do".
    if (cls.is<part_v>()) return listed(kAuxiliaries, base);
    if (cls.is<part_adv>()) return listed(kQuestionAdverbs, base);
    return false;
  });
}

namespace {

// A capitalised word with no capital after its first letter.
bool capitalised_only(std::string_view word) {
  if (!is_capital_name(word)) return false;
  for (char c : word.substr(1)) {
    // Digits and underscores are let through; only a further capital letter rules the word out.
    // "Paris" and "A" pass, "NATO" does not.
    if (is_letter(c) && text::to_lower(c) != c) return false;  // capitals throughout
  }
  return true;
}

// `text` with the first letter of `word` (a view into it) in lower case.
std::string first_letter_lowered(std::string_view text, std::string_view word) {
  std::string out(text);
  // The offset is a difference of pointers, so the word must be a view into this very text and not
  // into a copy. Only one character changes and the length stays, so offsets found in the old text
  // hold in the new one.
  const auto at = static_cast<std::size_t>(word.data() - text.data());
  out[at] = text::to_lower(out[at]);
  return out;
}

// `text` with the word `word` (a view into it) in lower case, when it is a
// capitalised word that may be meant so.
std::optional<std::string> lower_case_word(Context& ctx, std::string_view text,
                                           std::string_view word) {
  // The cheap test on the letters comes first and spares other words the walk through the
  // dictionary.
  if (!capitalised_only(word)) return std::nullopt;
  if (!is_sentence_start_word(ctx, text::to_lower(word))) return std::nullopt;
  return first_letter_lowered(text, word);
}

// The front token as a dictionary word in lower case (not a name).
std::optional<std::string> front_word(const std::optional<FrontToken>& ft) {
  if (!ft || is_capital_name(ft->token) || !is_letter(ft->token[0])) return std::nullopt;
  return text::to_lower(ft->token);
}

bool is_colon(const std::optional<FrontToken>& ft) { return ft && ft->token == ":"; }

}  // namespace

// Gives nullopt when the sentence should stay as typed, because it is blank or its first word is
// not one that may be lowered.
std::optional<std::string> lower_case_start(Context& ctx, std::string_view text) {
  const auto ft = fronttoken(text);
  if (!ft) return std::nullopt;
  return lower_case_word(ctx, text, ft->token);
}

std::optional<std::string> capitalised_start(std::string_view text) {
  const auto ft = fronttoken(text);
  if (!ft || !capitalised_only(ft->token)) return std::nullopt;
  return text::to_lower(ft->token);
}

// An analysis of the unknown class does not count, so a word the dictionary merely reports as
// unknown gives false.
bool in_dictionary(Context& ctx, std::string_view lower) {
  return ddic(ctx, lower,
              [](const std::string&, const part& cls, int) { return !cls.is<part_unknown>(); });
}

bool plural_noun(Context& ctx, std::string_view lower) {
  return ddic(ctx, lower, [](const std::string&, const part& cls, int form_no) {
    return cls.is<part_n>() && form_no == 2;
  });
}

bool preposition(Context& ctx, std::string_view lower) {
  return ddic(ctx, lower,
              [](const std::string&, const part& cls, int) { return cls.is<part_pre>(); });
}

// The offset is measured as tokl measures it for its lone name. Blank text gives 0 too, which does
// no harm there because tokl then finds no token to compare.
std::size_t first_word_at(std::string_view text) {
  const auto ft = fronttoken(text);
  return ft ? static_cast<std::size_t>(ft->token.data() - text.data()) : 0;
}

// Lowers the first character without asking the dictionary; a digit or a sign stays as it is.
std::string with_first_lowered(std::string_view text) {
  if (const auto ft = fronttoken(text)) return first_letter_lowered(text, ft->token);
  return std::string(text);
}

namespace {

// The first token of the sentence after a command's colon.
std::optional<FrontToken> word_after_command(std::string_view text) {
  const auto w1 = fronttoken(text);
  const auto word1 = front_word(w1);
  if (!word1) return std::nullopt;
  // This holds whatever follows the first word: the colon of a one-word command, or the second
  // word of a two-word one.
  std::optional<FrontToken> colon = fronttoken(w1->rest);
  if (is_colon(colon)) {
    // A command with raw arguments takes no sentence.
    if (!is_command(*word1) || simple_comm_arg1(*word1)) return std::nullopt;
  } else {
    const auto word2 = front_word(colon);
    // The two words are joined by one blank in lower case, so the spacing in the text does not
    // matter. A word pair that is no command gives nullopt even when a colon follows.
    if (!word2 || !is_command1(*word1 + " " + *word2)) return std::nullopt;
    colon = fronttoken(colon->rest);
    if (!is_colon(colon)) return std::nullopt;
  }
  return fronttoken(colon->rest);
}

}  // namespace

std::optional<std::string> lower_case_after_command(Context& ctx, std::string_view text) {
  const auto first = word_after_command(text);
  if (!first) return std::nullopt;
  return lower_case_word(ctx, text, first->token);
}

// Covers the nouns that lower_case_after_command leaves alone: a capitalised word after the
// command's colon is lowered when one of its analyses is a plural noun.
std::optional<std::string> plural_after_command(Context& ctx, std::string_view text) {
  const auto first = word_after_command(text);
  if (!first || !capitalised_only(first->token)) return std::nullopt;
  if (!plural_noun(ctx, text::to_lower(first->token))) return std::nullopt;
  return first_letter_lowered(text, first->token);
}

std::optional<std::string> word_after_colon(std::string_view text) {
  const auto first = word_after_command(text);
  if (!first || !is_letter(first->token[0])) return std::nullopt;
  return text::to_lower(first->token);
}

std::optional<NameAfterPreposition> name_after_preposition(Context& ctx, std::string_view text) {
  auto first = fronttoken(text);
  // Text that starts with a name, a number or a sign is given up at once. Blank text passes here
  // and fails at the later test on the word.
  if (first && !front_word(first)) return std::nullopt;
  // When the first word is no preposition, the sentence may still start behind a command's colon,
  // so the word there is tried.
  if (first && !preposition(ctx, *front_word(first))) first = word_after_command(text);
  const auto word = front_word(first);
  if (!word || !preposition(ctx, *word)) return std::nullopt;
  NameAfterPreposition name;
  auto ft = fronttoken(first->rest);
  for (; ft && is_capital_name(ft->token); ft = fronttoken(ft->rest)) {
    // The offset is kept for the first name word only and counts from the start of the whole text,
    // command included: 3 for "in Paris John works".
    if (name.words.empty()) name.at = static_cast<std::size_t>(ft->token.data() - text.data());
    name.words.push_back(ft->token);
  }
  // A comma after the name ends the phrase ("in New York, John works").
  if (name.words.size() < 2 || (ft && ft->token == ",")) return std::nullopt;
  return name;
}

// Collects the capitalised words that follow the first name, which is already in the list. Later
// words go in front: with NEW in the list, " York City" makes it CITY, YORK, NEW.
ProperRest scan_pr(std::string_view text, stringlist& names) {
  ProperRest out{text, 0};
  stringlist more;  // in text order; they go in front, last first
  for (;;) {
    const auto ft = fronttoken(out.rest);
    if (!ft || !is_capital_name(ft->token)) break;
    more.push_back(text::to_upper(ft->token));
    // The blanks before each word are counted as well: " York" adds 5. Blanks after the last name
    // are neither counted nor taken.
    out.count += static_cast<std::int32_t>(ft->skipped + ft->token.size());
    out.rest = ft->rest;
  }
  names.insert(names.begin(), std::make_move_iterator(more.rbegin()),
               std::make_move_iterator(more.rend()));
  return out;
}

onetok sel_f(std::string_view name) {
  // A name that opens with a lower-case letter is split by frontlower_1 into a word and a rest,
  // which is upper-cased; other names become a variable as a whole, so "X1" gives "@X1".
  if (!name.empty() && state::is_lower(name[0])) {
    const state::FrontWord fw = state::frontlower_1(name);
    return onetok_f{"@" + text::to_upper(fw.rest), fw.word};
  }
  return onetok_v{"@" + text::to_upper(name)};
}

std::optional<Quoted> scan_str(Context& ctx, ScanHooks& hooks, std::int32_t pos, char quote,
                               std::string_view text) {
  std::size_t at = text.find(quote);
  // A quote right behind a backslash is part of the content, so the search goes on to the next
  // one. The opening quote has already been taken by the caller.
  while (at != std::string_view::npos && at > 0 && text[at - 1] == '\\')
    at = text.find(quote, at + 1);
  if (at == std::string_view::npos) {
    scan_error(ctx, hooks, kQuotesNotClosed, pos);
    return std::nullopt;
  }
  const std::string_view raw = text.substr(0, at);
  Quoted q;
  q.rest = text.substr(at + 1);
  q.content.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\') {
      // The backslash is dropped and the character after it kept as it is, so a backslash and "n"
      // give the letter "n", not a new line. The count lets callers work out the typed length.
      ++q.escapes;
      if (++i == raw.size()) break;
    }
    q.content += raw[i];
  }
  return q;
}

std::optional<Checked> scan_pred(Context& ctx, ScanHooks& hooks, std::int32_t pos,
                                 std::string_view rest) {
  return scan_call(ctx, hooks, pos, rest, false);
}

std::optional<Checked> scan_fun(Context& ctx, ScanHooks& hooks, std::int32_t pos,
                                std::string_view rest) {
  return scan_call(ctx, hooks, pos, rest, true);
}

bool ScanHooks::unknown_word(Context& ctx, const std::string& word) {
  std::string line(kUnknownWord);
  line += word;
  write(ctx, line);
  // The answer of add_w decides whether check tries the word again or gives up the sentence.
  return add_w(ctx, word);
}

void scan_error(Context& ctx, ScanHooks& hooks, std::string_view message, std::int32_t pos) {
  // Without a pos fact the error is still reported; only the cursor stays.
  hooks.move_pos(pos);
  // This flag is what makes tokl return no list, so it is set whether or not the message can be
  // shown.
  hooks.add_edit_flag();
  write(ctx, message);
}

}  // namespace kq::lexicon
