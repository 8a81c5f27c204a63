// Yes/no questions in question order, and the statement-order rest that the
// wh-questions share.

#include <string>
#include <utility>

#include "platform/text/case_map.h"
#include "writer/detail.h"
#include "writer/question_detail.h"
#include "writer/sentence_writer.h"

namespace kq::writer {

using namespace parser;

namespace qdetail {

const verb_phrase* single_vp(const predp& pred) {
  auto* p = pred.get_if<predp_p>();
  auto* list = p ? p->vp->get_if<verbp_vp>() : nullptr;
  auto* cell = list ? list->list->chain->get_if<ll<verbp1, llverbps>>() : nullptr;
  if (!cell || !cell->rest->is<nil>()) return nullptr;
  return cell->item->get_if<verbp1_vp>();
}

predp rebuilt(verb_phrase vp) {
  return predp_p{verbp{verbp_vp{verbps{
      0, llverbps{ll<verbp1, llverbps>{"", verbp1{std::move(vp)}, llverbps{nil{}}}}}}}};
}

const nounp1_n* single_np(const nounp& np, bool* plain) {
  auto* n = np.get_if<nounp_n>();
  auto* cell = n ? n->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
  if (!cell || !cell->rest->is<nil>()) return nullptr;
  if (plain) *plain = n->list->or_flag == 0 && cell->sep.empty();
  return cell->item->get_if<nounp1_n>();
}

std::optional<std::string> lowered(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string out = name;
  out[0] = text::to_lower(out[0]);
  return out;
}

}  // namespace qdetail

namespace {

constexpr std::int32_t kPassiveMark = 0x8000;

// The verb phrase with another verb slot.
verb_phrase with_verb(const verb_phrase& vp, words1 verb) {
  verb_phrase out = vp;
  out.verb = std::move(verb);
  return out;
}

// The passive predicate text split into the word that goes in front and the
// rest. The auxiliary is the form of "be" that the word writer put before
// the participle, after whatever the verb phrase writes before its verb; a
// predicate without it gives its first word.
std::optional<std::pair<std::string, std::string>> split_passive(const Services& s,
                                                                 const std::string& p,
                                                                 const verb_phrase& vp) {
  if (auto* w = vp.verb->get_if<words1_w>()) {
    auto be = be_form(s, w->form_no & ~kPassiveMark);
    auto before = write_advm(s, std::string(), *vp.manner, "p");
    if (be && before) {
      const std::string aux = " " + *be + " ";
      if (p.compare(0, before->size(), *before) == 0 &&
          p.compare(before->size(), aux.size(), aux) == 0) {
        return std::pair{*be, *before + p.substr(before->size() + aux.size() - 1)};
      }
    }
  }
  const auto first = p.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  auto end = p.find(' ', first);
  if (end == std::string::npos) end = p.size();
  return std::pair{p.substr(first, end - first), p.substr(end)};
}

}  // namespace

Text write_q1(const Services& s, std::string text, const adv_m1& adv, const subjp& subj,
              const predp& pred, std::string_view code) {
  auto t = write_start_adv(s, std::move(text), adv);
  if (t) t = write_subjp(s, std::move(*t), subj);
  if (t) t = write_predp(s, std::move(*t), pred);
  if (!t) return std::nullopt;
  return write_senttype(std::move(*t), senttype{senttype_q{std::string(code)}});
}

Text write_q_g(const SentenceServices& s, std::string text, const adv_m1& adv,
               const subjp& subj, const predp& pred) {
  // 1. A passive predicate: its auxiliary in front; commits.
  if (auto passive = chk_pred_form(1, subj, pred)) {
    const auto& [new_subj, new_pred] = *passive;
    const verb_phrase* vp = qdetail::single_vp(new_pred);
    auto p = write_predp(s, std::string(), new_pred);
    if (!vp || !p) return std::nullopt;
    auto split = split_passive(s, *p, *vp);
    if (!split) return std::nullopt;
    auto t = write_start_adv(s, detail::add_word(std::move(text), split->first), adv);
    if (t) t = write_subjp(s, std::move(*t), new_subj);
    if (!t) return std::nullopt;
    return write_senttype(std::move(*t) + split->second, senttype{senttype_q{"g"}});
  }

  const verb_phrase* vp = qdetail::single_vp(pred);
  if (!vp) return std::nullopt;
  const words1& verb = *vp->verb;
  auto* word = verb.get_if<words1_w>();

  // 2. The future: " will", the verb in its base form behind the subject.
  if (word && word->form_no == 10) {
    words1 base = words1_w{word->base, word->base, word->cls, 1};
    if (auto t = write_q1(s, text + " will", adv, subj, qdetail::rebuilt(with_verb(*vp, base)), "g")) {
      return t;
    }
  }

  // 3. A modal verb in front; the slot behind it stays empty.
  if (auto b = word_str1(verb); b && is_modal(*b)) {
    if (auto t = write_word(s, text, verb)) {
      s.sentence_flags.add_modal_do_flag();
      if (auto q = write_q1(s, std::move(*t), adv, subj,
                            qdetail::rebuilt(with_verb(*vp, words1{nil1{}})), "g")) {
        return q;
      }
    }
  }

  // 4. A form of "be" in front, as written; commits.
  if (auto be = is_be1(verb)) {
    return write_q1(s, detail::add_word(std::move(text), *be), adv, subj,
                    qdetail::rebuilt(with_verb(*vp, words1{nil{}})), "g");
  }

  // 5. The form of "do" with the verb's own form number; the verb in its base
  // form behind the subject.
  if (word) {
    if (auto d = do_form(s, word->form_no)) {
      words1 base = words1_w{word->base, word->base, word->cls, 1};
      return write_q1(s, detail::add_word(std::move(text), *d), adv, subj,
                      qdetail::rebuilt(with_verb(*vp, base)), "g");
    }
  }
  return std::nullopt;
}

}  // namespace kq::writer
