// Combinations: one offer for each item of the command, within its price,
// searched depth first over the stored clauses, each combination listed and
// the user asked whether to go on.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "kb/kb_facts.h"
#include "reactions/reactions_state.h"
#include "dialogue/channels.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "lexicon/word_text.h"
#include "parser/question_vars.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "reactions/reaction.h"
#include "reactions/services.h"
#include "terms/accessors.h"
#include "terms/convert.h"

namespace kq::reactions {

using namespace parser;
using inference::el;

namespace {

// Searches the knowledge base for sets of offers, one for each item of a command, that together
// stay within its price. find_comb reads the budget and the item list from the sentence and hands
// them to combine, which proves an offer for the first item, takes its price off the amount and
// calls itself for the remaining items. A full set is listed with the money left, and the user's
// reply decides whether the search goes on. All levels share one stack of offer texts and one
// cache of written offers.
template <class Item, class Chain>
Chain single(Item item) {
  return Chain{ll<Item, Chain>{"", Box<Item>(std::move(item)), Box<Chain>(Chain{nil{}})}};
}

// "Subjp sells <item> for Nounp1 Adv_m": any offer of the item.
sent offer_pattern(const nounp1& item) {
  nounps items{0, single<nounp1, llnounps>(item)};
  // The price is left open under the name Nounp1. Proving an offer binds it, and get_price then
  // finds it behind the same "for".
  nounps price{0, single<nounp1, llnounps>(nounp1{named{"Nounp1"}})};
  prepp1 pp{prepp1_fp{"Prepp1", prepp1{prep_phrase{"for", nounp{nounp_n{price}}}}}};
  verb_phrase vp{words1{words1_w{"sell", "sell", lexicon::part{lexicon::part_v{{258, 260}}}, 1}},
                 dirobj{dirobj_d{nounp{nounp_n{items}}}}, adv_m{nil{}},
                 indirobj{indirobj_fi{"Indirobj", prepp{0, single<prepp1, llprepp>(pp)}}},
                 adv_m{named{"Adv_m"}}};
  verbps vps{0, single<verbp1, llverbps>(verbp1{vp})};
  return sent{sent_s{adv_m1{nil{}}, subjp{named{"Subjp"}}, predp{predp_p{verbp{verbp_vp{vps}}}},
                     senttype{senttype_s{"n"}}}};
}

using CombFn = FnRef<bool(const std::vector<std::string>& latest_first, double rest)>;

// The text of an offer's head as bound, written once per stored clause and
// bound form: the same clause serves every level and partial combination.
struct OfferTexts {
  struct Written {
    terms::sterm head;
    std::optional<std::string> text;
  };
  std::unordered_map<std::uint32_t, Written> by_ref;

