// Conversions: to_str, str_int, str_real, str_color; start_os, stop_os,
// trace.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "functions/drawing.h"
#include "functions/entries.h"
#include "inference/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "writer/dictionary_forms.h"
#include "writer/sentence_writer.h"
#include "writer/to_str.h"

namespace kq::functions {

using inference::cell;
using inference::Store;
using inference::talt;

// Converts between text and numbers, renders a term as text, and sets or clears the facts behind
// the os and trace switches. The two-way conversions choose their direction by which cell is
// bound: a bound text is parsed by read_int or read_real and matched with the number cell,
// otherwise the number is printed into the text cell. The parsers answer nullopt for malformed
// text, which becomes an uncommitted failure so that a later namesake may take the call; two
// unbound cells raise 1040. Colour and object drawing go to the installed Drawing, or to a local
// base object that fails.
inference::term empty_text(Context& ctx) { return ctx.inference.store().s(""); }

Result fail_with(Context& ctx, std::string_view text) {
  ctx.ui->write("\n");
  ctx.ui->write(text);
  return Result::fail_committed();
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view t) {
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return t;
}

// Characters that are no hexadecimal digit get 99, above every base in use, so one comparison
// rejects both strangers and digits too large: '8' in base 8 and 'a' in base 10 both give -1.
int digit(char c, int base) {
  int d = c >= '0' && c <= '9' ? c - '0'
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                 : 99;
  return d < base ? d : -1;
}

}  // namespace

