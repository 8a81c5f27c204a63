// Phrase converters: every stored form both ways, the refused forms, and the
// places where the two directions are not each other's inverse.
#include "fixture.h"

namespace kq::terms::testing {
namespace {

// Reused as the noun phrase part in the subject and object tables. Written out it is
// c("np",[ml(0,ll("",np1 term for cat,n))]), so it must stay equal to what np("cat") converts to,
// or the rows that pair the two fail.
const sterm kNP = snp("cat");

// ---- subject, noun phrase, prepositional phrase -----------------------------

TEST(SubjectPhrase, BothWaysAndRefused) {
  // The same name is passed twice because subjp_list is overloaded. The two function pointer
  // parameters of both_ways pick the tree-to-term and the term-to-tree version, and the explicit
  // <subjp> is needed because a braced table gives the compiler nothing to deduce Tree from.
  both_ways<subjp>({{"n", subjp_n{}, st::a("n")},
                    {"f", subjp_f{"@X"}, st::v("@X")},
                    {"fs", subjp_fs{"@X", np("cat")}, st::c("fsp", {st::s("@X"), kNP})},
                    {"s", subjp_s{np("cat")}, st::c("sp", {kNP})}},
                   subjp_list, subjp_list);
  // Tags must match exactly, including case and trailing blanks, and the number of elements is
  // fixed. The last row shows that a refusal deeper down reaches the top: sp has its one element,
  // but a("n") is no noun phrase, so the whole subject is refused.
  refused<subjp>({{"a(n1)", st::a("n1")},
                  {"sp with two", st::c("sp", {kNP, kNP})},
                  {"fsp name not a text", st::c("fsp", {st::v("@X"), kNP})},
                  {"tag in capitals", st::c("SP", {kNP})},
                  {"tag with a blank", st::c("sp ", {kNP})},
                  {"a number", st::i(3)},
                  {"inner noun phrase refused", st::c("sp", {st::a("n")})}},
                 subjp_list);
}

TEST(NounPhrase, BothWaysAndRefused) {
  // Built by hand because one() makes a single link with number 0 and a nil end. Here the number
  // is 1, the first link carries "or", the last link carries the empty separator, and the chain
  // ends in nil1, which is stored as n1.
  nounps two{1, llnounps{ll<nounp1, llnounps>{
                    "or", noun("cat"),
                    llnounps{ll<nounp1, llnounps>{"", noun("dog"), llnounps{nil1{}}}}}}};
  // A variable alone is stored as v("@X"), but a name given to a phrase is stored as the text
  // s("@X") in the first element. The reader tells the two uses apart by this, so the term kinds
  // can't be swapped.
  both_ways<nounp>(
      {{"f", nounp_f{"@X"}, st::v("@X")},
       {"fn", nounp_fn{"@X", one<llnounps>(noun("cat"))},
        st::c("fnp", {st::s("@X"), sone(snoun("cat"))})},
       {"n, or-list closed by n1", nounp_n{two},
        st::c("np", {st::ml(1, st::ll("or", snoun("cat"), st::ll("", snoun("dog"), st::n1())))})}},
      nounp_list, nounp_list);
  // Unlike a subject, a noun phrase has no empty form, so a("n") is refused here though subjp_list
  // accepts it. A bare word is refused too: it has to sit inside np1, inside a list, inside np.
  refused<nounp>({{"a(n)", st::a("n")},
                  {"np with two", st::c("np", {st::n(), st::n()})},
                  {"fnp name not a text", st::c("fnp", {st::v("@X"), sone(snoun("cat"))})},
                  {"a word", sword("cat")}},
                 nounp_list);
}

TEST(SingleNounPhrase, BothWaysAndRefused) {
  subcla1 clause = subcla1_sc{"that", adv_m1{nil{}}, subjp{nil{}}, predp{nil{}}};
  sterm sclause = st::c("sc1", {st::s("that"), st::a("n"), st::a("n"), st::a("n")});
  // fn over n does not nest an np1 term. The name is followed directly by the three parts of the
  // inner phrase, so fnp1 has 1 + 3 = 4 elements. Negation does nest, and here it may be repeated,
  // which the prepositional, verb and modifier converters do not allow.
  both_ways<nounp1>(
      {{"n", noun("cat"), snoun("cat")},
       {"vp: gerund", nounp1{vp("reading")}, svp("reading")},
       {"cn", nounp1_cn{clause}, st::c("cnp1", {sclause})},
       {"fn over n spreads into four", nounp1_fn{"@X", noun("cat")},
        st::c("fnp1", {st::s("@X"), st::a("n"), sword("cat"), st::a("n")})},
       {"no twice", nounp1_no{"a", nounp1{nounp1_no{"the", noun("cat")}}},
        st::no("a", st::no("the", snoun("cat")))}},
      nounp1_list, nounp1_list);
  // fnp1 has room only for the three parts of an n phrase, so a name over a clause, a verb phrase
  // or a variable can't be stored. The helper checks that the conversion fails and gives some
  // reason, not how the reason is worded.
  unstorable<nounp1>({{"fn over cn", nounp1_fn{"@X", nounp1{nounp1_cn{clause}}}},
                      {"fn over vp", nounp1_fn{"@X", nounp1{vp("go")}}},
                      {"fn over f", nounp1_fn{"@X", nounp1{nounp1_f{"@Y"}}}}},
                     nounp1_list);
  // Element counts are strict: vp1 needs five and np1 needs three, with a("n") filling each unused
  // place. Leaving a place out is not the same as leaving it empty. A negation is only as good as
  // its content, so no over a refused term is refused as well.
  refused<nounp1>({{"vp1 with four", st::c("vp1", {sword("go"), st::a("n"), st::a("n"), st::a("n")})},
                   {"np1 with two", st::c("np1", {st::a("n"), sword("cat")})},
                   {"fnp1 name not a text",
                    st::c("fnp1", {st::v("@X"), st::a("n"), sword("cat"), st::a("n")})},
                   {"a(n)", st::a("n")},
                   {"no over a refused term", st::no("not", st::a("n"))}},
                  nounp1_list);
}

// Kept out of the both_ways table because a row there demands that the stored term read back as
// the very tree it came from, and a variable noun phrase does not.
TEST(SingleNounPhrase, StoredVariableReadsBackAsVariableNounPhrase) {
  // f(N) stores as v(N) but comes back as n(n, v(@N), n), which stores as np1.
  EXPECT_EQ(nounp1_list(nounp1{nounp1_f{"X"}}), std::optional<sterm>(st::v("X")));
  struct Case {
    const char* stored;
    const char* var;
  };
  // The @ is added only when it is missing: "X" becomes "@X", while "@X" stays as it is and does
  // not become "@@X". An empty name is not refused but gives "@" alone.
  for (Case c : {Case{"X", "@X"}, Case{"@X", "@X"}, Case{"", "@"}}) {
    SCOPED_TRACE(c.stored);
    auto back = nounp1_list(st::v(c.stored));
    ASSERT_TRUE(back.has_value());
    // nounp_var is given the raw stored name, so this also ties that builder to the same @ rule as
    // the reader.
    EXPECT_EQ(*back, nounp_var(c.stored));
    EXPECT_EQ(back->as<nounp1_n>().noun->as<words1_v>().name, c.var);
    // Storing the result again gives the three-part term, not the v term it was read from. For "X"
    // the path is v("X"), then a tree holding "@X", then c("np1",[a("n"),v("@X"),a("n")]).
    EXPECT_EQ(nounp1_list(*back),
              std::optional<sterm>(st::c("np1", {st::a("n"), st::v(c.var), st::a("n")})));
  }
}

TEST(SingleNounPhrase, GerundAndVerbPhraseShareTheStoredForm) {
  // The term itself does not say which of the two it was, so the converter the caller picks
  // decides the type when it is read back.
  EXPECT_EQ(nounp1_list(nounp1{vp("reading")}), verbp1_list(verbp1{vp("reading")}));
}

TEST(PrepositionalPhrase, BothWaysAndRefused) {
  prep_phrase on{"on", np("table")};
  sterm son = st::c("pr", {st::s("on"), snp("table")});
  // prepp_list converts a single prepp1 here, in spite of its name. Each name adds one fpr level
  // around the inner term, so two names over "on" give fpr, fpr, pr from the outside in.
  both_ways<prepp1>(
      {{"f", prepp1_f{"@X"}, st::v("@X")},
       {"fp nested", prepp1_fp{"@N", prepp1{prepp1_fp{"@M", prepp1{on}}}},
        st::c("fpr", {st::s("@N"), st::c("fpr", {st::s("@M"), son})})},
       {"p", on, son},
       {"no over p", prepp1_no{"", prepp1{on}}, st::no("", son)}},
      prepp_list, prepp_list);
  // Negation is storable only directly over a plain prepositional phrase, not over a variable or a
  // named one.
  unstorable<prepp1>({{"no over f", prepp1_no{"", prepp1{prepp1_f{"@M"}}}},
                      {"no over fp", prepp1_no{"", prepp1{prepp1_fp{"@M", prepp1{on}}}}}},
                     prepp_list);
  // The first two rows are the terms that the unstorable trees above would have given, so reading
  // and writing keep the same limit on negation.
  refused<prepp1>({{"no over v", st::no("", st::v("@M"))},
                   {"no over fpr", st::no("", st::c("fpr", {st::s("@M"), son}))},
                   {"pr preposition not a text", st::c("pr", {st::v("@P"), snp("table")})},
                   {"pr with three", st::c("pr", {st::s("on"), snp("table"), st::a("n")})},
                   {"a(n)", st::a("n")}},
                  prepp_list);
}

// ---- subclauses, determiners, what follows a noun ---------------------------

subcla1 clause(const std::string& word) {
  // The subject is filled and the modifier and predicate are left empty, so a mix-up of places
  // shows in the comparison. Keep it in step with sclause below, which must give the stored form
  // of the same clause.
  return subcla1_sc{word, adv_m1{nil{}}, subjp{subjp_s{np("he")}}, predp{nil{}}};
}
sterm sclause(const std::string& word) {
  return st::c("sc1", {st::s(word), st::a("n"), st::c("sp", {snp("he")}), st::a("n")});
}

TEST(Subclause, BothWaysAndRefused) {
  // The stored tags run one step behind the tree names: sc is stored as sc1, and sc1 as sc11. The
  // plain tag sc is taken by the clause list, so the tag can't be worked out from the type name.
  subcla1 in_parens = subcla1_sc1{"when", adv_m1{nil{}}, subjp{nil{}}, predp{nil{}}};
  sterm sin_parens = st::c("sc11", {st::s("when"), st::a("n"), st::a("n"), st::a("n")});
  both_ways<subcla1>({{"sc is stored as sc1", clause("who"), sclause("who")},
                      {"sc1 is stored as sc11", in_parens, sin_parens}},
                     subcla1_list, subcla1_list);

  subclas two{1, llsubclas{ll<subcla1, llsubclas>{
                     "or", clause("who"),
                     llsubclas{ll<subcla1, llsubclas>{"", clause("which"), llsubclas{nil1{}}}}}}};
  both_ways<subcla>(
      {{"or-list closed by n1", subcla{two},
        st::c("sc", {st::ml(1, st::ll("or", sclause("who"), st::ll("", sclause("which"), st::n1())))})}},
      subcla_list, subcla_list);

  // The first row has four well-formed elements and fails on its tag alone, since sc belongs to
  // subcla_list. Without this check a single clause and a list of clauses could be confused.
  refused<subcla1>({{"the list tag", st::c("sc", {st::s("who"), st::a("n"), st::a("n"), st::a("n")})},
                    {"word not a text", st::c("sc1", {st::v("@W"), st::a("n"), st::a("n"), st::a("n")})},
                    {"three elements", st::c("sc1", {st::s("who"), st::a("n"), st::a("n")})},
                    {"a variable", st::v("@X")}},
                   subcla1_list);
  refused<subcla>({{"a variable", st::v("@X")}, {"sc with two", st::c("sc", {st::n(), st::n()})}},
                  subcla_list);
}

// The adverb list is empty but still present: it is stored as ml(0,n), so d1 has two elements even
// for a lone word. The refused row with one element depends on this.
determ1 d1(const std::string& w) { return determ1_d1{words{0, llwords{nil{}}}, word(w)}; }
sterm sd1(const std::string& w) { return st::c("d1", {st::ml(0, st::n()), sword(w)}); }

TEST(Determiners, BothWaysAndRefused) {
  words very{0, llwords{ll<words1, llwords>{"", word("very"), llwords{nil{}}}}};
  both_ways<determ1>(
      {{"d1 without adverbs", d1("three"), sd1("three")},
       {"d1 with an adverb", determ1_d1{very, word("big")},
        st::c("d1", {sone(sword("very")), sword("big")})},
       {"f", determ1_f{"@D"}, st::v("@D")},
       {"no: stored like the other negations", determ1_no{"", d1("three")}, st::no("", sd1("three"))}},
      determ1_list, determ1_list);
  // d and fd hold a list of determiners, so even a single one is wrapped by one() and sone().
  both_ways<determ>({{"n", determ_n{}, st::a("n")},
                     {"f", determ_f{"@D"}, st::v("@D")},
                     {"d", determ_d{one<lldeterms>(d1("three"))}, st::c("d", {sone(sd1("three"))})},
                     {"fd", determ_fd{"@D", one<lldeterms>(d1("three"))},
                      st::c("fd", {st::s("@D"), sone(sd1("three"))})}},
                    determ_list, determ_list);
  // The list numbered 0 that ends in n1 is refused here. The lists in these tables that do accept
  // n1 carry the number 1.
  refused<determ>({{"a(n1)", st::a("n1")},
                   {"fd name not a text", st::c("fd", {st::v("@D"), sone(sd1("three"))})},
                   {"d with two", st::c("d", {sone(sd1("a")), sone(sd1("b"))})},
                   {"list ending in n1", st::c("d", {st::ml(0, st::ll("", sd1("a"), st::n1()))})},
                   {"a word", sword("three")}},
                  determ_list);
  refused<determ1>({{"d1 with one", st::c("d1", {sword("three")})}, {"a(n)", st::a("n")}},
                   determ1_list);
}

TEST(Determiners, LoneDeterminerReadsAsListOfOne) {
  // The d1 term is passed without the d tag and the list around it. Only the reader is this
  // lenient, so the form can't be a both_ways row. A bare word is still refused, as the table
  // above shows.
  auto back = determ_list(sd1("three"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, determ(determ_d{one<lldeterms>(d1("three"))}));
  // Stored again it takes the list form, not the lone term.
  EXPECT_EQ(determ_list(*back), std::optional<sterm>(st::c("d", {sone(sd1("three"))})));
  // A variable never reaches that reading.
  EXPECT_EQ(determ_list(st::v("@D")), std::optional<determ>(determ_f{"@D"}));
}

TEST(AfterNoun, BothWaysAndRefused) {
  prep_phrase of{"of", np("table")};
  sterm sof = st::c("pr", {st::s("of"), snp("table")});
  // A prepositional phrase after a noun gets no tag of its own and is stored as the plain pr term,
  // while the other filled forms are wrapped in re or c.
  both_ways<relcl>({{"n", relcl_n{}, st::a("n")},
                    {"r", relcl_r{"to", verbp1{vp("go")}}, st::c("re", {st::s("to"), svp("go")})},
                    {"cd", relcl_cd{subcla{one<llsubclas>(clause("who"))}},
                     st::c("c", {st::c("sc", {sone(sclause("who"))})})},
                    {"p is stored as a prepositional phrase", of, sof}},
                   relcl_list, relcl_list);
  EXPECT_EQ(relcl_list(relcl{of}), prepp_list(prepp1{of}));
  // Only the plain pr term is taken over from the prepositional phrases. The fpr and no terms are
  // refused here although prepp_list reads them, so the reader must not simply pass on whatever
  // prepp_list accepts.
  refused<relcl>({{"a variable", st::v("@N")},
                  {"a named prepositional phrase", st::c("fpr", {st::s("@N"), sof})},
                  {"a negated prepositional phrase", st::no("", sof)},
                  {"a(n1)", st::a("n1")},
                  {"re with one", st::c("re", {svp("go")})},
                  {"c with two", st::c("c", {st::a("n"), st::a("n")})}},
                 relcl_list);
}

// ---- predicate and verb phrases ---------------------------------------------

TEST(Predicate, BothWaysAndRefused) {
  verbps list = one<llverbps>(verbp1{vp("go")});
  sterm slist = sone(svp("go"));
  // The pp wrapper keeps two variables apart: v("@P") alone stands for the whole predicate, while
  // pp around v("@V") is a predicate whose verb phrase is the variable.
  both_ways<predp>({{"n", predp_n{}, st::a("n")},
                    {"f", predp_f{"@P"}, st::v("@P")},
                    {"fp", predp_fp{"@P", verbp{verbp_vp{list}}},
                     st::c("fpp", {st::s("@P"), st::c("vp", {slist})})},
                    {"p over a named verb phrase", predp_p{verbp{verbp_f{"@V"}}},
                     st::c("pp", {st::v("@V")})},
                    {"p over fvp", predp_p{verbp{verbp_fvp{"@V", list}}},
                     st::c("pp", {st::c("fvp", {st::s("@V"), slist})})}},
                   predp_list, predp_list);
  refused<predp>({{"a(n1)", st::a("n1")},
                  {"another marker", st::a("x")},
                  {"pp empty", st::c("pp", {})},
                  {"pp with two", st::c("pp", {st::v("@A"), st::v("@B")})},
                  {"fpp name not a text", st::c("fpp", {st::v("@P"), st::v("@V")})},
                  {"tag in capitals", st::c("PP", {st::v("@V")})}},
                 predp_list);
  // fvp names a list of verb phrases and fvp1 names a single one. Each is read only at its own
  // level; the verbp1 table below refuses fvp in turn.
  refused<verbp>({{"a(n): no empty verb phrase", st::a("n")},
                  {"fvp1 is not a verbp", st::c("fvp1", {st::s("@V"), slist})}},
                 verbp_list);
}

TEST(VerbPhrase, BothWaysAndRefused) {
  both_ways<verbp1>(
      {{"f", verbp1_f{"@V"}, st::v("@V")},
       {"fvp nested", verbp1_fvp{"@A", verbp1{verbp1_fvp{"@B", verbp1{vp("go")}}}},
        st::c("fvp1", {st::s("@A"), st::c("fvp1", {st::s("@B"), svp("go")})})},
       {"vp", vp("go"), svp("go")},
       {"no over vp", verbp1_no{"does", verbp1{vp("go")}}, st::no("does", svp("go"))}},
      verbp1_list, verbp1_list);
  // Negation is storable only directly over a vp. Negating twice fails too, unlike for single noun
  // phrases, where nested negations are stored.
  unstorable<verbp1>({{"no over f", verbp1_no{"", verbp1{verbp1_f{"@V"}}}},
                      {"no over fvp", verbp1_no{"", verbp1{verbp1_fvp{"@V", verbp1{vp("go")}}}}},
                      {"no twice", verbp1_no{"", verbp1{verbp1_no{"", verbp1{vp("go")}}}}}},
                     verbp1_list);
  refused<verbp1>({{"a(n)", st::a("n")},
                   {"no over v", st::no("", st::v("@V"))},
                   {"no over fvp1", st::no("", st::c("fvp1", {st::s("@V"), svp("go")}))},
                   {"no over vp1 with four",
                    st::no("", st::c("vp1", {sword("go"), st::a("n"), st::a("n"), st::a("n")}))},
                   {"fvp is not a verbp1", st::c("fvp", {st::s("@V"), sone(svp("go"))})}},
                  verbp1_list);
}

// Guards against a partly converted result: a failure far down must fail the conversion as a
// whole, not drop the modifier or the second verb.
TEST(VerbPhrase, OnePartWithoutStoredFormFailsTheWholePredicate) {
  verb_phrase good = vp("go");
  verb_phrase bad = vp("come");
  *bad.manner = adv_m{adv_m_a{one<lladv_ms>(adv_m1{adv_m1_a{a_m{a_m_v{"@V"}}, "m"}})}};
  // The faulty phrase comes second, so the first link converts without trouble and the failure has
  // to travel back through the list.
  verbps list{0, llverbps{ll<verbp1, llverbps>{
                     "and", verbp1{good},
                     llverbps{ll<verbp1, llverbps>{"", verbp1{bad}, llverbps{nil{}}}}}}};
  NoStoredForm why;
  EXPECT_FALSE(predp_list(predp{predp_p{verbp{verbp_vp{list}}}}, &why).has_value());
  // The reason names the innermost phrase that has no stored form, not the predicate the caller
  // asked for. The failure starts in the modifier content and passes through the modifier, verb
  // phrase and list unchanged.
  EXPECT_EQ(why.what, "a_m v");
}

// ---- objects and adverbial modifiers ----------------------------------------

TEST(Objects, BothWaysAndRefused) {
  // The direct object has two different empty forms, n and n1. They are stored as different
  // markers and must read back as different trees, so they can't be merged.
  both_ways<dirobj>({{"n", dirobj_n{}, st::a("n")},
                     {"n1", dirobj_n1{}, st::a("n1")},
                     {"f", dirobj_f{"@O"}, st::v("@O")},
                     {"fd", dirobj_fd{"@O", np("cat")}, st::c("fdo", {st::s("@O"), kNP})},
                     {"d", dirobj_d{np("cat")}, st::c("do", {kNP})}},
                    dirobj_list, dirobj_list);
  refused<dirobj>({{"do empty", st::c("do", {})},
                   {"do with two", st::c("do", {kNP, kNP})},
                   {"fdo name not a text", st::c("fdo", {st::v("@O"), kNP})},
                   {"another marker", st::a("x")}},
                  dirobj_list);

  // An indirect object holds a list of prepositional phrases, where a direct object holds one noun
  // phrase. That is why io wraps an ml term and do wraps np directly.
  prepp list = one<llprepp>(prepp1{prep_phrase{"to", np("him")}});
  sterm slist = sone(st::c("pr", {st::s("to"), snp("him")}));
  both_ways<indirobj>({{"n", indirobj_n{}, st::a("n")},
                       {"f", indirobj_f{"@I"}, st::v("@I")},
                       {"fi", indirobj_fi{"@I", list}, st::c("fio", {st::s("@I"), slist})},
                       {"i", indirobj_i{list}, st::c("io", {slist})}},
                      indirobj_list, indirobj_list);
  refused<indirobj>({{"a(n1): only the direct object has it", st::a("n1")},
                     {"fio name not a text", st::c("fio", {st::v("@I"), slist})}},
                    indirobj_list);
}

TEST(Modifiers, BothWaysAndRefused) {
  // The second value, "m" here, is stored as a text after the content, and the reader insists on
  // both.
  adv_m1 slowly = adv_m1_a{a_m{a_m_a{word("slowly")}}, "m"};
  sterm sslowly = st::c("a1", {st::c("ad", {sword("slowly")}), st::s("m")});
  // An empty negation word is stored as the empty text and not left out, so no always has two
  // parts here. A named modifier has three elements: name, content and kind.
  both_ways<adv_m1>({{"n", adv_m1_n{}, st::a("n")},
                     {"a over an adverb", slowly, sslowly},
                     {"no keeps the empty text", adv_m1_no{"", slowly}, st::no("", sslowly)},
                     {"fa", adv_m1_fa{"@A", a_m{a_m_f{"@C"}}, "t"},
                      st::c("fa1", {st::s("@A"), st::v("@C"), st::s("t")})},
                     {"f", adv_m1_f{"@A"}, st::v("@A")}},
                    adv_m1_list, adv_m1_list);
  unstorable<adv_m1>({{"no over f", adv_m1_no{"", adv_m1{adv_m1_f{"@A"}}}},
                      {"no over fa", adv_m1_no{"", adv_m1{adv_m1_fa{"@A", a_m{a_m_f{"@C"}}, "t"}}}},
                      {"no twice", adv_m1_no{"", adv_m1{adv_m1_no{"", slowly}}}}},
                     adv_m1_list);
  // The a1 and fa1 rows check both that the kind is present and that it is a text; a variable in
  // its place is refused. The no row matches the unstorable negation of a variable above.
  refused<adv_m1>({{"a1 with one", st::c("a1", {st::c("ad", {sword("slowly")})})},
                   {"a1 kind not a text", st::c("a1", {st::c("ad", {sword("slowly")}), st::v("@K")})},
                   {"fa1 with two", st::c("fa1", {st::s("@A"), st::v("@C")})},
                   {"fa1 kind not a text", st::c("fa1", {st::s("@A"), st::v("@C"), st::v("@K")})},
                   {"no over v", st::no("", st::v("@A"))},
                   {"a(n1)", st::a("n1")}},
                  adv_m1_list);

  adv_ms list = one<lladv_ms>(slowly);
  both_ways<adv_m>({{"n", adv_m_n{}, st::a("n")},
                    {"f", adv_m_f{"@M"}, st::v("@M")},
                    {"a", adv_m_a{list}, st::c("am", {sone(sslowly)})},
                    {"fa", adv_m_fa{"@M", list}, st::c("fam", {st::s("@M"), sone(sslowly)})}},
                   adv_m_list, adv_m_list);
  refused<adv_m>({{"a(n1)", st::a("n1")}, {"another marker", st::a("m")}}, adv_m_list);
}

TEST(ModifierContent, BothWaysAndRefused) {
  prep_phrase on{"on", np("table")};
  sterm son = st::c("pr", {st::s("on"), snp("table")});
  // The first two kinds are stored without a wrapper, as plain pr and vp1 terms, so the reader has
  // to tell them from the tagged kinds by the term's own tag. A v term reads back as f.
  both_ways<a_m>({{"p stored as a prepositional phrase", on, son},
                  {"vp stored as a verb phrase", a_m{vp("running")}, svp("running")},
                  {"ca", a_m_ca{clause("when")}, st::c("ca", {sclause("when")})},
                  {"a", a_m_a{word("fast")}, st::c("ad", {sword("fast")})},
                  {"ap", a_m_ap{word("fast")}, st::c("adp", {sword("fast")})},
                  {"f", a_m_f{"@C"}, st::v("@C")}},
                 am_list, am_list);
  // The v kind has no stored form even though its name looks just like that of f. The predicate
  // test above relies on this to make a conversion fail.
  unstorable<a_m>({{"v", a_m_v{"@C"}}}, am_list);
  // The unwrapped forms are accepted only in their plain shape: a pr term but not fpr or no, and a
  // vp1 term only with all five elements.
  refused<a_m>({{"a named prepositional phrase", st::c("fpr", {st::s("@P"), son})},
                {"a negated prepositional phrase", st::no("", son)},
                {"vp1 with four", st::c("vp1", {sword("go"), st::a("n"), st::a("n"), st::a("n")})},
                {"ad with two", st::c("ad", {sword("a"), sword("b")})},
                {"a(n)", st::a("n")}},
               am_list);
}

TEST(Modifiers, ExampleOfAPrepositionalModifier) {
  // From the outside in, this gives am, then a list numbered 0 with one link, then a1 holding the
  // unwrapped pr term and the text "p".
  adv_m mods = adv_m_a{one<lladv_ms>(adv_m1{adv_m1_a{a_m{prep_phrase{"on", np("table")}}, "p"}})};
  EXPECT_EQ(adv_m_list(mods),
            std::optional<sterm>(st::c(
                "am", {sone(st::c("a1", {st::c("pr", {st::s("on"), snp("table")}), st::s("p")}))})));
}

}  // namespace
}  // namespace kq::terms::testing
