// The index words of a goal read from its cells equal those of its sentence,
// with the same variable counter after and the same errors.
#include <functional>

#include "inference/prove_internal.h"
#include "prove_fixture.h"

namespace kq::inference::testing {
namespace {

// Checks that two ways of finding a goal's index words agree: reading them straight from the
// engine cells, and first rebuilding the sentence and taking its words. Both ways run on the same
// cells, one after the other, and each run is reduced to words, error code and variable counter,
// then printed to a string for comparison. The sentence route is the reference, so the case tables
// hold goals and labels but no expected words. Three tests feed the comparison: goals made with
// the term builders, goals parsed from stored text, and cells put together by hand.
struct Outcome {
  // Empty both when the route returned no words and when it threw; the error code tells the two
  // apart.
  std::optional<kb::IndexWords> words;
  // Stays -1 unless a RunError is caught; an exception of another type passes out of the run.
  int error = -1;
  // Read after an error too, so a route that used up a different number of variables is noticed
  // even where the words agree.
  std::optional<std::int32_t> counter;
};

// Flattens an outcome so that one string comparison covers everything and a failure prints both
// sides in full. The comma follows each word instead of separating them, so an empty word stays
// visible: a list holding one empty word prints as [,] and an empty list as [].
std::string show(const Outcome& o) {
  std::string out = "error " + std::to_string(o.error) + " counter " +
                    (o.counter ? std::to_string(*o.counter) : "none") + " words ";
  if (!o.words) return out + "none";
  for (auto* l : {&o.words->preds, &o.words->subjs, &o.words->objs}) {
    out += "[";
    for (auto& w : *l) out += w + ",";
    out += "]";
  }
  return out;
}

// The usual path is goal(), which turns a stored goal into a tag and cells, then same(), which
// runs both routes on them.
struct GoalWordsTest : ProveTest {
  // Gives each route the same start: the generator is cleared first, and whatever the route bound
  // is undone at the end. Without the undo the second route would meet variables already bound by
  // the first.
  Outcome run(std::function<std::optional<kb::IndexWords>()> f) {
    Store::Mark m = s().mark();
    Outcome o;
    ctx.inference.clear_vargenerator();
    try {
      o.words = f();
    } catch (const RunError& e) {
      o.error = e.code();
    }
    // Placed after the catch, so the counter is taken and the store undone on the error path as
    // well.
    o.counter = ctx.inference.current_var();
    s().undo(m);
    return o;
  }
  // Both lambdas read the same args; this works only because run() restores the store between
  // them.
  void same(std::string_view name, terml args, const std::string& label) {
    Outcome cells = run([&] { return detail::goal_index_words(ctx, name, args); });
    Outcome sentence = run([&]() -> std::optional<kb::IndexWords> {
      auto g = detail::goal_sentence(ctx, name, args);
      // A goal without a sentence must give no words on the cell route too. Three empty lists
      // would not do, since show() prints "words none" for the one and "words [][][]" for the
      // other.
      if (!g) return std::nullopt;
      return kb::index_words(*g);
    });
    EXPECT_EQ(show(cells), show(sentence)) << label;
  }
  // The engine form of a stored goal c(Tag, Args): Tag and the argument list.
  std::pair<std::string, terml> goal(const sterm& g) {
    // The stored goal has to be a compound: its tag becomes the goal name and its elements become
    // the argument list, with the variables turned into cells.
    auto& c = g.as<terms::sterm_c>();
    auto args = ctx.inference.unify_terml1(c.elems, env());
    EXPECT_TRUE(args.has_value()) << T(g);
    return {c.tag, *args};
  }
};

// The predicate is the single element of a "pred" compound, so P("halt", {}) still passes on a
// list of one element, whose own argument list is empty.
sterm P(const std::string& name, sterml args) {
  return st::c("pred", {terms::sterm_pred{name, std::move(args)}});
}

// Works on its own copy of the sentence, which must hold a sent_s.
sent with_subject(sent s, subjp subj) {
  s.as<sent_s>().subj = std::move(subj);
  return s;
}

// "A and B Verb Object" (or_flag 1: "A or B").
sent two_subjects(const std::string& a, const std::string& b, int or_flag) {
  // A noun phrase item with determiner and relative clause left empty.
  auto item = [](const std::string& n) {
    return nounp1{nounp1_n{determ{nil{}}, slot(n), relcl{nil{}}}};
  };
  // The joining word is kept in the link of the item it precedes, so the first link has an empty
  // one and the second has "and" or "or".
  llnounps chain{ll<nounp1, llnounps>{
      "", item(a),
      llnounps{ll<nounp1, llnounps>{or_flag ? "or" : "and", item(b), llnounps{nil{}}}}}};
  // The subject "x" only fills the place until with_subject replaces it. The flag goes into nounps
  // besides choosing the joining word, so the two agree.
  return with_subject(sentence("x", "like", "mary"),
                      subjp{subjp_s{nounp{nounp_n{nounps{or_flag, std::move(chain)}}}}});
}

TEST_F(GoalWordsTest, StoredGoalsGiveTheWordsOfTheirSentence) {
  // The list [1, 2] as nested cells: cons(1, cons(2, nil)).
  sterm cons12 = st::c("cons", {st::i(1), st::c("cons", {st::i(2), st::a("nil")})});
  // Besides ordinary sentences and predicates, the rows cover names with arguments of many kinds,
  // a variable used twice, and tags whose elements do not fit them, such as "pred" holding a bare
  // variable. For these too the only demand is that both routes agree.
  std::vector<std::pair<std::string, sterm>> goals = {
      {"plain", G("john", "like", "mary")},
      {"variables", G("?X", "like", "?Y")},
      {"no object", G("john", "sleep")},
      {"and list", *terms::sent_list(two_subjects("john", "?X", 0))},
      {"or list", *terms::sent_list(two_subjects("john", "paul", 1))},
      {"named subject",
       *terms::sent_list(with_subject(sentence("x", "like", "mary"), subjp{named{"Who"}}))},
      {"predicate", P("app", {st::v("X"), cons12, st::v("Y")})},
      {"predicate, one variable twice", P("app", {st::v("X"), st::v("X"), st::v("Z")})},
      {"predicate, no arguments", P("halt", {})},
      {"predicate, a sentence inside", P("p", {G("?A", "like", "?B"), st::v("A")})},
      {"predicate, number and text", P("p", {st::r(1.5), st::s("t"), st::a("x"), st::ch('c')})},
      {"predicate, labelled phrase",
       P("p", {st::c("fnp1", {st::s("L"), st::c("np", {st::a("n")})}), st::v("L")})},
      {"function ehandler", funcall("ehandler", {st::v("E"), st::i(3)})},
      {"function mydraw", funcall("mydraw", {})},
      {"other function", funcall("plus", {st::v("A"), st::v("B")})},
      {"logical expression", st::c("l", {st::v("X")})},
      {"unknown tag", st::c("zz", {st::v("X"), st::v("Y")})},
      {"pred tag without pred", st::c("pred", {st::v("X")})},
      {"fun tag with two elements", st::c("fun", {terms::sterm_fun{"ehandler", {}}, st::v("X")})},
  };
  for (auto& [label, g] : goals) {
    auto [tag, args] = goal(g);
    same(tag, args, label);
  }
}

// Stored sentences written out: W a word, I a noun phrase item, NP a list.
std::string W(const std::string& x) { return "w(\"" + x + "\",\"" + x + "\",n([]),1)"; }
std::string V(const std::string& x) { return "v(\"" + x + "\")"; }
// Marks an empty slot wherever one is allowed: determiner, relative clause, manner, object, even
// the whole subject or predicate.
const std::string N = "a(\"n\")";
// The text has the determiner before the noun, though the parameters start with the noun.
std::string I(const std::string& noun, const std::string& det = N, const std::string& rel = N) {
  return "c(\"np1\",[" + det + "," + noun + "," + rel + "])";
}
// Builds the links from the last item back to the first. Items a and b with end n give first
// ll("and",b,n), then ll("",a,ll("and",b,n)). With no items the result is the end mark alone.
std::string chain(const std::vector<std::string>& items, const std::string& end = "n") {
  std::string c = end;
  // The test comes before the decrement, so for two items i is 1, then 0, and the unsigned index
  // never wraps inside the body.
  for (std::size_t i = items.size(); i-- > 0;)
    c = "ll(\"" + std::string(i ? "and" : "") + "\"," + items[i] + "," + c + ")";
  return c;
}
// The or_flag changes only the number in ml: the links still say "and", so an "or" list here
// differs from an "and" list by its flag alone. Another end mark, such as n1, replaces the n after
// the last item.
std::string NP(const std::vector<std::string>& items, int or_flag = 0,
               const std::string& end = "n") {
  return "c(\"np\",[ml(" + std::to_string(or_flag) + "," + chain(items, end) + ")])";
}
// Writes five slots: verb, direct object, manner, indirect object and a last one that is left
// empty in every case here.
std::string VP1(const std::string& verb, const std::string& dobj, const std::string& manner = N,
                const std::string& iobj = N) {
  return "c(\"vp1\",[" + verb + "," + dobj + "," + manner + "," + iobj + "," + N + "])";
}
std::string DO(const std::string& np) { return "c(\"do\",[" + np + "])"; }
// Two wrappers around the list of verb phrases, whose flag is fixed at 0.
std::string PP(const std::vector<std::string>& vps, const std::string& end = "n") {
  return "c(\"pp\",[c(\"vp\",[ml(0," + chain(vps, end) + ")])])";
}
std::string SP(const std::string& np) { return "c(\"sp\",[" + np + "])"; }
// The adverbial comes first in the text although it is the last parameter.
std::string Sent(const std::string& subj, const std::string& pred,
              const std::string& type = "c(\"st\",[a(\"n\")])", const std::string& adv = N) {
  return "c(\"s\",[" + adv + "," + subj + "," + pred + "," + type + "])";
}

TEST_F(GoalWordsTest, SentenceShapesGiveTheWordsOfTheirSentence) {
  std::string john = NP({I(W("john"))}), mary = NP({I(W("mary"))});
  // Goes into the relative clause slot of a noun, giving "father of pino".
  std::string of_pino = "c(\"pr\",[s(\"of\")," + NP({I(W("pino"))}) + "])";
  // Two lists are nested here: the outer one holds a single d1, whose own first list is empty and
  // whose second element is the word.
  std::string the = "c(\"d\",[ml(0,ll(\"\",c(\"d1\",[ml(0,n)," + W("the") + "]),n))])";
  // The same determiner with a variable in place of the word.
  std::string some = "c(\"d\",[ml(0,ll(\"\",c(\"d1\",[ml(0,n)," + V("D") + "]),n))])";
  std::string likes_mary = PP({VP1(W("like"), DO(mary))});
  // Most rows change one part of "john likes mary". The last rows, labelled bad or with three
  // parts, are still readable text but break the pattern the helpers write, so they test that both
  // routes treat a misshapen sentence alike, whatever the outcome.
  std::vector<std::pair<std::string, std::string>> goals = {
      {"plain", Sent(SP(john), likes_mary)},
      {"no subject", Sent(N, likes_mary)},
      {"no predicate", Sent(SP(john), N)},
      {"variable subject", Sent(V("S"), likes_mary)},
      {"variable subject phrase", Sent(SP(V("P")), likes_mary)},
      {"variable nouns", Sent(SP(NP({I(V("X"))})), PP({VP1(W("like"), DO(NP({I(V("Y"))})))}))},
      {"variable verb", Sent(SP(john), PP({VP1(V("V"), DO(mary))}))},
      {"variable object phrase", Sent(SP(john), PP({VP1(W("like"), DO(V("O")))}))},
      {"variable object", Sent(SP(john), PP({VP1(W("like"), V("O"))}))},
      {"object n1", Sent(SP(john), PP({VP1(W("like"), "a(\"n1\")")}))},
      {"and subjects", Sent(SP(NP({I(W("john")), I(V("X")), I(W("paul"))})), likes_mary)},
      {"or objects", Sent(SP(john), PP({VP1(W("like"), DO(NP({I(W("mary")), I(W("ann"))}, 1)))}))},
      {"subjects ending n1", Sent(SP(NP({I(W("john"))}, 0, "n1")), likes_mary)},
      {"two verb phrases",
       Sent(SP(john), PP({VP1(W("like"), DO(mary)), VP1(W("see"), DO(NP({I(V("Z"))})))}))},
      {"verb phrases ending n1", Sent(SP(john), PP({VP1(W("like"), DO(mary))}, "n1"))},
      {"noun of noun",
       Sent(SP(NP({I(W("romo"))})), PP({VP1(W("be"), DO(NP({I(W("father"), N, of_pino)})))}))},
      {"noun of a variable",
       Sent(SP(john),
         PP({VP1(W("be"), DO(NP({I(W("father"), N, "c(\"pr\",[s(\"of\")," + V("W") + "])")})))}))},
      {"determiner", Sent(SP(NP({I(W("cat"), the)})), likes_mary)},
      {"variable determiner", Sent(SP(NP({I(W("cat"), some)})), likes_mary)},
      {"question", Sent(SP(john), likes_mary, "c(\"q\",[a(\"?\")])")},
      {"or type", Sent(SP(john), likes_mary, "a(\"or\")")},
      {"manner", Sent(SP(john), PP({VP1(W("like"), DO(mary), "c(\"am\",[ml(0,n)])")}))},
      {"sentence adverbial",
       Sent(SP(john), likes_mary, "c(\"st\",[a(\"n\")])", "c(\"a1\",[a(\"n\"),a(\"n\")])")},
      {"text noun", Sent(SP(NP({I("s(\"Abc\")")})), likes_mary)},
      {"proper name", Sent(SP(NP({I("p([\"pino\"])")})), likes_mary)},
      {"two-word proper name", Sent(SP(NP({I("p([\"pino\",\"romo\"])")})), likes_mary)},
      {"proper name with an empty word", Sent(SP(NP({I("p([\"\",\"a\"])")})), likes_mary)},
      {"proper name without words", Sent(SP(john), PP({VP1(W("like"), DO(NP({I("p([])")})))}))},
      {"text and name as verbs",
       Sent(SP(john), PP({VP1("s(\"go\")", DO(mary)), VP1("p([\"x\"])", N)}))},
      {"number as noun", Sent(SP(NP({I("i(3)")})), likes_mary)},
      {"noun of a name",
       Sent(SP(NP({I(V("X"))})),
         PP({VP1("w(\"is\",\"be\",v([258,259]),5)",
                 DO(NP({I(W("father"), N,
                          "c(\"pr\",[s(\"of\")," + NP({I("p([\"ZODU\"])")}) + "])")})))}))},
      {"labelled subject", Sent("c(\"fsp\",[s(\"L\")," + john + "])", likes_mary)},
      {"labelled noun",
       Sent(SP(NP({"c(\"fnp1\",[s(\"L\"),a(\"n\")," + W("x") + ",a(\"n\")])"})), likes_mary)},
      {"variable predicate", Sent(SP(john), V("P"))},
      {"bad determiner", Sent(SP(NP({I(W("cat"), "i(1)")})), likes_mary)},
      {"bad verb phrase",
       Sent(SP(john), "c(\"pp\",[c(\"vp\",[ml(0,ll(\"\",c(\"vp1\",[a(\"n\")]),n))])])")},
      {"bad subject", Sent("a(\"x\")", likes_mary)},
      {"bad type", Sent(SP(john), likes_mary, "c(\"st\",[i(1)])")},
      {"three parts", "c(\"s\",[a(\"n\")," + SP(john) + "," + likes_mary + "])"},
  };
  for (auto& [label, text] : goals) {
    sterm g;
    // Stops the test at the first text that cannot be read, since g would then hold no goal to
    // compare.
    ASSERT_TRUE(facts::from_text(text, g)) << label << ": " << text;
    auto [tag, args] = goal(g);
    same(tag, args, label);
  }
}

// These goals are made directly in the store, because the detour through a stored term used by
// goal() cannot express an unbound cell inside a number, a word or a list flag.
TEST_F(GoalWordsTest, CellsWithoutStoredFormFailOrRaiseAlike) {
  // In this test st. makes cells in the store, while st:: in the other tests builds stored terms.
  Store& st = s();
  // Wraps one predicate node in a closed list, the shape goal() returns for a "pred" goal. Name
  // and arguments are cells, so either may be left unbound.
  auto pred = [&](cell name, cell args) { return st.mk_list({st.mk(talt::pred, {name, args})}); };
  cell vnode = st.mk(talt::v, {st.mk_text("X")});
  cell sck = st.mk(talt::sck, {st.mk_uint(3)});
  cell ml_free = st.mk(talt::ml, {st.mk_int(0), st.fresh()});
  cell ml_text = st.mk(talt::ml, {st.mk_int(0), st.s("x")});
  // The reverse of ml_free: here the flag is unbound and the list is given.
  cell ml_free_flag = st.mk(talt::ml, {st.fresh(), st.n()});
  cell open_tail = st.mk_cons();
  // Only the head is bound, which leaves the list open after its first element: [1 | _].
  st.bind(st.head(open_tail), st.i(1));
  cell free_int = st.mk(talt::i, {st.fresh()});
  cell free_char = st.mk(talt::ch, {st.fresh()});
  // The third slot, the word class, is unbound; the other three are filled.
  cell word_free_class =
      st.mk(talt::w, {st.mk_text("a"), st.mk_text("a"), st.fresh(), st.mk_int(1)});
  struct Case {
    const char* label;
    terml args;
  };
  // All cells are made before any run takes its mark, so undoing a run leaves them in place for
  // the cases after it.
  std::vector<Case> cases = {
      {"v node", pred(st.mk_text("p"), st.mk_list({vnode}))},
      {"socket", pred(st.mk_text("p"), st.mk_list({st.fresh(), sck}))},
      {"ml over a free cell", pred(st.mk_text("p"), st.mk_list({ml_free}))},
      {"ml over a text", pred(st.mk_text("p"), st.mk_list({ml_text}))},
      {"ml with a free flag", pred(st.mk_text("p"), st.mk_list({ml_free_flag}))},
      {"open argument list", pred(st.mk_text("p"), open_tail)},
      {"free predicate name", pred(st.fresh(), st.mk_list({st.fresh()}))},
      {"free number", pred(st.mk_text("p"), st.mk_list({st.fresh(), free_int}))},
      {"free character", pred(st.mk_text("p"), st.mk_list({free_char}))},
      {"word with a free class", pred(st.mk_text("p"), st.mk_list({word_free_class}))},
      {"argument not a node", pred(st.mk_text("p"), st.mk_list({st.mk_int(4)}))},
      {"open goal list",
       [&] {
         // Here the goal list itself has no end, unlike "open argument list", where only the
         // predicate's arguments are open; that is why pred() is not used.
         cell l = st.mk_cons();
         st.bind(st.head(l), st.mk(talt::pred, {st.mk_text("p"), st.mk_nil()}));
         return l;
       }()},
  };
  for (auto& c : cases) same("pred", c.args, c.label);
}

}  // namespace
}  // namespace kq::inference::testing
