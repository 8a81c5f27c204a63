// Accessors: which parts each gives, in which order, and which forms they
// look through.
#include "terms/accessors.h"

#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace kq::terms::testing {
namespace {

// The noun text of a noun phrase built by noun(), or of a verb phrase used
// as a noun; "?" for other forms.
std::string text(const words1& w) {
  if (const auto* x = w.get_if<words1_w>()) return x->form;
  if (const auto* x = w.get_if<words1_f>()) return "f:" + x->name;
  return "?";
}
// Asks get_noun_ first, so a named noun phrase shows the noun inside it. A negated one gives no
// noun and shows as "no", which lets a test see that it was visited without its inner noun being
// read.
std::string text(const nounp1& np) {
  const words1* noun = get_noun_(np);
  return noun ? text(*noun) : np.is<nounp1_no>() ? "no" : "?";
}

// Builds the linked form of a list from its items. Separators go with the item of the same index,
// and items beyond the end of `seps` get an empty one, so most callers can leave them out.
template <class Item, class Chain>
ml<Chain> list(std::vector<Item> items, std::vector<std::string> seps = {}) {
  Chain chain{nil{}};
  // Runs from the last item to the first because each cell takes over the finished tail behind it.
  // The index is tested before it is decremented, so item 0 is included and an empty vector leaves
  // just the nil end.
  for (std::size_t i = items.size(); i-- > 0;)
    chain = Chain{ll<Item, Chain>{i < seps.size() ? seps[i] : "", std::move(items[i]), std::move(chain)}};
  return ml<Chain>{0, std::move(chain)};
}

nounp nps(std::vector<nounp1> items) { return nounp_n{list<nounp1, llnounps>(std::move(items))}; }
// The preposition and its noun phrase become one modifier. `kind` is part of the value, so two
// modifiers that differ only there are built differently.
adv_m1 prep_mod(const std::string& prep, nounp np, const std::string& kind = "p") {
  return adv_m1_a{a_m{prep_phrase{prep, std::move(np)}}, kind};
}
// A modifier without a preposition or noun phrase; tests mix it in to show that the noun-phrase
// walks pass over it.
adv_m1 adverb(const std::string& w) { return adv_m1_a{a_m{a_m_a{word(w)}}, "m"}; }

// Wraps the verb phrases in a plain sentence with no leading modifier. The sentence type is fixed
// to "g", which the tests of get_senttype compare against, and the subject is empty unless one is
// given.
sent with_verb_phrases(std::vector<verbp1> vps, subjp subj = subjp{nil{}}) {
  return sent_s{adv_m1{nil{}}, std::move(subj),
                predp{predp_p{verbp{verbp_vp{list<verbp1, llverbps>(std::move(vps))}}}},
                senttype{senttype_q{"g"}}};
}

// The callback returns false to ask for the next noun phrase, so the walk runs to its end and the
// result holds each one in the order visited.
std::vector<std::string> nounps_of(const sent& s) {
  std::vector<std::string> out;
  get_nounp(s, [&](const nounp1& np) {
    out.push_back(text(np));
    return false;
  });
  return out;
}

// A, B subject; C direct object; D under an indirect prepositional phrase;
// E under a prepositional modifier in the second slot; X in the first slot.
sent everything() {
  // vp() supplies the slots already in place, so the parts below are assigned through them.
  // Whatever is not assigned keeps the empty value that vp() gave it.
  verb_phrase v = vp("give");
  *v.dobj = dirobj{dirobj_d{np("C")}};
  *v.manner = adv_m{adv_m_a{list<adv_m1, lladv_ms>({prep_mod("with", np("X"), "m")})}};
  *v.iobj = indirobj{indirobj_i{list<prepp1, llprepp>({prepp1{prep_phrase{"to", np("D")}}})}};
  *v.mods = adv_m{adv_m_a{list<adv_m1, lladv_ms>({adverb("today"), prep_mod("on", np("E"))})}};
  return with_verb_phrases({verbp1{v}}, subjp{subjp_s{nps({noun("A"), noun("B")})}});
}

TEST(Accessors, NounPhrasesOfASentenceInOrder) {
  // The order is subject, direct object, indirect object, then the second modifier slot. "today"
  // adds nothing because it has no noun phrase, and X is missing because it stands in the first
  // slot.
  EXPECT_EQ(nounps_of(everything()), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  // The first modifier slot is read only by get_advmm.
  std::vector<std::string> first_slot;
  // Three nested walks: the slot, then each prepositional list in it, then the noun phrases of
  // that list. Each callback returns false, so no level cuts the others short.
  get_advmm(everything(), [&](const adv_m& m) {
    get_advmnpl_p_(m, [&](const nounps& l, const std::string& prep) {
      get_advmnp_p_(l, [&](const nounp1& np) {
        first_slot.push_back(prep + " " + text(np));
        return false;
      });
      return false;
    });
    return false;
  });
  EXPECT_EQ(first_slot, std::vector<std::string>{"with X"});
  // The callback stops the walk.
  int calls = 0;
  // The result tells whether the callback stopped the walk. Here the second call, for B, returns
  // true, so C, D and E are not visited; a callback that never accepts makes the result false.
  EXPECT_TRUE(get_nounp(everything(), [&](const nounp1&) { return ++calls == 2; }));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(get_nounp(everything(), [](const nounp1&) { return false; }));
}

TEST(Accessors, SentenceFormsWithoutParts) {
  // Two of these hold a sentence inside them, the comment form around an empty one and the clause
  // form around everything(). The accessors do not descend into either, so even the full sentence
  // yields no part.
  for (const sent& s : {sent{sent_n{}}, sent{sent_l{st::a("true")}}, sent{sent_fun{"f", {}}},
                        sent{sent_pred{"p", {}}}, sent{sent_comm{"x", sent{sent_n{}}}},
                        sent{sent_comm2{":=", {}}}, sent{sent_c{cla{everything().as<sent_s>()}, {}}}}) {
    EXPECT_EQ(get_senttype(s), nullptr);
    EXPECT_EQ(get_subjp(s), nullptr);
    EXPECT_EQ(get_predp(s), nullptr);
    EXPECT_TRUE(nounps_of(s).empty());
    EXPECT_FALSE(first_sent(s).has_value());
  }
}

TEST(Accessors, RuleBodyGivesOnlyItsFirstClausesTypeAndFirstSentence) {
  // The full sentence is the first clause and a function call the second, so the type must come
  // from the first one.
  sent body = sent_b{clal{cla{everything().as<sent_s>()}, cla{sent_fun{"f", {}}}}};
  ASSERT_NE(get_senttype(body), nullptr);
  EXPECT_EQ(*get_senttype(body), senttype(senttype_q{"g"}));
  // Only the type is read through a rule body. Subject and noun phrases stay out of reach, and a
  // caller that wants them must take first_sent and ask that sentence.
  EXPECT_EQ(get_subjp(body), nullptr);
  EXPECT_TRUE(nounps_of(body).empty());
  EXPECT_EQ(first_sent(body), std::optional<sent>(everything()));
  EXPECT_EQ(first_sent(everything()), std::optional<sent>(everything()));

  // With the clauses swapped, the type is null: the search does not go on to the second clause,
  // although that one has a type. first_sent still gives the function call, since it takes the
  // first clause whatever its form.
  sent fun_first = sent_b{clal{cla{sent_fun{"f", {}}}, cla{everything().as<sent_s>()}}};
  EXPECT_EQ(get_senttype(fun_first), nullptr);
  EXPECT_EQ(first_sent(fun_first), std::optional<sent>(sent_fun{"f", {}}));
  // An empty body has no first clause, and both accessors answer with nothing instead of reading
  // one.
  EXPECT_EQ(get_senttype(sent{sent_b{}}), nullptr);
  EXPECT_FALSE(first_sent(sent{sent_b{}}).has_value());
}

TEST(Accessors, SubjectsLookThroughFsButNotNamedLists) {
  // Puts the subject into a sentence with a bare verb phrase, so that nothing but the subject can
  // supply a noun phrase.
  auto subject_nouns = [](subjp subj) {
    std::vector<std::string> out;
    get_subjnounp(with_verb_phrases({verbp1{vp("go")}}, std::move(subj)), [&](const nounp1& np) {
      out.push_back(text(np));
      return false;
    });
    return out;
  };
  nounp ab = nps({noun("A"), noun("B")});
  EXPECT_EQ(subject_nouns(subjp{subjp_s{ab}}), (std::vector<std::string>{"A", "B"}));
  // A subject that carries both a name and its noun phrases is read like a plain one. In the next
  // check the name sits one level lower, on the list itself, and that list is not opened.
  EXPECT_EQ(subject_nouns(subjp{subjp_fs{"@S", ab}}), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(subject_nouns(subjp{subjp_s{nounp{nounp_fn{"@N", list<nounp1, llnounps>({noun("A")})}}}}).empty());
  EXPECT_TRUE(subject_nouns(subjp{subjp_f{"@S"}}).empty());
  EXPECT_TRUE(subject_nouns(subjp{nil{}}).empty());

  // The same noun phrase twice is given twice; the or-flag changes nothing.
  nounp twice = nounp_n{list<nounp1, llnounps>({noun("A"), noun("A")}, {"or", ""})};
  // Set after building because list() has no parameter for it. The list is then A, "or", A, and
  // the walk still gives both members without merging equal ones.
  twice.as<nounp_n>().list->or_flag = 1;
  EXPECT_EQ(subject_nouns(subjp{subjp_s{twice}}), (std::vector<std::string>{"A", "A"}));
}

TEST(Accessors, VerbPhrasesNegatedAndNamed) {
  verb_phrase with_obj = vp("read");
  *with_obj.dobj = dirobj{dirobj_d{np("book")}};
  *with_obj.mods = adv_m{adv_m_a{list<adv_m1, lladv_ms>({prep_mod("in", np("bed"))})}};
  *with_obj.iobj = indirobj{indirobj_i{list<prepp1, llprepp>({prepp1{prep_phrase{"to", np("her")}}})}};
  // Five verb phrases in five forms: plain, negated, named with content, named only, plain. The
  // named one has an object, a modifier and an indirect object, so each accessor shows how much of
  // it gets through.
  sent s = with_verb_phrases({verbp1{vp("sleep")}, verbp1{verbp1_no{"", verbp1{vp("eat")}}},
                              verbp1{verbp1_fvp{"@V", verbp1{with_obj}}}, verbp1{verbp1_f{"@W"}},
                              verbp1{vp("dream")}});
  std::vector<std::string> verbs, objects;
  int slots = 0, iobjs = 0, phrases = 0;
  get_pred(s, [&](const words1& w) {
    verbs.push_back(text(w));
    return false;
  });
  get_dirobj(s, [&](const dirobj& d) {
    objects.push_back(d.is<dirobj_n>() ? "n" : "d");
    return false;
  });
  get_advm(s, [&](const adv_m&) { return ++slots, false; });
  get_indirobj(s, [&](const indirobj&) { return ++iobjs, false; });
  get_predp1(s, [&](const verbp1&) { return ++phrases, false; });
  // This walk gives the items as they stand and opens none of them, so all five count. The
  // accessors below look inside and lose some.
  EXPECT_EQ(phrases, 5);  // the negated one is still a verb phrase
  // fvp gives its verb and its direct object (one level), nothing else.
  EXPECT_EQ(verbs, (std::vector<std::string>{"sleep", "read", "dream"}));
  // "sleep" and "dream" have the empty direct object, which is still given as a part; "d" is the
  // book of the named phrase. The negated and the name-only phrase give none.
  EXPECT_EQ(objects, (std::vector<std::string>{"n", "d", "n"}));
  // Just the two plain phrases supply a modifier slot, empty as it is. The named phrase keeps its
  // own back, and so "bed" and "her" are absent from the noun phrases below.
  EXPECT_EQ(slots, 2);
  EXPECT_EQ(iobjs, 2);
  EXPECT_EQ(nounps_of(s), std::vector<std::string>{"book"});

  // One name around a verb phrase is looked through, two are not: the inner form is again a named
  // one, and the accessor stops there with null.
  EXPECT_EQ(get_pred_(verbp1{verbp1_fvp{"@A", verbp1{verbp1_fvp{"@B", verbp1{vp("go")}}}}}), nullptr);
  EXPECT_EQ(get_dirobj_(verbp1{verbp1_fvp{"@A", verbp1{verbp1_fvp{"@B", verbp1{vp("go")}}}}}), nullptr);

  // A predicate given by name, or a named verb-phrase list, has no verb phrase.
  for (const predp& p : {predp{predp_p{verbp{verbp_f{"@V"}}}},
                         predp{predp_p{verbp{verbp_fvp{"@V", list<verbp1, llverbps>({verbp1{vp("go")}})}}}},
                         predp{predp_f{"@P"}}}) {
    // The callback accepts whatever it gets, so false here means that it was not called at all.
    EXPECT_FALSE(get_predp1_(p, [](const verbp1&) { return true; }));
  }
  // Here the name belongs to the predicate and the verb-phrase list inside has none, so the list
  // is open. A name on the list itself, as in the loop above, closes it.
  EXPECT_TRUE(get_predp1_(predp{predp_fp{"@P", verbp{verbp_vp{list<verbp1, llverbps>({verbp1{vp("go")}})}}}},
                          [](const verbp1&) { return true; }));
}

TEST(Accessors, PrepositionalNounPhrasesWithTheirPrepositions) {
  verb_phrase v = vp("pay");
  *v.iobj = indirobj{indirobj_i{list<prepp1, llprepp>(
      {prepp1{prep_phrase{"for", nps({noun("A"), noun("B")})}}, prepp1{prepp1_f{"@P"}},
       prepp1{prepp1_no{"", prepp1{prep_phrase{"to", np("Z")}}}},
       prepp1{prep_phrase{"by", nounp{nounp_f{"@N"}}}}, prepp1{prep_phrase{"On", np("C")}}})}};
  *v.mods = adv_m{adv_m_a{list<adv_m1, lladv_ms>(
      {adverb("now"), prep_mod("on", nps({noun("E"), noun("F")})),
       adv_m1{adv_m1_no{"", prep_mod("at", np("Y"))}}})}};
  // Among the indirect objects, the name-only phrase, the negated one and the one whose noun
  // phrase is just a variable should drop out. Among the modifiers, the adverb and the negated
  // phrase should.
  sent s = with_verb_phrases({verbp1{v}});
  std::vector<std::string> io, am;
  get_indirobjnp_p(s, [&](const nounp1& np, const std::string& prep) {
    io.push_back(text(np) + "/" + prep);
    return false;
  });
  get_advmnp_p(s, [&](const nounp1& np, const std::string& prep) {
    am.push_back(text(np) + "/" + prep);
    return false;
  });
  // Both nouns of the first phrase carry its preposition, giving A/for and B/for. "On" comes back
  // with its capital, as it was stored.
  EXPECT_EQ(io, (std::vector<std::string>{"A/for", "B/for", "C/On"}));
  EXPECT_EQ(am, (std::vector<std::string>{"E/on", "F/on"}));

  // Named or variable lists are not looked through.
  auto any = [](const nounps&, const std::string&) { return true; };
  adv_ms mods = list<adv_m1, lladv_ms>({prep_mod("on", np("E"))});
  EXPECT_TRUE(get_advmnpl_p_(adv_m{adv_m_a{mods}}, any));
  EXPECT_FALSE(get_advmnpl_p_(adv_m{adv_m_fa{"@M", mods}}, any));
  EXPECT_FALSE(get_advmnpl_p_(adv_m{adv_m_f{"@M"}}, any));
  // An empty list has nothing to offer the callback, so the result is the same as for a form that
  // is not opened.
  EXPECT_FALSE(get_advmnpl_p_(adv_m{adv_m_a{adv_ms{}}}, any));
  prepp pps = list<prepp1, llprepp>({prepp1{prep_phrase{"to", np("D")}}});
  EXPECT_TRUE(get_indirobjnpl_p_(indirobj{indirobj_i{pps}}, any));
  EXPECT_FALSE(get_indirobjnpl_p_(indirobj{indirobj_fi{"@I", pps}}, any));
}

TEST(Accessors, DirectObjectsAndNouns) {
  auto objects = [](dirobj d) {
    std::vector<std::string> out;
    get_dirobjnounp_(d, [&](const nounp1& np) {
      out.push_back(text(np));
      return false;
    });
    return out;
  };
  // One plain noun, one negated and one verb phrase used as a noun. The walk gives all three as
  // items, and only text() tells them apart.
  nounp three = nps({noun("A"), nounp1{nounp1_no{"", noun("B")}}, nounp1{vp("running")}});
  EXPECT_EQ(objects(dirobj{dirobj_d{three}}), (std::vector<std::string>{"A", "no", "running"}));
  // A direct object with a name and content is opened like a plain one, in contrast to a
  // noun-phrase list with a name, which the loop below expects to give nothing.
  EXPECT_EQ(objects(dirobj{dirobj_fd{"@O", three}}), (std::vector<std::string>{"A", "no", "running"}));
  for (const dirobj& none : {dirobj{dirobj_n{}}, dirobj{dirobj_n1{}}, dirobj{dirobj_f{"@O"}},
                             dirobj{dirobj_d{nounp{nounp_fn{"@N", list<nounp1, llnounps>({noun("A")})}}}}})
    EXPECT_TRUE(objects(none).empty());

  // A single name around a noun is looked through. Around a verb phrase it is not, as the last
  // entry below shows, although a verb phrase without the name does give its word.
  EXPECT_EQ(text(nounp1{nounp1_fn{"@N", noun("cat")}}), "cat");
  for (const nounp1& none : {nounp1{nounp1_cn{subcla1{}}}, nounp1{nounp1_no{"", noun("cat")}},
                             nounp1{nounp1_f{"@N"}}, nounp1{nounp1_fn{"@N", nounp1{vp("go")}}}})
    EXPECT_EQ(get_noun_(none), nullptr);
}

TEST(Accessors, CalcFunTakesTheFirstCallWithOneVariable) {
  // Turns each word or call into a noun phrase of its own, with no determiner and no relative
  // clause, all in the direct object of one verb phrase.
  auto with_objects = [](std::vector<words1> nouns) {
    std::vector<nounp1> items;
    for (auto& n : nouns) items.push_back(nounp1_n{determ{nil{}}, std::move(n), relcl{nil{}}});
    verb_phrase v = vp("calculate");
    *v.dobj = dirobj{dirobj_d{nps(std::move(items))}};
    return with_verb_phrases({verbp1{v}});
  };
  // "sum" has two arguments, "avg" has one that is no variable, and "x" is no call, so all three
  // are passed over. "max" with @C is the first that fits, and "min", which would fit too, is not
  // reached.
  auto calc = get_calc_fun(with_objects({words1{words1_fun{"sum", {st::v("@A"), st::v("@B")}}},
                                         words1{words1_fun{"avg", {st::i(1)}}}, word("x"),
                                         words1{words1_fun{"max", {st::v("@C")}}},
                                         words1{words1_fun{"min", {st::v("@D")}}}}));
  ASSERT_TRUE(calc.has_value());
  EXPECT_EQ(calc->name, "max");
  EXPECT_EQ(calc->var, "@C");
  EXPECT_FALSE(get_calc_fun(with_objects({words1{words1_fun{"sum", {}}}, word("x")})).has_value());
}

// The modes that supply the part, one row per accessor and mode: what each
// success gives ("+" when every part is supplied), in order.
TEST(Accessors, ModesThatSupplyThePart) {
  sent s = everything();
  const verbp1* v = nullptr;
  // The comma expression stores the address and then returns true, which stops at the first verb
  // phrase. `v` points into `s`, so `s` must stay alive and unchanged while the rows use it.
  get_predp1(s, [&](const verbp1& x) { return v = &x, true; });
  ASSERT_NE(v, nullptr);
  const verb_phrase& vx = v->as<verbp1_vp>();
  const nounp d_np = np("D");
  // A reference into `d_np`, which therefore has to outlive the rows. The list is built apart from
  // the sentence, so a match shows that lists are compared by value and not by address.
  const nounps& d_list = *d_np.as<nounp_n>().list;
  const nounp e_np = np("E");
  const nounps& e_list = *e_np.as<nounp_n>().list;
  // A, then A again in the subject; A also as the direct object.
  verb_phrase twice_vp = vp("see");
  *twice_vp.dobj = dirobj{dirobj_d{np("A")}};
  // The first verb phrase has A as its object and the second has none. Together with the subject,
  // A occurs three times: twice there and once as an object.
  sent twice = with_verb_phrases({verbp1{twice_vp}, verbp1{vp("see")}},
                                 subjp{subjp_s{nps({noun("A"), noun("A")})}});
  sent body = sent_b{clal{cla{s.as<sent_s>()}}};

  using Got = std::vector<std::string>;
  Got got;
  // Records one match and returns false through the comma expression, so that the walk goes on and
  // repeated matches are counted as well.
  auto plus = [&] { return got.push_back("+"), false; };
  auto prep = [&](const std::string& p) { return got.push_back(p), false; };
  auto list_of = [&](const nounps& l) {
    get_advmnp_p_(l, [&](const nounp1& x) { return got.push_back(text(x)), false; });
    return false;
  };
  // For accessors that answer at once instead of calling back: a found part is recorded as the
  // same "+", and a missing one leaves `got` empty, so both kinds share one table.
  auto one = [&](bool found) {
    if (found) got.push_back("+");
  };
  // `run` hides the differing signatures of the accessors behind a call without arguments; what it
  // finds ends up in `got`. The lambdas capture the locals above by reference, so rows are only
  // usable inside this test.
  struct Row {
    const char* accessor;
    std::function<void()> run;
    Got expected;
  };
  // The table pairs matches with near misses. Prepositions and words compare with case, so "on"
  // finds E and "On" does not, and the second modifier slot does not answer for the first. A part
  // given as nil matches a slot left empty: in `twice` that is one direct object but two indirect
  // ones.
  const Row rows[] = {
      {"get_senttype", [&] { one(get_senttype(s, senttype{senttype_q{"g"}})); }, {"+"}},
      {"get_senttype other", [&] { one(get_senttype(s, senttype{senttype_s{"n"}})); }, {}},
      {"get_senttype body", [&] { one(get_senttype(body, senttype{senttype_q{"g"}})); }, {"+"}},
      {"get_subjp", [&] { one(get_subjp(s, *s.as<sent_s>().subj)); }, {"+"}},
      {"get_subjp other", [&] { one(get_subjp(s, subjp{nil{}})); }, {}},
      {"get_subjnounp_", [&] { get_subjnounp_(*twice.as<sent_s>().subj, noun("A"), plus); }, {"+", "+"}},
      {"get_subjnounp", [&] { get_subjnounp(s, noun("B"), plus); }, {"+"}},
      {"get_subjnounp twice", [&] { get_subjnounp(twice, noun("A"), plus); }, {"+", "+"}},
      {"get_subjnounp absent", [&] { get_subjnounp(s, noun("C"), plus); }, {}},
      {"get_subjnoun", [&] { get_subjnoun(twice, word("A"), plus); }, {"+", "+"}},
      {"get_predp", [&] { one(get_predp(s, *s.as<sent_s>().pred)); }, {"+"}},
      {"get_predp body", [&] { one(get_predp(body, *s.as<sent_s>().pred)); }, {}},
      {"get_predp1_", [&] { get_predp1_(*s.as<sent_s>().pred, *v, plus); }, {"+"}},
      {"get_predp1", [&] { get_predp1(twice, verbp1{vp("see")}, plus); }, {"+"}},
      {"get_pred_", [&] { one(get_pred_(*v, word("give"))); }, {"+"}},
      {"get_pred_ case", [&] { one(get_pred_(*v, word("Give"))); }, {}},
      {"get_pred", [&] { get_pred(twice, word("see"), plus); }, {"+", "+"}},
      {"get_advm_", [&] { one(get_advm_(*v, *vx.mods)); }, {"+"}},
      {"get_advm_ first slot", [&] { one(get_advm_(*v, *vx.manner)); }, {}},
      {"get_advm", [&] { get_advm(s, *vx.mods, plus); }, {"+"}},
      {"get_advmm_", [&] { one(get_advmm_(*v, *vx.manner)); }, {"+"}},
      {"get_advmm", [&] { get_advmm(s, *vx.manner, plus); }, {"+"}},
      {"get_advmm second slot", [&] { get_advmm(s, *vx.mods, plus); }, {}},
      {"get_advmnpl_p_ prep", [&] { get_advmnpl_p_(*vx.mods, std::string("on"), list_of); }, {"E"}},
      {"get_advmnpl_p_ prep case", [&] { get_advmnpl_p_(*vx.mods, std::string("On"), list_of); }, {}},
      {"get_advmnpl_p_ list", [&] { get_advmnpl_p_(*vx.mods, e_list, prep); }, {"on"}},
      {"get_advmnpl_p_ all", [&] { get_advmnpl_p_(*vx.mods, e_list, "on", plus); }, {"+"}},
      {"get_advmnpl_p_ all other", [&] { get_advmnpl_p_(*vx.mods, e_list, "in", plus); }, {}},
      {"get_advmnp_p_", [&] { get_advmnp_p_(e_list, noun("E"), plus); }, {"+"}},
      {"get_advmnp_p np", [&] { get_advmnp_p(s, noun("E"), prep); }, {"on"}},
      {"get_advmnp_p np first slot", [&] { get_advmnp_p(s, noun("X"), prep); }, {}},
      {"get_advmnp_p all", [&] { get_advmnp_p(s, noun("E"), "on", plus); }, {"+"}},
      {"get_advmnp_p all case", [&] { get_advmnp_p(s, noun("E"), "On", plus); }, {}},
      {"get_dirobj_", [&] { one(get_dirobj_(*v, *vx.dobj)); }, {"+"}},
      {"get_dirobj", [&] { get_dirobj(twice, dirobj{nil{}}, plus); }, {"+"}},
      {"get_dirobjnounp_", [&] { get_dirobjnounp_(*vx.dobj, noun("C"), plus); }, {"+"}},
      {"get_dirobjnounp", [&] { get_dirobjnounp(twice, noun("A"), plus); }, {"+"}},
      {"get_dirobjnounp absent", [&] { get_dirobjnounp(s, noun("A"), plus); }, {}},
      {"get_noun_", [&] { one(get_noun_(noun("C"), word("C"))); }, {"+"}},
      {"get_noun_ other", [&] { one(get_noun_(noun("C"), word("c"))); }, {}},
      {"get_dirobjnoun", [&] { get_dirobjnoun(s, word("C"), plus); }, {"+"}},
      {"get_indirobj_", [&] { one(get_indirobj_(*v, *vx.iobj)); }, {"+"}},
      {"get_indirobj", [&] { get_indirobj(twice, indirobj{nil{}}, plus); }, {"+", "+"}},
      {"get_indirobjnpl_p_ prep", [&] { get_indirobjnpl_p_(*vx.iobj, std::string("to"), list_of); }, {"D"}},
      {"get_indirobjnpl_p_ list", [&] { get_indirobjnpl_p_(*vx.iobj, d_list, prep); }, {"to"}},
      {"get_indirobjnpl_p_ all", [&] { get_indirobjnpl_p_(*vx.iobj, d_list, "to", plus); }, {"+"}},
      {"get_indirobjnpl_p_ all other", [&] { get_indirobjnpl_p_(*vx.iobj, e_list, "to", plus); }, {}},
      {"get_indirobjnp_p_", [&] { get_indirobjnp_p_(d_list, noun("D"), plus); }, {"+"}},
      {"get_indirobjnp_p", [&] { get_indirobjnp_p(s, noun("D"), "to", plus); }, {"+"}},
      {"get_indirobjnp_p other", [&] { get_indirobjnp_p(s, noun("D"), "on", plus); }, {}},
      {"get_predpnounp_", [&] { get_predpnounp_(*v, noun("E"), plus); }, {"+"}},
      {"get_predpnounp_ first slot", [&] { get_predpnounp_(*v, noun("X"), plus); }, {}},
      {"get_nounp", [&] { get_nounp(twice, noun("A"), plus); }, {"+", "+", "+"}},
      {"get_nounp D", [&] { get_nounp(s, noun("D"), plus); }, {"+"}},
  };
  for (const auto& row : rows) {
    // All rows write to the same vector, so without this a row would also show the matches of the
    // rows before it.
    got.clear();
    row.run();
    EXPECT_EQ(got, row.expected) << row.accessor;
  }
  // The callback stops the walk.
  int calls = 0;
  // A would match three times here; the second match returns true, so the third is not reported
  // and the walk itself returns true.
  EXPECT_TRUE(get_nounp(twice, noun("A"), [&] { return ++calls == 2; }));
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace kq::terms::testing
