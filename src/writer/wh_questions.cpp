// Wh-questions: the question word in front, the questioned part left out of
// its place (the phrase writers leave out question variables while
// `write_q_flag` is held).

#include <string>
#include <utility>

#include "writer/detail.h"
#include "writer/question_detail.h"
#include "writer/sentence_writer.h"

namespace kq::writer {

using namespace parser;

namespace {

// f(Name) or fd(Name, _) of a determiner or a direct object, fp(Name, _) or
// f(Name) of a predicate: the name lowered.
std::optional<std::string> take_det_var(const determ& d) {
  if (auto* f = d.get_if<named>()) return qdetail::lowered(f->name);
  if (auto* fd = d.get_if<determ_fd>()) return qdetail::lowered(fd->name);
  return std::nullopt;
}
std::optional<std::string> take_do_var(const dirobj& d) {
  if (auto* f = d.get_if<named>()) return qdetail::lowered(f->name);
  if (auto* fd = d.get_if<dirobj_fd>()) return qdetail::lowered(fd->name);
  return std::nullopt;
}
std::optional<std::string> take_pp_var(const predp& p) {
  if (auto* f = p.get_if<named>()) return qdetail::lowered(f->name);
  if (auto* fp = p.get_if<predp_fp>()) return qdetail::lowered(fp->name);
  return std::nullopt;
}

// The amount word of a single simple noun phrase: its determiner variable.
std::optional<std::string> amount_of(const nounp& np, bool need_plain) {
  bool plain = false;
  auto* one = qdetail::single_np(np, &plain);
  if (!one || (need_plain && !plain)) return std::nullopt;
  return take_det_var(*one->det);
}

// The one prepositional phrase of a list; nullptr when there are more.
const prepp1* single_pp(const prepp& list) {
  auto* cell = list.chain->get_if<ll<prepp1, llprepp>>();
  if (!cell || !cell->rest->is<nil>()) return nullptr;
  return &*cell->item;
}

predp without_dirobj(const verb_phrase& vp) {
  verb_phrase out = vp;
  out.dobj = dirobj{nil{}};
  return qdetail::rebuilt(std::move(out));
}

predp without_indirobj(const verb_phrase& vp) {
  verb_phrase out = vp;
  out.iobj = indirobj{nil{}};
  return qdetail::rebuilt(std::move(out));
}

const adv_m1 kNoAdv{nil{}};

// The general question written after the front text, its "?" taken off,
// " like" after a form of "be", and "?" again.
Text do_question(const SentenceServices& s, std::string front, const subjp& subj,
                 const predp& pred, const words1& verb, std::string_view code) {
  auto g = write_q_g(s, std::move(front), kNoAdv, subj, pred);
  if (!g || g->empty()) return std::nullopt;
  g->pop_back();
  return write_senttype(w_q_do(std::move(*g), verb), senttype{senttype_q{std::string(code)}});
}

}  // namespace

Text write_q_spec(const SentenceServices& s, std::string text, const subjp& subj,
                  const predp& pred, std::string_view code) {
  // The subject questions work on the passive arrangement.
  if (code == "sp" || code == "sd" || code == "sa") {
    auto [new_subj, new_pred] = *chk_pred_form(0, subj, pred);
    if (code == "sp") {
      auto* f = new_subj.get_if<named>();
      auto name = f ? qdetail::lowered(f->name) : std::nullopt;
      if (!name) return std::nullopt;
      return write_q1(s, detail::add_word(std::move(text), *name), kNoAdv, new_subj, new_pred,
                      code);
    }
    if (code == "sd") return write_q1(s, std::move(text) + " what", kNoAdv, new_subj, new_pred, code);
    auto* ss = new_subj.get_if<subjp_s>();
    auto amount = ss ? amount_of(*ss->np, true) : std::nullopt;
    if (!amount) return std::nullopt;
    return write_q1(s, std::move(text) + " how " + *amount, kNoAdv, new_subj, new_pred, code);
  }

  if (code == "pp") {
    // Statement order: the question variable supplies the auxiliary.
    auto name = take_pp_var(pred);
    if (!name) return std::nullopt;
    auto t = write_subjp(s, std::move(text) + " what " + *name, subj);
    if (t) t = write_predp(s, std::move(*t) + " do", pred);
    if (!t) return std::nullopt;
    return write_senttype(std::move(*t), senttype{senttype_q{"pp"}});
  }

  if (code == "amm" || code == "amt" || code == "amp") {
    const char* word = code == "amm" ? " how" : code == "amt" ? " when" : " where";
    return write_q_g(s, std::move(text) + word, kNoAdv, subj, pred);
  }

  // The object questions need one verb phrase.
  const bool object_code = code == "do" || code == "dod" || code == "doa" || code == "io" ||
                           code == "iod" || code == "ioa";
  if (!object_code) return std::nullopt;
  const verb_phrase* vp = qdetail::single_vp(pred);
  if (!vp) return std::nullopt;

  if (code == "do") {
    auto name = take_do_var(*vp->dobj);
    if (!name) return std::nullopt;
    return do_question(s, detail::add_word(std::move(text), *name), subj, pred, *vp->verb, code);
  }
  if (code == "dod") {
    auto front = write_dirobj(s, std::move(text) + " what", *vp->dobj, false);
    if (!front) return std::nullopt;
    return do_question(s, std::move(*front), subj, without_dirobj(*vp), *vp->verb, code);
  }
  if (code == "doa") {
    auto* d = vp->dobj->get_if<dirobj_d>();
    auto amount = d ? amount_of(*d->np, false) : std::nullopt;
    if (!amount) return std::nullopt;
    auto front = write_dirobj(s, std::move(text) + " how " + *amount, *vp->dobj, false);
    if (!front) return std::nullopt;
    return write_q_g(s, std::move(*front), kNoAdv, subj, without_dirobj(*vp));
  }
  if (code == "io") {
    auto* fi = vp->iobj->get_if<indirobj_fi>();
    auto* one = fi ? single_pp(*fi->list) : nullptr;
    auto* fp = one ? one->get_if<prepp1_fp>() : nullptr;
    auto* p = fp ? fp->pp->get_if<prep_phrase>() : nullptr;
    auto name = p ? qdetail::lowered(fi->name) : std::nullopt;
    if (!name) return std::nullopt;
    return write_q_g(s, detail::add_word(detail::add_word(std::move(text), p->prep), *name),
                     kNoAdv, subj, without_indirobj(*vp));
  }
  // "iod", "ioa": the noun phrase of the one prepositional phrase in front.
  auto* i = vp->iobj->get_if<indirobj_i>();
  auto* one = i ? single_pp(*i->list) : nullptr;
  auto* p = one ? one->get_if<prep_phrase>() : nullptr;
  if (!p) return std::nullopt;
  std::string front = detail::add_word(std::move(text), p->prep);
  if (code == "iod") {
    front += " what";
  } else {
    auto amount = amount_of(*p->np, false);
    if (!amount) return std::nullopt;
    front += " how " + *amount;
  }
  auto t = write_nounp(s, std::move(front), *p->np, false);
  if (!t) return std::nullopt;
  return write_q_g(s, std::move(*t), kNoAdv, subj, without_indirobj(*vp));
}

}  // namespace kq::writer