// Blanks may surround the number, and a minus stands before the base prefix: "-0x10" gives -16. A
// leading plus is refused, because digit finds no value for it.
std::optional<std::int32_t> read_int(std::string_view text) {
  std::string_view t = trim(text);
  bool neg = false;
  if (!t.empty() && t.front() == '-') {
    neg = true;
    t.remove_prefix(1);
  }
  int base = 10;
  // The size test demands something after the prefix. A bare "0x" therefore stays decimal and
  // fails at the 'x'.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'o' || t[1] == 'O')) {
    base = 8;
    t.remove_prefix(2);
  }
  // Blank text and a lone "-" end here; without this test the loop would not run and they would
  // read as 0.
  if (t.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : t) {
    int d = digit(c, base);
    if (d < 0) return std::nullopt;
    v = v * base + d;
    // Tested after each digit, so the 64-bit sum cannot overflow however long the text is.
    // 2147483648 itself must pass, since it is the magnitude of the smallest 32-bit integer; once
    // the sign is applied, the next test refuses it as a positive number.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// Checks the whole grammar by hand before calling strtod, which by itself would also take
// hexadecimal forms and ignore trailing characters.
std::optional<double> read_real(std::string_view text) {
  std::string_view t = trim(text);
  std::string_view u = t;
  if (!u.empty() && (u.front() == '+' || u.front() == '-')) u.remove_prefix(1);
  // Setting bit 0x20 lowers an ASCII letter, so b must be given in lower case.
  auto ieq = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if ((a[k] | 0x20) != b[k]) return false;
    return true;
  };
  if (ieq(u, "nan")) return std::nan("");
  // The sign was stripped from u alone, so it is still the first character of t.
  if (ieq(u, "inf")) return t.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  // digits [. digits] [e [sign] digits]
  std::size_t k = 0, digits = 0;
  while (k < u.size() && u[k] >= '0' && u[k] <= '9') ++k, ++digits;
  if (k < u.size() && u[k] == '.') {
    ++k;
    while (k < u.size() && u[k] >= '0' && u[k] <= '9') ++k, ++digits;
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, "." and "-" do not.
  if (digits == 0) return std::nullopt;
  if (k < u.size() && (u[k] == 'e' || u[k] == 'E')) {
    ++k;
    if (k < u.size() && (u[k] == '+' || u[k] == '-')) ++k;
    std::size_t e = 0;
    while (k < u.size() && u[k] >= '0' && u[k] <= '9') ++k, ++e;
    // An exponent mark needs at least one digit, so "1e" and "1e+" are refused.
    if (e == 0) return std::nullopt;
  }
  if (k != u.size()) return std::nullopt;
  // strtod needs a terminating zero, which a string_view does not promise.
  std::string z(t);
  // Digits beyond the range of a real: the error of such a typed number.
  const double v = std::strtod(z.c_str(), nullptr);
  // A typed "inf" has already returned above, so an infinity here means overflow, as with "1e999".
  if (std::isinf(v)) throw RunError(1030);
  return v;
}

// "%g" keeps six significant digits: 1234567 becomes "1.23457e+06", so the text may read back as a
// slightly different number.
std::string real_text(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// ---- to_str

namespace {

class NoValues final : public writer::WordValues {
 public:
  std::optional<terms::sterm> proc_var(std::string_view) override { return std::nullopt; }
  std::optional<double> eval(const terms::sterm&) override { return std::nullopt; }
};

class Phrase final : public writer::EnginePhrase {
 public:
  Phrase(inference::Engine& e, cell t) : e_(e), t_(t) {}
  // The term has to take the compound form with the wanted tag before it is handed to `use`. The
  // attempt is kept only when `use` accepts it; the earlier returns leave without keeping it.
  bool as_kind(std::string_view tag, FnRef<bool(const terms::sterm&)> use) override {
    Store& s = e_.store();
    inference::Attempt a(s);
    if (!s.becomes(t_, talt::c) || !s.equal_text(s.arg(t_, 0), tag)) return false;
    auto st = e_.unify_term1(t_, e_.new_env());
    if (!st || !use(*st)) return false;
    return a.keep();
  }
  std::optional<terms::sterm> as_stored() override { return e_.unify_term1(t_, e_.new_env()); }

 private:
  inference::Engine& e_;
  cell t_;
};

}  // namespace

Result fn_to_str(Context& ctx, const Args& a) {
  writer::SentenceFlagCounts flags;
  writer::DictionaryForms forms(ctx);
  NoValues values;
  writer::SentenceServices sv(flags, forms, values);
  Phrase p(ctx.inference, a.v[0]);
  auto text = writer::to_str(sv, p);
  if (!text) return Result::fail_committed();
  return Result::ok(ctx.inference.store().s(*text));
}

// ---- str_int, str_real

Result fn_str_int(Context& ctx, const Args& a) {
  Store& s = ctx.inference.store();
  cell t = a.v[0], n = a.v[1];
  const bool tb = s.is_bound(t), nb = s.is_bound(n);
  if (!tb && !nb) throw RunError(1040);
  if (nb && !tb) {
    s.equal_text(t, std::to_string(s.int_value(n)));
    return Result::ok(empty_text(ctx));
  }
  auto v = read_int(s.text(t));
  if (!v) return Result::fail();
  // This binds an unbound number or compares a bound one. Since values are compared and not
  // spellings, "0x1F" agrees with 31.
  if (!s.equal_int(n, *v)) return Result::fail();
  return Result::ok(empty_text(ctx));
}

Result fn_str_real(Context& ctx, const Args& a) {
  Store& s = ctx.inference.store();
  cell t = a.v[0], r = a.v[1];
  const bool tb = s.is_bound(t), rb = s.is_bound(r);
  if (!tb && !rb) throw RunError(1040);
  if (rb && !tb) {
    s.equal_text(t, real_text(s.real_value(r)));
    return Result::ok(empty_text(ctx));
  }
  auto v = read_real(s.text(t));
  if (!v) return Result::fail();  // entry 82 is tried next
  if (rb) {
    // The comparison is exact, with no tolerance, so a rounded text such as "3.14159" does not
    // match a more precise value.
    if (s.real_value(r) != *v) return Result::fail();
  } else {
    s.equal_real(r, *v);
  }
  return Result::ok(empty_text(ctx));
}

Result fn_str_color(Context& ctx, const Args& a) {
  Drawing stand_in;
  Drawing& d = ctx.drawing ? *ctx.drawing : stand_in;
  auto r = d.str_color1(ctx, a.v[0], a.v[1]);
  if (!r) return Result::fail_committed();
  return Result::ok(ctx.inference.store().i(*r));
}

// ---- start_os, stop_os, trace

namespace {

// The announcement on the message window, whatever the current output.
void announce(Context& ctx, std::string_view text) {
  // The current sink is saved first and put back last, so output being sent elsewhere continues
  // there after the announcement.
  ui::Ui::Sink* out = ctx.ui->output();
  ctx.ui->set_output(nullptr);
  ctx.ui->write("\n");
  ctx.ui->write(text);
  ctx.ui->set_output(out);
}

}  // namespace

Result fn_start_os(Context& ctx, const Args&) {
  auto& f = ctx.dialogue.facts;
  // Removing before adding leaves exactly one flag, however often the function is called.
  f.remove_all<dialogue::os_flag>();
  f.add(dialogue::os_flag{});
  announce(ctx, kOsStarted);
  return Result::ok(empty_text(ctx));
}

Result fn_stop_os(Context& ctx, const Args&) {
  ctx.dialogue.facts.remove_all<dialogue::os_flag>();
  announce(ctx, kOsStopped);
  return Result::ok(empty_text(ctx));
}

Result fn_trace(Context& ctx, const Args& a) {
  Store& s = ctx.inference.store();
  const std::string mode = s.refstr_str(a.v[0]);
  auto& f = ctx.dialogue.facts;
  if (mode == "on") {
    f.remove_all<dialogue::trace_flag>();
    f.add(dialogue::trace_flag{});
  } else if (mode == "off") {
    f.remove_all<dialogue::trace_flag>();
  } else {
    // Another word changes no fact, and the failure is committed, so no later namesake is tried.
    return Result::fail_committed();
  }
  return Result::ok(empty_text(ctx));
}

}  // namespace kq::functions

namespace kq::functions {

// Entries 37-52: the drawing walks its object clauses with the whole list.
Result fn_draw_objects(Context& ctx, const Args& a) {
  Drawing stand_in;
  Drawing& d = ctx.drawing ? *ctx.drawing : stand_in;
  if (!d.draw_objects(ctx, a.list)) return Result::fail();
  return Result::ok(empty_text(ctx));
}

}  // namespace kq::functions
