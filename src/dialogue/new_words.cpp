/*
 * Leads an unknown word through the dialogs that describe it and stores it, and also lists the
 * forms of known words. add_w asks what to do; updat then puts the typed part names into tmp_str,
 * from which restore_part takes one at a time. For each part show_w_forms and correct_form loop
 * until the forms are accepted, leaving a code in the part and the typed text in w_an. add_word
 * joins the two again by form number, so w_an has to survive from the correction to the store and
 * be empty when the next part starts.
 */
#include "dialogue/new_words.h"
#include "dialogue/dialogue_state.h"
#include "lexicon/lexicon.h"
#include "lexicon/word_table.h"
#include "state/state.h"

#include <algorithm>

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogs.h"
#include "lexicon/analysis.h"
#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "lexicon/writer.h"
#include "platform/facts/text_codec.h"
#include "platform/text/numbers.h"
#include "state/registry.h"
#include "state/windows.h"

namespace kq::dialogue {

using lexicon::part;

namespace {

constexpr std::string_view kPartList =
    "\n v   - verb,   n - noun,        a - adjective,"
    "\n adv - adverb, p - preposition, c - conjunction,"
    "\n pro - pronoun(pers'onal,      pos'sessive,    refl'exive,"
    "\n               demo'nstrative, int'errogative, rel'ative,"
    "\n               conj'unctive,   def'ining,      indef'inite,"
    "\n               neg'ative),"
    "\n\n You can join several part names with spaces between them.";
constexpr std::string_view kPartPrompt =
    " Input part of speech >>\n\n"
    "v-verb, n-noun, a-adjective, adv-adverb,\np-preposition, c-conjunction, pro-pronoun.\n\n"
    "You can join several part names with spaces between them.";
constexpr std::string_view kGroupPrompt =
    "Group - ?\n\npers'onal, pos'sessive, refl'exive,\ndemo'nstrative, int'errogative, "
    "rel'ative,\nconj'unctive, def'ining, indef'inite,\nneg'ative.\n\n";
constexpr std::string_view kDoubleQuestion = "\n\n\n\n                  Must I double end letter?";
constexpr std::string_view kAllCorrect = "\n                                Are all forms correct ?";
constexpr std::string_view kNumberPrompt = " Input the number of wrong form >>  ";
constexpr std::string_view kEmptyHint = "\n Input empty string if word has no form with this number.";
constexpr std::string_view kShowFormsPrompt = "Input word or empty string to exit: ";

void write(Context& ctx, std::string_view text) { ctx.ui->write(text); }

// The pointer leads into the part that was passed, so callers edit the list in place and work on a
// copy when the original must stay. Null means a part without a code list.
lexicon::intlist* codes(part& p) {
  if (auto* x = p.get_if<lexicon::part_v>()) return &x->codes;
  if (auto* x = p.get_if<lexicon::part_n>()) return &x->codes;
  if (auto* x = p.get_if<lexicon::part_adj>()) return &x->codes;
  if (auto* x = p.get_if<lexicon::part_adv>()) return &x->codes;
  return nullptr;
}

bool has_forms(const part& p) { return lexicon::part_codes(p) != nullptr; }

ui::winhandle task_window(const Context& ctx) {
  // Without a remembered rectangle the dialogs get a default handle; add_w makes this look-up
  // itself because it treats the missing rectangle as giving up.
  auto r = state::get_rect(ctx.state.screencfg, "task", "normal");
  return r ? r->win : ui::winhandle{};
}

// The header line of a word: "\nWORD  PART".
std::string header_line(const std::string& word, const part& p) {
  return "\n" + word + "  " + facts::to_text(p);
}

std::string form_name(const part& p, int form_no, const std::string& word) {
  auto name = lexicon::restore_chars(p, form_no, word);
  return name ? facts::to_text(*name) : std::string();
}

// "N  FORM  NAME", without the line break.
std::string form_text(const part& p, int form_no, const std::string& form,
                      const std::string& word) {
  return std::to_string(form_no) + "  " + form + "  " + form_name(p, form_no, word);
}

void put_tmp_str(Context& ctx, std::string text) {
  // restore_part reads the first tmp_str fact, so an older one left behind would be read instead
  // of the new text.
  ctx.state.main.remove_all<state::tmp_str>();
  ctx.state.main.add(state::tmp_str{std::move(text)});
}

void remove_w_an(Context& ctx, const std::string& word, int form_no) {
  auto& v = ctx.words.w_ans;
  // All matches go, because look_an returns the first one it finds and a stale form would hide the
  // new one.
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const lexicon::w_an& a) {
                           return a.base == word && a.form_no == form_no;
                         }),
          v.end());
}

