/*
 * Turns an engine phrase into text by trying one phrase kind after another until one can be
 * written. For each tag, to_str hands as_kind a callback that runs write_kind, which pairs a
 * converter from the term to a syntax tree with the writer for that tree. The first tag that
 * as_kind accepts wins, so the order of the table decides how a term that fits several kinds is
 * read. If none is accepted, the stored term is tried as a single word. Both routes end in
 * drop_blank.
 */
#include "writer/to_str.h"

#include <array>

#include "terms/convert.h"
#include "writer/writer.h"

namespace kq::writer {

namespace {

using terms::sterm;

// Converts with `conv` and writes with `write` from the empty text.
template <class Conv, class Write>
Text convert_and_write(const sterm& t, Conv conv, Write write) {
  // A failed conversion and a failed write both come out as nullopt; for the caller either one
  // means that this tag does not fit.
  auto phrase = conv(t);
  if (!phrase) return std::nullopt;
  return write(*phrase);
}

// The tags tested here and those in kKinds have to agree: one found only in the table always
// fails, and one found only here is never tried.
Text write_kind(const Services& s, std::string_view tag, const sterm& t) {
  using namespace terms;
  const std::string e;
  if (tag == "sp")
    return convert_and_write(t, [](const sterm& x) { return subjp_list(x); },
                             [&](const auto& p) { return write_subjp(s, e, p); });
  if (tag == "np")
    return convert_and_write(t, [](const sterm& x) { return nounp_list(x); },
                             [&](const auto& p) { return write_nounp(s, e, p, false); });
  if (tag == "np1")
    return convert_and_write(t, [](const sterm& x) { return nounp1_list(x); },
                             [&](const auto& p) { return write_nounp1(s, e, p, false); });
  if (tag == "pp")
    return convert_and_write(t, [](const sterm& x) { return predp_list(x); },
                             [&](const auto& p) { return write_predp(s, e, p); });
  if (tag == "vp")
    return convert_and_write(t, [](const sterm& x) { return verbp_list(x); },
                             [&](const auto& p) { return write_verbp(s, e, p); });
  if (tag == "vp1")
    return convert_and_write(t, [](const sterm& x) { return verbp1_list(x); },
                             [&](const auto& p) { return write_verbp1(s, e, p, false, true); });
  if (tag == "do")
    return convert_and_write(t, [](const sterm& x) { return dirobj_list(x); },
                             [&](const auto& p) { return write_dirobj(s, e, p, false); });
  if (tag == "am")
    return convert_and_write(t, [](const sterm& x) { return adv_m_list(x); },
                             [&](const auto& p) { return write_advm(s, e, p, ""); });
  if (tag == "a1")
    return convert_and_write(t, [](const sterm& x) { return adv_m1_list(x); },
                             [&](const auto& p) { return write_advm1(s, e, p, ""); });
  if (tag == "io")
    return convert_and_write(t, [](const sterm& x) { return indirobj_list(x); },
                             [&](const auto& p) { return write_indirobj(s, e, p); });
  // Uses write_prepp1, so this tag covers one prepositional phrase, not the chain that write_prepp
  // walks.
  if (tag == "pr")
    return convert_and_write(t, [](const sterm& x) { return prepp_list(x); },
                             [&](const auto& p) { return write_prepp1(s, e, p); });
  if (tag == "d")
    return convert_and_write(t, [](const sterm& x) { return determ_list(x); },
                             [&](const auto& p) { return write_determ(s, e, p); });
  return std::nullopt;
}

// The size has to follow the list: with too few entries the remaining tags would be empty views,
// which write_kind rejects.
constexpr std::array<std::string_view, 12> kKinds{"sp", "np", "np1", "pp", "vp", "vp1",
                                                  "do", "am", "a1", "io", "pr", "d"};

// The written text less its leading blank; an empty text is no text.
std::optional<std::string> drop_blank(Text t) {
  // The empty case must be caught first, since substr(1) throws on an empty string. The first
  // character is dropped without being looked at, which relies on the writers starting with a
  // blank: " the dog" becomes "the dog".
  if (!t || t->empty()) return std::nullopt;
  return t->substr(1);
}

}  // namespace

std::optional<std::string> to_str(const Services& s, EnginePhrase& term) {
  for (std::string_view tag : kKinds) {
    // Declared inside the loop so that each tag starts without text; the callback fills it by
    // reference while as_kind runs.
    std::optional<std::string> out;
    if (term.as_kind(tag, [&](const sterm& t) {
          out = drop_blank(write_kind(s, tag, t));
          return out.has_value();
        })) {
      return out;
    }
  }
  auto stored = term.as_stored();
  if (!stored) return std::nullopt;
  auto w = terms::word_list(*stored);
  if (!w) return std::nullopt;
  return drop_blank(write_word(s, std::string(), *w));
}

}  // namespace kq::writer
