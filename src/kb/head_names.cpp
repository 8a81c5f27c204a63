// The parts of a clause head a proper name can meet.
#include "kb/head_names.h"

#include "platform/facts/binary_codec.h"
#include "platform/text/run_error.h"

namespace kq::kb {

using namespace terms;

namespace {

constexpr int kMaxHeadDepth = 200;

bool leaves(const sterm& st, std::vector<const sterm*>& out, int depth) {
  if (depth > kMaxHeadDepth) return false;
  auto all = [&](const sterml& l) {
    for (const sterm& x : l)
      if (!leaves(x, out, depth + 1)) return false;
    return true;
  };
  switch (st.index()) {
    case 0:  // v
      return false;
    case 1: {  // c
      const auto& c = st.as<sterm_c>();
      return !(!c.tag.empty() && c.tag[0] == 'f') && all(c.elems);
    }
    case 2: {
      const auto& x = st.as<sterm_l>();
      return leaves(*x.first, out, depth + 1) && leaves(*x.second, out, depth + 1);
    }
    case 5:
      return leaves(*st.as<sterm_ml>().chain, out, depth + 1);
    case 6: {
      const auto& x = st.as<sterm_ll>();
      return leaves(*x.item, out, depth + 1) && leaves(*x.rest, out, depth + 1);
    }
    case 10:  // s
    case 15:  // p
      out.push_back(&st);
      return true;
    case 12: {  // w: nouns and pronouns
      const auto& w = st.as<sterm_w>();
      if (w.cls.is<lexicon::part_n>() || w.cls.is<lexicon::part_pro>()) out.push_back(&st);
      return true;
    }
    case 13:
      return leaves(*st.as<sterm_e>().exp, out, depth + 1);
    case 14:
      return leaves(*st.as<sterm_le>().exp, out, depth + 1);
    case 16:
      return all(st.as<sterm_fun>().args);
    case 17:
      return all(st.as<sterm_pred>().args);
    case 18:
      return all(st.as<sterm_comm>().args);
    case 19:
      return leaves(*st.as<sterm_no>().term, out, depth + 1);
    default:
      return true;
  }
}

// The binary form walked as the decoder reads it (binary_codec.h: the same
// bytes read, the same counts bounded), as `leaves` walks the term: false as
// soon as `leaves` would give false; a malformed block raises as decoding it
// would. The head nests at most kMaxHeadDepth levels (two of the decoder's
// each), far below the decoder's own limit, which is checked for the body.
class BinaryLeaves {
 public:
  BinaryLeaves(std::string_view s, std::vector<sterm>& out) : s_(s), out_(out) {}

  std::size_t at() const { return p_; }
  unsigned byte() {
    if (p_ >= s_.size()) facts::BinaryReader::fail();
    return static_cast<unsigned char>(s_[p_++]);
  }
  std::uint32_t u32() {
    if (s_.size() - p_ < 4) facts::BinaryReader::fail();
    std::uint32_t v = 0;  // little-endian
    for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(s_[p_ + i]);
    p_ += 4;
    return v;
  }
  // A string: its count, bounded by the bytes left, and its bytes.
  std::string_view text() {
    const std::size_t n = u32();
    if (n > s_.size() - p_) facts::BinaryReader::fail();
    const std::string_view v = s_.substr(p_, n);
    p_ += n;
    return v;
  }
  // One sterm at `depth`.
  bool term(int depth) { return alternative(byte(), depth); }
  // A vector of sterm whose elements stand at `depth`.
  bool terms(int depth) {
    const std::size_t n = u32();
    if (n > (s_.size() - p_) / facts::detail::min_binary_size<sterm>()) facts::BinaryReader::fail();
    for (std::size_t i = 0; i < n; ++i)
      if (!term(depth)) return false;
    return true;
  }

 private:
  std::string_view s_;
  std::size_t p_ = 0;
  std::vector<sterm>& out_;

  // The fields of alternative k into `into`, by the decoder itself.
  void read(std::size_t k, sterm& into) {
    facts::BinaryReader r(s_.substr(p_));
    facts::detail::read_binary_alternative(
        r, into, k, std::make_index_sequence<std::variant_size_v<sterm::Base>>{});
    p_ = s_.size() - r.remaining();
  }

  bool alternative(std::size_t k, int depth) {
    if (depth > kMaxHeadDepth) return false;
    switch (k) {
      case 0:  // v
        return false;
      case 1: {  // c
        const std::string_view tag = text();
        return !(!tag.empty() && tag[0] == 'f') && terms(depth + 1);
      }
      case 2:  // l
        return term(depth + 1) && term(depth + 1);
      case 5:  // ml: or_flag, chain
        u32();
        return term(depth + 1);
      case 6:  // ll
        text();
        return term(depth + 1) && term(depth + 1);
      case 10:  // s
      case 15:  // p
        read(k, out_.emplace_back());
        return true;
      case 12: {  // w: nouns and pronouns
        read(k, out_.emplace_back());
        const auto& w = out_.back().as<sterm_w>();
        if (!w.cls.is<lexicon::part_n>() && !w.cls.is<lexicon::part_pro>()) out_.pop_back();
        return true;
      }
      case 13:  // e
      case 14:  // le
        return term(depth + 1);
      case 16:  // fun
      case 17:  // pred
      case 18:  // comm
        text();
        return terms(depth + 1);
      case 19:  // no
        text();
        return term(depth + 1);
      default: {
        sterm skipped;
        read(k, skipped);
        return true;
      }
    }
  }
};

}  // namespace

bool head_name_leaves(const sterml& head_args, std::vector<const sterm*>& out) {
  for (const sterm& x : head_args)
    if (!leaves(x, out, 0)) return false;
  return true;
}

bool head_name_leaves_of_entry(std::string_view entry, std::vector<sterm>& out) {
  try {
    BinaryLeaves walk(entry, out);
    if (walk.byte() != 0) return false;  // not kbentry_c
    if (walk.byte() != 1) return false;  // its head not a c term
    walk.text();                         // the head's tag
    if (!walk.terms(0)) return false;
    // The body by the decoder, a level down as it stands in the entry.
    facts::BinaryReader r(entry.substr(walk.at()));
    r.enter();
    sterm body;
    facts::read_binary_term(r, body);
    r.leave();
    return r.remaining() == 0;
  } catch (const RunError&) {
    return false;
  }
}

}  // namespace kq::kb
