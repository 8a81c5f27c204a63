// Sentences, rule bodies, sentence types and stored-term kinds.
#include "fixture.h"

namespace kq::terms::testing {
namespace {

// The simple statement of the stored-sentence example: a subject noun, a verb
// and a direct object noun, no modifiers, a plain statement.
sent example() {
  // The object is assigned through the box dobj after vp has built the phrase, so the remaining
  // slots stay as vp left them. example() returns by value, which lets a test change its tree
  // without touching that of another test.
  verb_phrase v = vp("eat");
  *v.dobj = dirobj{dirobj_d{np("fish")}};
  return statement(np("cat"), verbp1{v});
}
// The stored form of example(), spelled out by hand so that it checks the conversion instead of
// repeating it. Order and number count: s has exactly four parts, n, sp, pp and st, and the
// refusal rows below pick them by index. Inside vp1 the verb and the do node are followed by three
// n markers for slots with nothing in them.
sterm sexample() {
  return st::c(
      "s",
      {st::a("n"), st::c("sp", {st::c("np", {st::ml(0, st::ll("", snoun("cat"), st::n()))})}),
       st::c("pp", {st::c("vp", {st::ml(0, st::ll("", st::c("vp1", {sword("eat"),
                                                                    st::c("do", {snp("fish")}),
                                                                    st::a("n"), st::a("n"),
                                                                    st::a("n")}),
                                                 st::n()))})}),
       st::c("st", {st::a("n")})});
}

// Each row holds a name, the tree and its stored term. senttype_list is overloaded on its
// argument, so the same name is passed twice, once for each direction.
TEST(SentenceType, BothWaysAndRefused) {
  both_ways<senttype>({{"statement", senttype_s{"n"}, st::c("st", {st::a("n")})},
                       {"statement ending in !", senttype_s{"e"}, st::c("st", {st::a("e")})},
                       {"yes/no question", senttype_q{"g"}, st::c("q", {st::a("g")})},
                       {"question for the direct object", senttype_q{"do"}, st::c("q", {st::a("do")})},
                       {"imperative", senttype_o{}, st::a("or")}},
                      senttype_list, senttype_list);
  // The code inside q has to be a marker made with st::a, so the text "g" is refused where the
  // marker g is read. Case counts in the tag, and the marker n is a sentence type only when it is
  // wrapped in st.
  refused<senttype>({{"code as a text", st::c("q", {st::s("g")})},
                     {"st with two", st::c("st", {st::a("n"), st::a("n")})},
                     {"OR", st::a("OR")},
                     {"a(n)", st::a("n")}},
                    senttype_list);
}

TEST(Sentence, BothWaysAndRefused) {
  lexicon::onetokl toks{lexicon::onetok_s{"subroutine"}, lexicon::onetok_i{2}};
  // The same term goes into the tree and into the stored form of comm2, whose arguments are stored
  // terms already and must pass through unchanged. comm1 differs: it holds tokens that are
  // converted, for example onetok_i{2} to i(2).
  sterm assign_expr = st::c("+", {st::i(3), st::i(4)});
  // Under comm, the sentence n is stored as an empty argument list, and that works only with the
  // empty word. With a command word the list must hold one sentence, as the refusals below
  // confirm.
  both_ways<sent>(
      {{"the example statement", example(), sexample()},
       {"l", sent_l{st::c(">", {st::v("X"), st::i(2)})},
        st::c("l", {st::c(">", {st::v("X"), st::i(2)})})},
       {"fun", sent_fun{"draw", {st::i(1)}}, st::c("fun", {st::fun("draw", {st::i(1)})})},
       {"comm with a sentence", sent_comm{"remember", example()},
        st::c("comm", {st::comm("remember", {sexample()})})},
       {"comm with the empty word and n", sent_comm{"", sent{sent_n{}}},
        st::c("comm", {st::comm("", {})})},
       {"comm1", sent_comm1{"run", toks},
        st::c("comm1", {st::comm("run", {st::s("subroutine"), st::i(2)})})},
       {"comm2 assignment", sent_comm2{":=", {st::s("@V"), assign_expr}},
        st::c("comm2", {st::comm(":=", {st::s("@V"), assign_expr})})},
       {"pred", sent_pred{"go", {st::v("@X")}}, st::c("pred", {st::pred("go", {st::v("@X")})})}},
      sent_list, sent_list);

  // The term needs a name because parts refers into it; a reference taken from the temporary
  // returned by sexample() would dangle.
  sterm s = sexample();
  const sterml& parts = s.as<sterm_c>().elems;
  // The row whose parts do not read back has the right count of four but sp in the first place, so
  // it fails on content and not on length. The marker true and the "," link are valid rule bodies,
  // yet sent_list must refuse them because only csent_list reads bodies.
  refused<sent>({{"s with three", st::c("s", {parts[0], parts[1], parts[2]})},
                 {"s with five", st::c("s", {parts[0], parts[1], parts[2], parts[3], parts[3]})},
                 {"s whose parts do not read back", st::c("s", {parts[1], parts[1], parts[2], parts[3]})},
                 {"l with two", st::c("l", {st::i(1), st::i(2)})},
                 {"fun holding a text", st::c("fun", {st::s("draw")})},
                 {"comm with a word and no sentence", st::c("comm", {st::comm("stop", {})})},
                 {"comm with two sentences", st::c("comm", {st::comm("x", {sexample(), sexample()})})},
                 {"comm1 holding a word", st::c("comm1", {st::comm("run", {sword("go")})})},
                 {"comm2 holding a fun", st::c("comm2", {st::fun(":=", {})})},
                 {"a rule body is no sentence here", st::a("true")},
                 {"a body link", st::c(",", {sexample(), st::a("true")})},
                 {"tag in capitals", st::c("S", parts)}},
                sent_list);
}

TEST(Sentence, FormsWithoutStoredFormFailAndSayWhy) {
  // The rest of the clauses is empty, so this compound holds a single clause. It still has no
  // stored form: the kind sent_c decides, not the number of clauses.
  sent compound = sent_c{cla{example().as<sent_s>()}, clal{}};
  struct Case {
    const char* name;
    sent tree;
    const char* why;
  };
  // When the failure lies in a nested sentence, the reason is that of the inner one: the command
  // over a compound reports "sent c (compound sentence)" and says nothing about comm.
  for (const Case& c : {
           Case{"n", sent_n{}, "sent n"},
           Case{"compound", compound, "sent c (compound sentence)"},
           Case{"rule body", sent_b{}, "sent b (rule body) outside csent_list"},
           Case{"command word without a sentence", sent_comm{"start block", sent{sent_n{}}},
                "sent comm(Word, n) with a command word"},
           Case{"command over a compound sentence", sent_comm{"remember sentence", compound},
                "sent c (compound sentence)"},
           Case{"comm1 with a word token", sent_comm1{"run", {lexicon::onetok_t{"go"}}},
                "onetok other than i, r, s, v"},
       }) {
    SCOPED_TRACE(c.name);
    // A new object for each row keeps the reason of an earlier row from satisfying the check of a
    // later one.
    NoStoredForm why;
    EXPECT_FALSE(sent_list(c.tree, &why).has_value());
    EXPECT_EQ(why.what, c.why);
  }
}

TEST(Sentence, ParsedPhrasesWithoutStoredFormAreNamed) {
  // "not" before a named modifier: the parser builds it, no stored form has it.
  sent s = example();
  *s.as<sent_s>().adv = adv_m1{adv_m1_no{"", adv_m1{adv_m1_f{"@A"}}}};
  NoStoredForm why;
  EXPECT_FALSE(sent_list(s, &why).has_value());
  EXPECT_EQ(why.what, "adv_m1 no with an inner modifier other than a");

  // A negated determiner is stored as no(Text, D1') and reads back.
  sent det = statement(np(nounp1{nounp1_n{determ{determ_d{one<lldeterms>(determ1{determ1_no{
                                                  "", determ1{determ1_d1{words{}, word("all")}}}})}},
                                              word("cat"), relcl{nil{}}}}),
                       verbp1{vp("sleep")});
  // why may still hold the reason of the failure above, so success is judged by the returned
  // optional alone.
  auto stored = sent_list(det, &why);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(sent_list(*stored), std::optional<sent>(det));
}

TEST(RuleBody, BodiesAndTheEmptyBody) {
  // A clause takes alternatives that sent has too, such as sent_s and sent_fun, so the sent_s is
  // lifted out of the example and put into a cla.
  cla c1 = example().as<sent_s>();
  cla c2 = sent_fun{"beep", {}};
  sterm s2 = st::c("fun", {st::fun("beep", {})});
  // A body is stored as links nested to the right, one for each clause, with the marker true as
  // the end. Two clauses give ,(s1, ,(s2, true)), and no clauses leave just true.
  both_ways<clal>({{"empty", clal{}, st::a("true")},
                   {"one clause", clal{c1}, st::c(",", {sexample(), st::a("true")})},
                   {"two clauses", clal{c1, c2},
                    st::c(",", {sexample(), st::c(",", {s2, st::a("true")})})}},
                  body_list, body_list);
  // A sentence alone is not a body of one clause; it needs a link around it and true behind it. In
  // the first row s2 stands where the end should be, so the chain never closes.
  refused<clal>({{"chain not ending in true", st::c(",", {sexample(), s2})},
                 {"link with three", st::c(",", {sexample(), s2, st::a("true")})},
                 {"TRUE", st::a("TRUE")},
                 {"a sentence", sexample()}},
                body_list);
}

TEST(RuleBody, CsentListTakesBodiesFirst) {
  // b([]) and a("true") convert into each other through csent_list.
  EXPECT_EQ(csent_list(sent{sent_b{}}), std::optional<sterm>(st::a("true")));
  EXPECT_EQ(csent_list(st::a("true")), std::optional<sent>(sent_b{}));
  // The term that csent_list has just read as an empty body means nothing to sent_list, so callers
  // that may meet a rule body have to use csent_list.
  EXPECT_FALSE(sent_list(st::a("true")).has_value());

  sent body = sent_b{clal{cla{example().as<sent_s>()}, cla{sent_pred{"p", {}}}}};
  auto stored = csent_list(body);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(csent_list(*stored), std::optional<sent>(body));
  // Other sentences go through sent_list both ways.
  EXPECT_EQ(csent_list(example()), std::optional<sterm>(sexample()));
  EXPECT_EQ(csent_list(sexample()), std::optional<sent>(example()));

  // A link whose rest is a sentence, not a body, fails in both relations.
  sterm broken = st::c(",", {sexample(), sexample()});
  EXPECT_FALSE(body_list(broken).has_value());
  // Falling back to sent_list does not help here, since that refuses a "," link as well.
  EXPECT_FALSE(csent_list(broken).has_value());
  // A body with a clause that has no stored form fails as a whole.
  NoStoredForm why;
  EXPECT_FALSE(csent_list(sent{sent_b{clal{cla{sent_comm{"stop", sent{sent_n{}}}}}}}, &why));
  // The reason comes from the clause that failed and is passed up through the body unchanged.
  EXPECT_EQ(why.what, "sent comm(Word, n) with a command word");
}

// term_list picks the kind by the tag and reads terms without a tag as words. A known tag with bad
// parts gives no kind at all, as the two failing s rows show.
TEST(StoredTermKinds, EachTagAndTheWordFallback) {
  struct Case {
    const char* name;
    sterm stored;
    std::optional<stkind> kind;
  };
  const sterm np_cat = snp("cat");
  const sterm am = st::c("am", {sone(st::c("a1", {st::c("ad", {sword("fast")}), st::s("m")}))});
  // The place of a variable decides its type: v("@V") under pp becomes verbp_f, while a bare
  // v("@X") becomes words1_f. The tag l gives no kind here, although sent_list reads it as a
  // sentence.
  for (const Case& c : {
           Case{"sentence", sexample(), stkind{stkind_stsent{example()}}},
           Case{"subject", st::c("sp", {np_cat}), stkind{stkind_stsubjp{subjp{subjp_s{np("cat")}}}}},
           Case{"predicate", st::c("pp", {st::v("@V")}),
                stkind{stkind_stpredp{predp{predp_p{verbp{verbp_f{"@V"}}}}}}},
           Case{"direct object", st::c("do", {np_cat}), stkind{stkind_stdirobj{dirobj{dirobj_d{np("cat")}}}}},
           Case{"indirect object", st::c("io", {st::ml(0, st::n())}),
                stkind{stkind_stindirobj{indirobj{indirobj_i{prepp{}}}}}},
           Case{"noun phrase", np_cat, stkind{stkind_stnounp{np("cat")}}},
           Case{"modifiers", am,
                stkind{stkind_stadv_m{adv_m{adv_m_a{one<lladv_ms>(
                    adv_m1{adv_m1_a{a_m{a_m_a{word("fast")}}, "m"}})}}}}},
           Case{"determiners", st::c("d", {st::ml(0, st::n())}), stkind{stkind_stdeterm{determ{determ_d{}}}}},
           Case{"variable", st::v("@X"), stkind{stkind_stword{words1{words1_f{"@X"}}}}},
           Case{"marker n", st::a("n"), stkind{stkind_stword{words1{words1_n{}}}}},
           Case{"integer", st::i(3), stkind{stkind_stword{words1{words1_i{3}}}}},
           Case{"named subject", st::c("fsp", {st::s("@X"), np_cat}), std::nullopt},
           Case{"logical sentence", st::c("l", {st::a("true")}), std::nullopt},
           Case{"s with three", st::c("s", {st::a("n"), st::a("n"), st::a("n")}), std::nullopt},
           Case{"s whose parts fail", st::c("s", {st::i(1), st::i(2), st::i(3), st::i(4)}), std::nullopt},
           Case{"tag in capitals", st::c("SP", {np_cat}), std::nullopt},
           Case{"named determiners", st::c("fd", {st::s("@D"), st::ml(0, st::n())}), std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    // Both sides are optionals, so this one comparison covers the rows that must be refused, where
    // kind is empty.
    EXPECT_EQ(term_list(c.stored), c.kind);
  }
}

}  // namespace
}  // namespace kq::terms::testing
