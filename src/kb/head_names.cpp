// The parts of a clause head a proper name can meet.
#include "kb/head_names.h"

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

}  // namespace

bool head_name_leaves(const sterml& head_args, std::vector<const sterm*>& out) {
  for (const sterm& x : head_args)
    if (!leaves(x, out, 0)) return false;
  return true;
}

}  // namespace kq::kb