// The number of a wrong form: a whole number the dictionary names a form
// of this part and word by. nullopt when the user cancels (or leaves the
// line empty): the correction then ends.
std::optional<int> ask_form_number(Context& ctx, const std::string& word, const part& p) {
  const ui::winhandle task = task_window(ctx);
  for (;;) {
    std::string text = dlg_myinpline_Create(ctx, task, kCorrectFormTitle, kNumberPrompt, "");
    if (text.empty()) return std::nullopt;
    std::int32_t n = 0;
    // Text that is no number, or a number the part has no form name for, brings the same prompt
    // back; only an empty line leaves the loop without a number.
    if (text::str_to_int(text, n) && lexicon::restore_chars(p, n, word)) return n;
  }
}

}  // namespace

bool WordEntry::add_w(Context& ctx, const std::string& word) { return dialogue::add_w(ctx, word); }

bool add_w(Context& ctx, const std::string& word) {
  auto task = state::get_rect(ctx.state.screencfg, "task", "normal");
  // With no task rectangle no dialog is shown, and the answer 2 stands for giving up.
  int answer = task ? dialogs(ctx).unknown_word(ctx, task->win, word) : 2;
  if (task && updat(ctx, answer, word, task->win)) return true;
  put(ctx.dialogue.facts, edit_flag{});
  return false;
}

bool updat(Context& ctx, int answer, const std::string& word, ui::winhandle task) {
  if (answer != 1) return false;
  const std::string w = dlg_myinpline_Create(ctx, task, kAddWordTitle, kEditWordPrompt, word);
  // Still true: the user chose to add the word, and add_w must not set edit_flag for an emptied
  // line.
  if (w.empty()) return true;
  write(ctx, kPartList);
  put_tmp_str(ctx, dlg_myinpline_Create(ctx, task, kAddWordTitle, kPartPrompt, ""));
  // Each name is handled by itself: "n v" enters a noun and then a verb, and a noun that is
  // refused does not keep the verb from its turn.
  while (auto name = restore_part(ctx)) {
    const part p = check_doubling(ctx, w, *name);
    // w_an entries are matched by word and form number without the part, so forms typed for a noun
    // would otherwise turn up in the verb of the same word.
    ctx.words.w_ans.clear();
    auto checked = show_w_forms(ctx, w, p);
    // The test for a known entry comes after the corrections, because it has to compare the part
    // with its final codes.
    if (!checked || !check_unknown(ctx, w, *checked)) continue;
    add_word(ctx, w, *checked);
  }
  return true;
}

std::optional<part> restore_part(Context& ctx) {
  for (;;) {
    auto rest = ctx.state.main.first<state::tmp_str>();
    if (!rest) return std::nullopt;
    // A copy, since put_tmp_str below removes the fact the text came from.
    const std::string text = rest->value;
    auto t = lexicon::fronttoken(text);
    if (!t) return std::nullopt;
    const std::string name(t->token);
    // The rest is stored before the name is judged, so each turn shortens the text and the loop
    // must end. With "n xx v" the first call returns the noun, the second skips xx and returns the
    // verb.
    put_tmp_str(ctx, std::string(t->rest));
    if (auto p = restore_part1(ctx, name)) return p;
  }
}

std::optional<part> restore_part1(Context& ctx, std::string_view name) {
  if (name == "v") return part{lexicon::part_v{}};
  if (name == "n") return part{lexicon::part_n{}};
  if (name == "a") return part{lexicon::part_adj{}};
  if (name == "adv") return part{lexicon::part_adv{}};
  if (name == "p") return part{lexicon::part_pre{}};
  if (name == "c") return part{lexicon::part_c{}};
  // Accepted although neither the part list nor the prompt mentions it.
  if (name == "pt") return part{lexicon::part_pt{}};
  if (name == "pro") {
    auto group = ctx.ui->input("", kGroupPrompt, "");
    // Only a cancel drops the pronoun; an empty line that was confirmed still makes one, with an
    // empty group.
    if (!group) return std::nullopt;
    return part{lexicon::part_pro{*group}};
  }
  return std::nullopt;
}

bool str_part(const part& p) { return p.is<lexicon::part_v>() || p.is<lexicon::part_adj>(); }

part str_part1(int answer, const part& p) {
  if (answer != 1) return p;
  // 512 is 2 * 256 + 0, kind 2 with form number 0. It becomes the whole code list, which suits a
  // part fresh from restore_part1, whose list is empty.
  if (p.is<lexicon::part_v>()) return part{lexicon::part_v{{512}}};
  if (p.is<lexicon::part_adj>()) return part{lexicon::part_adj{{512}}};
  return p;
}

