// The answer channels, write_file, conv_rates, the choices of the dialogue
// and the error-message file.

#include "dialogue/channels.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "kb/answer_facts.h"
#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "platform/fs/fs.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "state/state.h"

namespace kq::dialogue {

namespace {

bool inet(const Context& ctx) { return stream_type_is(ctx.dialogue.facts, "inet"); }

std::string answer_path(const Context& ctx) {
  if (auto name = make_wf_name(ctx, kAnswerFile)) return *name;
  return lexicon::get_work_dir(ctx) + std::string(kAnswerFile);
}

}  // namespace

void open_ansstream(Context& ctx) {
  if (inet(ctx)) return;
  Dialogue& d = ctx.dialogue;
  // A stream still open is closed first: the file is opened afresh.
  if (d.ansstream_open) close_ansstream(ctx);
  // An answer file opened directly is replaced (and destroyed) by the
  // opening: when it is the current output, the message window is what
  // comes back at the close.
  ui::Ui::Sink* before = ctx.ui->output();
  if (ctx.answers.ansfil && before == ctx.answers.ansfil.get()) before = nullptr;
  kb::open_ansfil(ctx);
  ctx.ui->set_output(ctx.answers.ansfil.get());
  d.saved_output = before;
  d.ansstream_open = true;
}

void close_ansstream(Context& ctx) {
  Dialogue& d = ctx.dialogue;
  if (d.ansstream_open) {
    if (ctx.answers.ansfil && ctx.ui->output() == ctx.answers.ansfil.get())
      ctx.ui->set_output(d.saved_output);
    ctx.answers.ansfil.reset();
    d.ansstream_open = false;
    d.saved_output = nullptr;
    return;
  }
  // Opened directly by a caller while a typed dialogue runs: the message
  // window again, then the file closed.
  if (!stream_type_is(ctx.dialogue.facts, "ansfile")) return;
  ctx.ui->set_output(nullptr);
  ctx.answers.ansfil.reset();
}

void close_ansfil(Context& ctx) {
  Dialogue& d = ctx.dialogue;
  if (ctx.answers.ansfil) {
    if (ctx.ui->output() == ctx.answers.ansfil.get())
      ctx.ui->set_output(d.ansstream_open ? d.saved_output : nullptr);
    ctx.answers.ansfil.reset();
  }
  d.ansstream_open = false;
  d.saved_output = nullptr;
}

bool write_stream(Context& ctx, std::string_view text) {
  if (inet(ctx) && ctx.dialogue.peer && ctx.dialogue.peer->inetmsg_write(ctx, text)) return true;
  ctx.ui->write(text);
  // Added below the lines before it: the window was emptied when the
  // question's answers began (query_kb), so every answer of one question
  // stays in it.
  Reactor* r = ctx.dialogue.reactor;
  return r && r->add_txt(ctx, text);
}

std::string stream_str(Context& ctx) {
  if (!stream_type_is(ctx.dialogue.facts, "ansfile")) return "";
  const std::string path = answer_path(ctx);
  {
    fs::TextFile f;
    f.open(path, fs::TextFile::Mode::append);  // creates an empty file when missing
  }
  return fs::read_text(path);
}

bool chk_write_inet(Context& ctx, std::string_view text) {
  if (!inet(ctx)) return true;
  return ctx.dialogue.peer && ctx.dialogue.peer->inetmsg_write(ctx, text);
}

void write_file(Context& ctx, const terms::sterml& values) {
  for (const terms::sterm& v : values) {
    if (const auto* s = v.get_if<terms::sterm_s>()) {
      ctx.ui->write(s->text);
    } else if (const auto* r = v.get_if<terms::sterm_r>()) {
      ctx.ui->write(text::real_to_text(r->value));
    } else if (const auto* i = v.get_if<terms::sterm_i>()) {
      ctx.ui->write(text::int_to_text(i->value));
    }
  }
}

double conv_rates(std::string_view text) {
  auto t = lexicon::fronttoken(text);
  if (!t || !lexicon::is_digit(t->token.front())) return 0.0;
  // The number at the token's start: digits, a fraction when a digit
  // follows the point, an exponent when a digit (or "-" and a digit)
  // follows "e"/"E". No other base: "0x1F" reads as 0.
  const std::string_view s = text.substr(t->skipped);
  auto digit_at = [&](std::size_t i) { return i < s.size() && lexicon::is_digit(s[i]); };
  // The power of ten of the first significant digit, for a number beyond
  // the range of a real.
  std::int64_t magnitude = 0;
  bool significant = false;
  std::size_t n = 0;
  for (; digit_at(n); ++n) {
    if (s[n] != '0') significant = true;
    if (significant) ++magnitude;
  }
  if (n < s.size() && s[n] == '.' && digit_at(n + 1)) {
    for (++n; digit_at(n); ++n) {
      if (significant) continue;
      if (s[n] != '0') significant = true;
      else --magnitude;
    }
  }
  if (n < s.size() && (s[n] == 'e' || s[n] == 'E')) {
    std::size_t e = n + 1;
    const bool minus = e < s.size() && s[e] == '-';
    if (minus) ++e;
    if (digit_at(e)) {
      std::int64_t exponent = 0;
      for (n = e; digit_at(n); ++n)
        exponent = std::min<std::int64_t>(exponent * 10 + (s[n] - '0'), 1'000'000'000);
      magnitude += minus ? -exponent : exponent;
    }
  }
  double value = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + n, value);
  // Beyond the range: too small is 0, too large is infinite.
  if (r.ec == std::errc::result_out_of_range)
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return value;
}

// ---- the channel of question answering ------------------------------------------

bool DialogueChannel::add_flag(const Context& ctx) const {
  return ctx.dialogue.facts.has<dialogue::add_flag>();
}
bool DialogueChannel::short_answers(const Context& ctx) const {
  return dialogue::short_answers(ctx.dialogue.facts);
}
bool DialogueChannel::get_tell_flag(const Context& ctx) const {
  return ctx.dialogue.facts.has<tell_flag>();
}
void DialogueChannel::tell_sent3(Context& ctx, std::string_view text) {
  if (ctx.dialogue.programs) ctx.dialogue.programs->tell_sent3(ctx, text);
}
void DialogueChannel::open_ansstream(Context& ctx) { dialogue::open_ansstream(ctx); }
void DialogueChannel::close_ansstream(Context& ctx) { dialogue::close_ansstream(ctx); }
bool DialogueChannel::write_stream(Context& ctx, std::string_view text) {
  dialogue::write_stream(ctx, text);  // a missing answer window is no failure here
  return true;
}
void DialogueChannel::clear_txt(Context& ctx) {
  if (ctx.dialogue.reactor) ctx.dialogue.reactor->clear_txt(ctx);
}

// ---- choices -------------------------------------------------------------------

int yes_no(Context& ctx, int help, int preselect) {
  // Only Yes or No is preselected; any other number preselects Yes.
  const int item = preselect == 2 ? 1 : 0;
  if (help == 0) {
    auto c = ctx.ui->choose(kChoose, {"Yes", "No"}, item);
    return c ? *c + 1 : 1;
  }
  for (;;) {
    auto c = ctx.ui->choose(kChoose, {"Yes", "No", "Help"}, item);
    int answer = c ? *c + 1 : 1;
    if (answer == 1 || answer == 2) return answer;
    ctx.ui->note(kNoHelp);
  }
}

void write_comb(Context& ctx, const std::vector<std::string>& combination) {
  for (const std::string& t : combination) {
    ctx.ui->write("\n");
    ctx.ui->write(t);
  }
}

bool yes_no_comb(Context& ctx, const std::vector<std::string>& combination, double rest) {
  // The dialog shows what it asks about; closing it ends the listing.
  std::string text;
  for (const std::string& t : combination) text += t + "\n";
  text += "        Rest: " + text::real_to_text(rest) + "\n     Next combination?";
  auto c = ctx.ui->choose_with_text(kChoose, text, {"Yes", "No", "Save"}, 0);
  if (!c) return true;
  int answer = *c + 1;
  if (answer == 2) return true;
  if (answer != 3) return false;
  // Save: into the answer file (opened here for appending when the command
  // has not opened it), then the output the command had.
  ui::Ui::Sink* before = ctx.ui->output();
  std::unique_ptr<fs::TextFile> own;
  ui::Ui::Sink* file = ctx.answers.ansfil.get();
  if (!file) {
    auto name = make_wf_name(ctx, kAnswerFile);
    if (!name) return false;
    own = std::make_unique<fs::TextFile>();
    own->open(*name, fs::TextFile::Mode::append);
    file = own.get();
  }
  ctx.ui->set_output(file);
  write_comb(ctx, combination);
  ctx.ui->write("\n        Rest: ");
  ctx.ui->write(text::real_to_text(rest));
  ctx.ui->write("\n******************");
  ctx.ui->set_output(before);
  return false;
}

std::optional<std::string> make_wf_name(const Context& ctx, std::string_view name) {
  auto w = ctx.state.main.first<state::work_dir>();
  if (!w) return std::nullopt;
  return w->value + std::string(name);
}

// ---- the error-message file ------------------------------------------------------

bool load_errmsgs(Context& ctx, const std::string& path) {
  if (!fs::file_exists(path)) return false;
  fs::TextFile f;
  f.open(path, fs::TextFile::Mode::read);
  while (auto line = f.read_line()) {
    std::string_view s = *line;
    std::size_t i = 0;
    while (i < s.size() && lexicon::is_digit(s[i])) ++i;
    if (i == 0 || i > 9) continue;
    int code = std::stoi(std::string(s.substr(0, i)));
    std::string_view text = s.substr(i);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    ctx.dialogue.messages[code] = std::string(text);
  }
  return true;
}

}  // namespace kq::dialogue