  // Each clause keeps only its latest bound form, so a head bound differently is written again and
  // replaces the entry. A head that could not be written is kept too, as an empty result, and is
  // not tried again.
  std::optional<std::string> text(Context& ctx, Ref ref, const terms::sterm& filled) {
    auto it = by_ref.find(ref.id);
    if (it != by_ref.end() && it->second.head == filled) return it->second.text;
    auto s = terms::sent_list(filled);
    auto t = s ? neighbours(ctx).write_sent(ctx, *s) : std::nullopt;
    by_ref.insert_or_assign(ref.id, Written{filled, t});
    return t;
  }
};

// The combinations of the items from `items` on, depth first.
bool combine(Context& ctx, const llnounps& items, double amount, std::vector<std::string>& texts,
             OfferTexts& written, CombFn each) {
  if (items.is<nil>()) {
    // The texts were pushed in item order, so they are turned round for the callback: offers A
    // then B arrive as B, A. The amount is by now what is left of the budget.
    std::vector<std::string> latest_first(texts.rbegin(), texts.rend());
    return each(latest_first, amount);
  }
  const auto* link = items.get_if<ll<nounp1, llnounps>>();
  if (!link) return false;
  inference::Engine& e = ctx.inference;
  auto stored = terms::sent_list(offer_pattern(*link->item));
  if (!stored) return false;
  el penv = e.new_env();
  auto pattern = e.unify_term1(*stored, penv);
  if (!pattern) return false;
  const inference::cutmark m = inference::current_mark(ctx);
  return kb::clause(ctx, [&](const terms::sterm& head, const terms::sterm& body, Ref ref) {
    inference::Attempt a(e.store());
    el env = e.new_env();
    if (!e.unify_term1(*pattern, head, env)) return false;
    return inference::unify_body1(ctx, body, env, m, [&](const terms::sterm&) {
      auto bound = e.unify_term1(*pattern, penv);
      auto offer = bound ? terms::sent_list(*bound) : std::nullopt;
      auto price = offer ? get_price(*offer) : std::nullopt;
      // An offer may use up the amount exactly. With 100 to spend, an offer at 60 leaves 40 for
      // the next item: one at 40 fits and leaves 0, one at 50 is passed over. An offer without a
      // readable price is passed over as well.
      if (!price || *price > amount) return false;
      auto h = e.unify_term1(head, env);
      auto filled = h ? e.unify_term1(*h, env) : std::nullopt;
      auto text = filled ? written.text(ctx, ref, *filled) : std::nullopt;
      // An offer that cannot be written still pushes an empty string, so the list keeps one entry
      // for each item and the pop below stays matched.
      texts.push_back(text ? *text : std::string());
      bool stop = combine(ctx, *link->rest, amount - *price, texts, written, each);
      // Popped whether or not the search stops, so the next offer for this item starts from the
      // same partial list.
      texts.pop_back();
      return stop;
    });
  });
}

// Cuts the index stack back to the level-2 mark on every way out.
struct IndexLevel {
  explicit IndexLevel(Context& c) : ctx(c) { kb::mark_ind_stack(ctx, 2); }
  ~IndexLevel() { kb::cut_ind_stack(ctx, 2); }
  IndexLevel(const IndexLevel&) = delete;
  IndexLevel& operator=(const IndexLevel&) = delete;
  Context& ctx;
};

}  // namespace

// Accepts a plain number of dollars after "for", so "for 5 dollars" gives 5. The noun must have no
// attribute and its first determiner no adverbs; a phrase that fails a test is skipped and the
// next one tried. Without a fitting phrase the result is empty, which callers must tell apart from
// a price of 0.
std::optional<double> get_price(const sent& s) {
  std::optional<double> price;
  terms::get_indirobjnp_p(s, [&](const nounp1& np, const std::string& prep) {
    if (prep != "for") return false;
    const auto* n = np.get_if<nounp1_n>();
    if (!n || !n->attr->is<nil>() || !lexicon::word_str(*n->noun, "dollar")) return false;
    const auto* d = n->det->get_if<determ_d>();
    const auto* link = d ? d->list->chain->get_if<ll<determ1, lldeterms>>() : nullptr;
    const auto* d1 = link ? link->item->get_if<determ1_d1>() : nullptr;
    if (!d1 || d1->advs->or_flag != 0 || !d1->advs->chain->is<nil>()) return false;
    price = parser::is_num(*d1->word);
    return price.has_value();
  });
  return price;
}

// Returns kOK in every case, so the reply does not show whether a combination was found. A command
// without a readable price lists nothing.
std::string find_comb(Context& ctx, const sent& s) {
  IndexLevel level(ctx);
  auto budget = get_price(s);
  if (!budget) return std::string(kOK);
  std::vector<std::string> texts;
  OfferTexts written;
  terms::get_dirobj(s, [&](const dirobj& d) {
    const auto* dd = d.get_if<dirobj_d>();
    const auto* np = dd ? dd->np->get_if<nounp_n>() : nullptr;
    if (!np) return false;
    return combine(ctx, *np->list->chain, *budget, texts, written,
                   [&](const std::vector<std::string>& comb, double rest) {
                     dialogue::write_comb(ctx, comb);
                     ctx.ui->write("\n");
                     ctx.ui->write(kRest);
                     ctx.ui->write(text::real_to_text(rest));
                     ctx.ui->write(kCombSeparator);
                     ctx.ui->write("\n");
                     ctx.ui->write(kNextCombination);
                     // This result travels back through every level of combine, where true ends
                     // the search and false moves on to the next offer.
                     return dialogue::yes_no_comb(ctx, comb, rest);
                   });
  });
  return std::string(kOK);
}

}  // namespace kq::reactions