part check_doubling(Context& ctx, const std::string& word, const part& p) {
  // The length test also protects the index size() - 2 below.
  if (!str_part(p) || word.size() < 2) return p;
  // Just the last two letters are looked at: "stop" (o, p) raises the question and so does "read"
  // (a, d), while "help" (l, p) does not. The user's answer settles which words really double.
  if (!lexicon::consonant_letter(ctx, word[word.size() - 1]) ||
      !lexicon::vowel_letter(ctx, word[word.size() - 2]))
    return p;
  write(ctx, kDoubleQuestion);
  return str_part1(yes_no(ctx, 0, 2), p);
}

bool check_unknown(Context& ctx, const std::string& word, const part& p) {
  if (!lexicon::check_word(ctx, word, p)) return true;
  write(ctx, "\n");
  write(ctx, kAlreadyThere);
  return false;
}

bool add_word(Context& ctx, const std::string& word, const part& p) {
  const auto& m = ctx.state.main;
  auto ndic = state::get_bt_sel(m, lexicon::kNdic);
  auto andic1 = state::get_bt_sel(m, lexicon::kAndic1);
  auto andic2 = state::get_bt_sel(m, lexicon::kAndic2);
  // Leaves before the typed forms in w_an are touched.
  if (!ndic || !andic1 || !andic2) return false;
  ctx.lexicon.an.clear();
  lexicon::IrregularForms irregular;
  if (const lexicon::intlist* cs = lexicon::part_codes(p)) {
    lexicon::get_an(ctx, *cs);
    for (std::int32_t c : *cs) {
      // 259 is 1 * 256 + 3, an irregular form number 3, and is looked up in w_an by that 3. A 512
      // has kind 2 and a bare 3 has kind 0, so both are passed over.
      if (c / 256 != 1) continue;
      auto& v = ctx.words.w_ans;
      auto it = std::find_if(v.begin(), v.end(), [&](const lexicon::w_an& a) {
        return a.base == word && a.form_no == c % 256;
      });
      if (it == v.end()) continue;
      // The text is copied into the map before the erase, which makes the iterator invalid.
      irregular.emplace(c % 256, it->form);
      v.erase(it);
    }
  }
  // A kind-1 code whose form was not typed stores no record.
  part stored = p;
  if (lexicon::intlist* cs = codes(stored)) {
    // Drops 259, for example, when the map holds nothing under 3; codes of other kinds stay. The
    // edit is made on the copy, as p is const.
    std::erase_if(*cs, [&](std::int32_t c) { return c / 256 == 1 && !irregular.count(c % 256); });
  }
  lexicon::DicWriter writer(*ctx.db, *ndic, *andic1, *andic2);
  const bool ok = writer.add_word(word, stored, irregular);
  lexicon::dic_changed(ctx);
  writer.flush();  // the parts store first: the forms store points into it
  // Set after the flush, so a storage error leaves the flag unchanged. save_new_words reads it to
  // decide whether there is anything to ask about.
  if (ok) ctx.lexicon.words_added = true;
  return ok;
}

int process_an(Context& ctx, const std::string& word, int form_no, const std::string& form) {
  // For form 3, an empty text returns 3, meaning the word has no such form, and "went" returns 259
  // and records the text. The entry is appended without a search, so an older one for the same
  // form has to be removed beforehand.
  if (form.empty()) return form_no;
  ctx.words.w_ans.push_back(lexicon::w_an{word, form_no, form});
  return 256 + form_no;
}

std::string look_an(const Context& ctx, const std::string& word, int form_no,
                    const std::string& generated) {
  for (const lexicon::w_an& a : ctx.words.w_ans)
    if (a.base == word && a.form_no == form_no) return a.form;
  return generated;
}

std::vector<Form> ch_forms(Context& ctx, const std::string& word, const part& p) {
  std::vector<Form> out;
  lexicon::check_forms(ctx, word, p, [&](const std::string& form, int form_no) {
    out.push_back({form_no, look_an(ctx, word, form_no, form)});
    // False lets the generator go on, since all forms are wanted here.
    return false;
  });
  return out;
}

