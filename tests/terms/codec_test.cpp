// Stored terms and parse trees through the term text and the binary form.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/facts/binary_codec.h"
#include "platform/facts/text_codec.h"
#include "terms/kbentry.h"

namespace kq::terms::testing {
namespace {

// A rule: the cat eats fish if @X is a number and the text is "ok".
kbentry rule() {
  verb_phrase v = vp("eat");
  *v.dobj = dirobj{dirobj_d{np("fish")}};
  *v.mods = adv_m{adv_m_a{one<lladv_ms>(adv_m1{adv_m1_a{a_m{prep_phrase{"on", np("Monday")}}, "t"}})}};
  sent head = statement(np("cat"), verbp1{v});
  clal body{cla{sent_l{st::c(">", {st::v("@X"), st::r(-1.5)})}},
            cla{sent_comm1{"run", {lexicon::onetok_s{"a \"quoted\"\n"}, lexicon::onetok_i{-2147483647 - 1}}}},
            cla{sent_pred{"ok", {st::ch('\''), st::sck(4000000000u), st::col(0xFF00), st::p({"SMITH", "JOHN"})}}}};
  auto h = sent_list(head);
  auto b = body_list(body);
  EXPECT_TRUE(h && b);
  return kbentry_c{*h, *b};
}

TEST(StoredTermText, KnowledgeBaseTermReadsBackEqual) {
  kbentry entry = rule();
  std::string text = facts::to_text(entry);
  kbentry back;
  ASSERT_TRUE(facts::from_text(text, back)) << text;
  EXPECT_EQ(back, entry);
  // And the sentence read back from it is the one stored.
  EXPECT_TRUE(sent_list(back.as<kbentry_c>().head).has_value());
  EXPECT_TRUE(body_list(back.as<kbentry_c>().body).has_value());
}

TEST(StoredTermText, WrittenForm) {
  EXPECT_EQ(facts::to_text(snoun("cat")), R"(c("np1",[a("n"),w("cat","cat",n([]),1),a("n")]))");
  EXPECT_EQ(facts::to_text(st::ml(1, st::ll("or", st::v("@X"), st::n1()))), R"(ml(1,ll("or",v("@X"),n1)))");
  sterm t;
  ASSERT_TRUE(facts::from_text(R"(c("st",[a("e")]))", t));
  EXPECT_EQ(senttype_list(t), std::optional<senttype>(senttype_s{"e"}));
}

TEST(StoredTermText, ParsedSentenceKeptForExecution) {
  // s(Sentence) entries hold the parse tree itself; every tree type is read
  // back through the text and the binary form.
  verb_phrase v = vp("go");
  *v.manner = adv_m{adv_m_fa{"@M", one<lladv_ms>(adv_m1{adv_m1_no{"", adv_m1{adv_m1_f{"@A"}}}})}};
  nounp1 np1 = nounp1_n{determ{determ_fd{"@D", one<lldeterms>(determ1{determ1_d1{words{}, words1{words1_i{3}}}})}},
                        words1{words1_e{st::c("+", {st::i(1), st::i(2)})}},
                        relcl{relcl_cd{subcla{one<llsubclas>(subcla1{subcla1_sc1{
                            "who", adv_m1{nil{}}, subjp{subjp_f{"@S"}}, predp{predp_f{"@P"}}}})}}}};
  sent s = sent_comm{"start block", sent{sent_c{cla{statement(np(np1), verbp1{v}).as<sent_s>()},
                                                clal{cla{sent_comm2{":=", {st::s("@V"), st::i(1)}}}}}}};
  kbentry entry = kbentry_s{s};
  kbentry back;
  ASSERT_TRUE(facts::from_text(facts::to_text(entry), back));
  EXPECT_EQ(back, entry);
  EXPECT_EQ(facts::from_binary<kbentry>(facts::to_binary(entry)), entry);
  EXPECT_EQ(facts::from_binary<kbentry>(facts::to_binary(rule())), rule());
}

}  // namespace
}  // namespace kq::terms::testing
