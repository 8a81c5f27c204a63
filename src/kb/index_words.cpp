// The index words of a sentence: predicate words, subject nouns and
// direct-object nouns, each in phrase order, repeats kept. "@" stands for a
// variable or a named phrase, so that an entry with such a place is found
// under "@".
#include "kb/internal.h"
#include "terms/accessors.h"
#include "terms/convert.h"
#include "writer/writer.h"

namespace kq::kb {

using namespace parser;

namespace {

const std::string kAtKey = "@";

// The two function names the user defines by rules (`userdef_fun`).
bool userdef_fun(std::string_view name) { return name == "ehandler" || name == "mydraw"; }

bool named_predp(const sent& s) {
  auto* x = s.get_if<sent_s>();
  return x && x->pred->is<named>();
}

// The noun rule of subject and direct-object nouns.
void noun_word(const words1& w, std::vector<std::string>& out) {
  if (auto* d = w.get_if<words1_w>()) {
    out.push_back(d->base);
  } else if (w.is<words1_p>()) {
    if (auto t = writer::word_str1(w)) out.push_back(*t);
  } else if (auto* q = w.get_if<words1_s>()) {
    out.push_back(q->text);
  } else if (w.is<words1_v>() || w.is<named>()) {
    out.push_back(kAtKey);
  }
}

void noun_phrase_word(const nounp1& np, std::vector<std::string>& out) {
  if (const words1* w = terms::get_noun_(np)) {
    noun_word(*w, out);
  } else if (np.is<named>()) {
    out.push_back(kAtKey);
  }
}

}  // namespace

std::vector<std::string> get_pred_for_ind(const sent& s) {
  std::vector<std::string> out;
  if (named_predp(s)) return {kAtKey};
  if (auto* p = s.get_if<sent_pred>()) return {"_" + p->name};
  if (auto* f = s.get_if<sent_fun>()) {
    if (userdef_fun(f->name)) return {"#" + f->name};
    return {};
  }
  terms::get_predp1(s, [&](const verbp1& vp) {
    if (const words1* w = terms::get_pred_(vp)) {
      if (auto* d = w->get_if<words1_w>()) {
        out.push_back(d->base);
      } else if (w->is<named>()) {
        out.push_back(kAtKey);
      }
    } else if (vp.is<named>()) {
      out.push_back(kAtKey);
    }
    return false;
  });
  return out;
}

std::vector<std::string> get_subjnoun_for_ind(const sent& s) {
  std::vector<std::string> out;
  if (auto* x = s.get_if<sent_s>(); x && x->subj->is<named>()) return {kAtKey};
  terms::get_subjnounp(s, [&](const nounp1& np) {
    noun_phrase_word(np, out);
    return false;
  });
  return out;
}

std::vector<std::string> get_dirobjnoun_for_ind(const sent& s) {
  std::vector<std::string> out;
  if (named_predp(s)) return {kAtKey};
  terms::get_dirobj(s, [&](const dirobj& d) {
    if (auto* dd = d.get_if<dirobj_d>(); dd && dd->np->is<named>()) {
      out.push_back(kAtKey);
      return false;
    }
    terms::get_dirobjnounp_(d, [&](const nounp1& np) {
      noun_phrase_word(np, out);
      return false;
    });
    return false;
  });
  return out;
}

IndexWords index_words(const sent& s) {
  return {get_pred_for_ind(s), get_subjnoun_for_ind(s), get_dirobjnoun_for_ind(s)};
}

std::optional<sent> entry_sentence(const kbentry& e) {
  if (auto* s = e.get_if<terms::kbentry_s>()) return s->sentence;
  return terms::sent_list(e.as<terms::kbentry_c>().head);
}

}  // namespace kq::kb