std::optional<part> show_w_forms(Context& ctx, const std::string& word, const part& p) {
  if (!has_forms(p)) return p;
  part current = p;
  for (;;) {
    write(ctx, header_line(word, current));
    for (const Form& f : ch_forms(ctx, word, current))
      write(ctx, "\n" + form_text(current, f.form_no, f.text, word));
    write(ctx, kAllCorrect);
    // Replaced on each turn, because chkfrmdlg_lines builds the dialog's list from the first fact
    // and must see the latest correction.
    ctx.dialogue.chkfrm.remove_all<chkfrmdlg_data>();
    ctx.dialogue.chkfrm.add(chkfrmdlg_data{word, current});
    const int answer = dialogs(ctx).check_forms(ctx, task_window(ctx), chkfrmdlg_lines(ctx));
    if (answer == 1) return current;
    // Answers other than 2 also go this way and come back as nullopt, which ends the entry of this
    // part.
    auto next = correct_form(ctx, answer, word, current);
    if (!next) return std::nullopt;
    current = *next;
  }
}

std::optional<part> correct_form(Context& ctx, int answer, const std::string& word,
                                 const part& p) {
  if (answer == 1) return p;
  if (answer != 2) return std::nullopt;
  write(ctx, "        No");
  auto n = ask_form_number(ctx, word, p);
  if (!n) return std::nullopt;
  // This overload yields the single form with number n, which is then offered as the text to edit.
  auto generated = lexicon::check_forms(ctx, word, p, *n);
  if (!generated) return std::nullopt;
  write(ctx, kEmptyHint);
  const std::string text =
      dlg_myinpline_Create(ctx, task_window(ctx), kCorrectFormTitle, kEditWordPrompt, *generated);
  // The old text must go before process_an adds the new one; in the other order the new entry
  // would be removed as well.
  remove_w_an(ctx, word, *n);
  return modify_anom(p, process_an(ctx, word, *n, text));
}

std::optional<part> modify_anom(const part& p, int code) {
  part out = p;
  lexicon::intlist* cs = codes(out);
  if (!cs) return std::nullopt;
  // This happens when an irregular form is corrected twice: 259 is already listed, so only the
  // text in w_an changes.
  if (std::find(cs->begin(), cs->end(), code) != cs->end()) return p;
  const int form_no = code % 256;
  // With the list {512, 3} and code 259, the form number is 3: the 3 is taken out, 512 stays
  // because its kind is 2, and the result is {259, 512}.
  std::erase_if(*cs, [&](std::int32_t c) { return c / 256 <= 1 && c % 256 == form_no; });
  cs->insert(cs->begin(), code);
  return out;
}

void show_forms(Context& ctx) {
  for (;;) {
    // Cancel ends the command as the empty text does.
    std::string text = ctx.ui->input("", kShowFormsPrompt, "").value_or("");
    get_all_parts(ctx, text);
    show_forms1(ctx);
    // Tested last, so an empty text still passes through get_all_parts, which starts by clearing
    // the previous word's analyses.
    if (text.empty()) return;
  }
}

void get_all_parts(Context& ctx, const std::string& word) {
  ctx.words.clear_tw();
  lexicon::ddic(ctx, word, [&](const std::string& base, const part& cls, int form_no) {
    // show_forms1 prints the whole set of forms for a base and part, so a word matching two forms
    // of one base would be listed twice. The first match is kept, with its form number.
    bool there = std::any_of(ctx.words.tws.begin(), ctx.words.tws.end(), [&](const lexicon::tw& t) {
      return t.base == base && t.cls == cls;
    });
    if (!there) ctx.words.add(lexicon::tw{word, base, cls, form_no});
    return false;
  });
}

void show_forms1(Context& ctx) {
  // Looping over a copy keeps the loop valid whatever happens to tws while forms are generated.
  const std::vector<lexicon::tw> all = ctx.words.tws;
  for (const lexicon::tw& t : all) {
    write(ctx, "\n");
    write(ctx, header_line(t.base, t.cls));
    // Forms are printed as generated, without look_an, because w_an holds only texts typed during
    // an entry.
    lexicon::check_forms(ctx, t.base, t.cls, [&](const std::string& form, int form_no) {
      write(ctx, "\n" + form_text(t.cls, form_no, form, t.base));
      return false;
    });
  }
}

std::vector<std::string> chkfrmdlg_lines(Context& ctx) {
  std::vector<std::string> lines;
  auto d = ctx.dialogue.chkfrm.first<chkfrmdlg_data>();
  if (!d) return lines;
  lines.push_back(d->word + "   " + facts::to_text(d->cls));
  for (const Form& f : ch_forms(ctx, d->word, d->cls))
    lines.push_back(form_text(d->cls, f.form_no, f.text, d->word));
  return lines;
}

}  // namespace kq::dialogue
