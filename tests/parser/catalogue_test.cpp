// The sentence catalogue: text through the scanner and `parse` to the exact
// sentence terms, with their sentence types; rejections with the message and
// edit_flag; a passive from text to its stored active form and back.
#include "sentence_fixture.h"

#include <gmock/gmock.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>

#include "lexicon/word_table.h"
#include "parser/pred_form.h"
#include "terms/convert.h"

namespace kq::parser::testing {
namespace {

// A subject or object noun phrase of one item: n(ml(0, ll("", Item, n))).
std::string np(const std::string& item) { return "n(ml(0,ll(\"\"," + item + ",n)))"; }
std::string noun(const std::string& w, const std::string& det = "n") {
  return "n(" + det + "," + w + ",n)";
}
const std::string kJohn = np(noun("p([\"JOHN\"])"));
// p(vp(ml(0, ll("", vp(Verb, D, M, I, R), n)))).
std::string pred(const std::string& verb, const std::string& d = "n", const std::string& m = "n",
                 const std::string& i = "n", const std::string& r = "n") {
  return "p(vp(ml(0,ll(\"\",vp(" + verb + "," + d + "," + m + "," + i + "," + r + "),n))))";
}
std::string stmt(const std::string& subj, const std::string& p, const std::string& type,
                 const std::string& adv = "n") {
  return "s(" + adv + "," + subj + "," + p + "," + type + ")";
}
const std::string kApples = "d(" + np(noun("apples=apple:2")) + ")";
const std::string kBook = "d(" + np(noun("book:1")) + ")";
std::string on_table() {
  return "a(ml(0,ll(\"\",a(p(\"on\"," + np(noun("table:1")) + "),\"p\"),n)))";
}

struct Row {
  const char* text;
  std::string expected;
};

void check(SentenceTest& t, const std::vector<Row>& rows) {
  for (const Row& r : rows) EXPECT_EQ(t.parsed(r.text), r.expected) << r.text;
}

TEST_F(SentenceTest, Statements) {
  check(*this, {
      {"John likes apples.", stmt("s(" + kJohn + ")", pred("likes=like:5", kApples), "s(\"n\")")},
      {"John runs!", stmt("s(" + kJohn + ")", pred("runs=run:5"), "s(\"e\")")},
      // a passive is stored in active form, the verb keeping its mark
      {"the car was bought by John.",
       stmt("s(" + kJohn + ")", pred("bought=buy:p2", "d(" + np(noun("car:1")) + ")"), "s(\"n\")")},
      {"yesterday, he came.",
       stmt("s(" + np(noun("he:1")) + ")", pred("came=come:2"), "s(\"n\")",
            "a(a(yesterday:1),\"t\")")},
      {"quickly, he runs.",
       stmt("s(" + np(noun("he:1")) + ")", pred("runs=run:5"), "s(\"n\")",
            "a(a(quickly:1),\"unknown\")")},
      // the place after "there is" is the verb's, as without "there"
      {"there is a book on the table!",
       stmt("s(" + np(noun("book:1")) + ")", pred("is=be:5", "n", "n", "n", on_table()),
            "s(\"e\")")},
      {"there are books on the table.",
       stmt("s(" + np(noun("books=book:2")) + ")", pred("are=be:7", "n", "n", "n", on_table()),
            "s(\"n\")")},
      // a time word first is the start, with or without its comma, also
      // before a name
      {"yesterday, John came.",
       stmt("s(" + kJohn + ")", pred("came=come:2"), "s(\"n\")", "a(a(yesterday:1),\"t\")")},
      {"yesterday John came.",
       stmt("s(" + kJohn + ")", pred("came=come:2"), "s(\"n\")", "a(a(yesterday:1),\"t\")")},
      {"read the book!", stmt("n", pred("read:1", kBook), "o")},
      // a verb form in -s opens no command: "dogs" is the subject
      {"dogs bark.", stmt("s(" + np(noun("dogs=dog:2")) + ")", pred("bark:1"), "s(\"n\")")},
      // "do ... so that X": the purpose clause is the last modifier of "do"
      {"do it so that John runs.",
       stmt("n",
            pred("do:1", "d(" + np(noun("it:1")) + ")", "n", "n",
                 "a(ml(0,ll(\"\",a(ca(sc(\"so that\",n,s(" + kJohn + ")," + pred("runs=run:5") +
                     ")),\"prp\"),n)))"),
            "o")},
      {".", stmt("n", "n", "o")},
      {"X > 3 and Y < 2.", "l(c(\"a\",[c(\">\",[v(\"X\"),i(3)]),c(\"<\",[v(\"Y\"),i(2)])]))"},
      {"#f(1).", "fun(\"f\",[i(1)])"},
  });
}

// A preposition and a noun phrase first, with or without its comma, read
// as the same statement with the phrase after the verb.
TEST_F(SentenceTest, APhraseFirstReadsAsAfterTheVerb) {
  rel.means_facts.push_back({"by", "manner"});
  const std::pair<const char*, const char*> rows[] = {
      {"on the table, John sleeps.", "John sleeps on the table."},
      {"in the kitchen John reads a book.", "John reads a book in the kitchen."},
      {"in the city the dog barks.", "the dog barks in the city."},
      {"in the city dogs bark.", "dogs bark in the city."},
      {"with John, he came.", "he came with John."},
      {"by car John came.", "John came by car."},
      {"to the city John and he go.", "John and he go to the city."},
      {"John sees that in the city the dog barks.", "John sees that the dog barks in the city."},
      // The phrase belongs to each verb of the predicate.
      {"on the table, John sleeps and reads.", "John sleeps on the table and reads on the table."},
      {"in the city John reads a book and sleeps.",
       "John reads a book in the city and sleeps in the city."},
      {"by car John came and went.", "John came by car and went by car."},
      // A verb with a modifier of its own takes the phrase beside it, with
      // no comma, as typed there.
      {"in the city John came yesterday and slept.",
       "John came yesterday in the city and slept in the city."},
      {"in the city John slept and came yesterday.",
       "John slept in the city and came yesterday in the city."},
  };
  for (const auto& [first, after] : rows) {
    const std::string want = parsed(after);
    ASSERT_EQ(want.rfind("rejected", 0), std::string::npos) << after;
    EXPECT_EQ(parsed(first), want) << first;
  }
  // Without a subject or a predicate after the phrase it is no start.
  for (const char* text : {"in the kitchen sleeps.", "in the kitchen, runs John.", "in the city."})
    EXPECT_EQ(parsed(text).rfind("rejected", 0), 0u) << text;
}

TEST_F(SentenceTest, YesNoQuestions) {
  check(*this, {
      {"does John like apples?", stmt("s(" + kJohn + ")", pred("likes=like:5", kApples), "q(\"g\")")},
      {"did John like apples?", stmt("s(" + kJohn + ")", pred("liked=like:2", kApples), "q(\"g\")")},
      {"do you like apples?",
       stmt("s(" + np(noun("you:1")) + ")", pred("like:1", kApples), "q(\"g\")")},
      {"is the car bought by John?",
       stmt("s(" + kJohn + ")", pred("bought=buy:p5", "d(" + np(noun("car:1")) + ")"), "q(\"g\")")},
      {"have you any books?",
       stmt("s(" + np(noun("you:1")) + ")", pred("have:1", "d(" + np(noun("books=book:2")) + ")"),
            "q(\"g\")")},
      {"can John swim?",
       stmt("s(" + kJohn + ")", pred("can:1", "d(" + np("vp(swim:0,n,n,n,n)") + ")"), "q(\"g\")")},
      {"will John come?", stmt("s(" + kJohn + ")", pred("come:10"), "q(\"g\")")},
      {"is there a book on the table?",
       stmt("s(" + np(noun("book:1")) + ")", pred("is=be:5", "n", "n", "n", on_table()),
            "q(\"g\")")},
      // a "be" question without a passive reads "any" after the subject
      {"is John any student?",
       stmt("s(" + kJohn + ")", pred("is=be:5", "d(" + np(noun("student:1")) + ")"), "q(\"g\")")},
      // without "any" it is no yes/no question: the words would read as an
      // order, which a sentence ending in "?" is not
      {"is John student?", "rejected: \nI don't understand this sentence."},
      // a question word typed with a capital is part of a proper name: no
      // question case applies, and a statement ending in "?" is no reading
      // (the dialogue reads such a first word in lower case first)
      {"Does John like apples?", "rejected: \nI don't understand this sentence."},
  });
}

TEST_F(SentenceTest, SubjectAndPredicateQuestions) {
  check(*this, {
      {"who?", stmt("f(\"Who\")", "n", "q(\"sp\")")},
      {"who was seen by John?",
       stmt("s(" + kJohn + ")", pred("seen=see:p2", "f(\"Who\")"), "q(\"sp\")")},
      {"what book is on the table?",
       stmt("s(" + np(noun("book:1", "f(\"Determ\")")) + ")",
            pred("is=be:5", "n", "n", "n", on_table()), "q(\"sd\")")},
      {"how many books are on the table?",
       stmt("s(" + np(noun("books=book:2", "f(\"Many\")")) + ")",
            pred("are=be:7", "n", "n", "n", on_table()), "q(\"sa\")")},
      {"what does John do?",
       stmt("s(" + kJohn + ")", "fp(\"Does\",vp(ml(0,ll(\"\",vp(n,n,n,n,n),n))))", "q(\"pp\")")},
      {"what will John do tomorrow?",
       stmt("s(" + kJohn + ")",
            "fp(\"Will\",vp(ml(0,ll(\"\",vp(n,n,n,n,a(ml(0,ll(\"\",a(a(tomorrow:1),\"t\"),n)))),n))))",
            "q(\"pp\")")},
  });
}

TEST_F(SentenceTest, ObjectAndModifierQuestions) {
  const std::string to_whom =
      "fi(\"Whom\",ml(0,ll(\"\",fp(\"Prepp1\",p(\"to\"," + np("f(\"Nounp1\")") + ")),n)))";
  check(*this, {
      {"what does John like?", stmt("s(" + kJohn + ")", pred("likes=like:5", "f(\"What\")"), "q(\"do\")")},
      {"what is it like?", stmt("s(" + np(noun("it:1")) + ")", pred("is=be:5", "f(\"What\")"), "q(\"do\")")},
      {"what book did John read?",
       stmt("s(" + kJohn + ")", pred("read:2", "d(" + np(noun("book:1", "f(\"Determ\")")) + ")"),
            "q(\"dod\")")},
      {"how many books did John read?",
       stmt("s(" + kJohn + ")", pred("read:2", "d(" + np(noun("books=book:2", "f(\"Many\")")) + ")"),
            "q(\"doa\")")},
      // the asked phrase keeps its preposition, fronted or stranded: the
      // named indirect object, or a modifier for a preposition of place
      {"to whom did John give the book?", stmt("s(" + kJohn + ")", pred("gave=give:2", kBook, "n", to_whom), "q(\"io\")")},
      {"whom did John give the book to?", stmt("s(" + kJohn + ")", pred("gave=give:2", kBook, "n", to_whom), "q(\"io\")")},
      {"what does John live in?",
       stmt("s(" + kJohn + ")",
            pred("lives=live:5", "n", "n", "n", "a(ml(0,ll(\"\",a(p(\"in\"," + np("f(\"Nounp1\")") + "),\"p\"),n)))"),
            "q(\"io\")")},
      {"by whom was the book written?", stmt("f(\"Whom\")", pred("written=write:p2", kBook), "q(\"io\")")},
      {"to what city did John go?",
       stmt("s(" + kJohn + ")",
            pred("went=go:2", "n", "n",
                 "i(ml(0,ll(\"\",p(\"to\"," + np(noun("city:1", "f(\"Determ\")")) + "),n)))"),
            "q(\"iod\")")},
      {"with how many friends did John come?",
       stmt("s(" + kJohn + ")",
            pred("came=come:2", "n", "n",
                 "i(ml(0,ll(\"\",p(\"with\"," + np(noun("friends=friend:2", "f(\"Many\")")) + "),n)))"),
            "q(\"ioa\")")},
      {"how did John come?", stmt("s(" + kJohn + ")", pred("came=come:2", "n", "f(\"Advm\")"), "q(\"amm\")")},
      {"when did John come?",
       stmt("s(" + kJohn + ")", pred("came=come:2", "n", "n", "n", "f(\"Advm\")"), "q(\"amt\")")},
      {"where does John live?",
       stmt("s(" + kJohn + ")", pred("lives=live:5", "n", "n", "n", "f(\"Advm\")"), "q(\"amp\")")},
      // the asked time goes in front of the modifiers already there
      {"when did John come yesterday?",
       stmt("s(" + kJohn + ")",
            pred("came=come:2", "n", "n", "n",
                 "fa(\"Advm\",ml(0,ll(\"\",fa(\"Advm1\",f(\"Advm2\"),\"t\"),ll(\"\",a(a(yesterday:1),\"t\"),n))))"),
            "q(\"amt\")")},
  });
}

TEST_F(SentenceTest, CompoundSentences) {
  const std::string runs = stmt("s(" + kJohn + ")", pred("runs=run:5"), "s(\"n\")");
  const std::string mary = stmt("s(" + np(noun("p([\"MARY\"])")) + ")", pred("sleeps=sleep:5"),
                                "s(\"n\")");
  const std::string likes = stmt("s(" + kJohn + ")", pred("likes=like:5", kApples), "s(\"n\")");
  const std::string sum = "comm2(\":=\",[s(\"@V\"),c(\"+\",[i(3),i(4)])])";
  check(*this, {
      {"John likes apples if John runs.", "c(" + likes + ",[" + runs + "])"},
      {"John likes apples if John runs; Mary sleeps.", "c(" + likes + ",[" + runs + "," + mary + "])"},
      {"John runs; Mary sleeps; John likes apples.", "b([" + runs + "," + mary + "," + likes + "])"},
      {"John runs so as to Mary sleeps.", "c(" + mary + ",[" + runs + "])"},
      {"John runs; Mary sleeps so as to John likes apples.",
       "c(" + likes + ",[" + runs + "," + mary + "])"},
      {"John runs in order to Mary sleeps.", "c(" + mary + ",[" + runs + "])"},
      {"@V := 3 + 4.", sum},
      // the expression does not end the sentence: a clause of a condition
      {"@V := 3 + 4 if John runs.", "c(" + sum + ",[" + runs + "])"},
      {"@X := 2 * @Y.", "comm2(\":=\",[s(\"@X\"),c(\"*\",[i(2),v(\"@Y\")])])"},
      {"if John runs.", runs},
  });
}

// Statements joined by "and" in a condition stand in parentheses: one
// condition, a logical expression over the two stored statements.
TEST_F(SentenceTest, ConditionJoinedByAndIsALogicalExpression) {
  const std::string likes = stmt("s(" + kJohn + ")", pred("likes=like:5", kApples), "s(\"n\")");
  const std::string got = parsed("John likes apples if (John runs) and (Mary sleeps).");
  EXPECT_THAT(got, ::testing::StartsWith("c(" + likes + ",[l(c(\"a\",[c(\"s\","));
  EXPECT_THAT(got, ::testing::ContainsRegex("JOHN.*runs=run:5.*\\]\\),c\\(\"s\",.*MARY.*sleeps=sleep:5"));
  EXPECT_THAT(got, ::testing::EndsWith("])]))])"));
}

TEST_F(SentenceTest, Commands) {
  const std::string runs = stmt("s(" + kJohn + ")", pred("runs=run:5"), "s(\"n\")");
  const std::string likes = stmt("s(" + kJohn + ")", pred("likes=like:5", kApples), "s(\"n\")");
  check(*this, {
      {"start block:.", "comm(\"start block\",n)"},
      {"end block: \"rules\".", "comm1(\"end block\",[s(\"rules\")])"},
      {"end block: \"subroutine\" @X.", "comm1(\"end block\",[s(\"subroutine\"),v(\"@X\")])"},
      {"end block: John runs.", "comm(\"end block\"," + runs + ")"},
      {"remember sentence: John likes apples if John runs.",
       "comm(\"remember sentence\",c(" + likes + ",[" + runs + "]))"},
      {"write:.", "comm(\"write\",n)"},
      {"write: John runs.", "comm(\"write\"," + runs + ")"},
      {"run: \"main\".", "comm1(\"run\",[s(\"main\")])"},
      {"block: \"rules\" 5.", "comm1(\"block\",[s(\"rules\"),i(5)])"},
      {"block: John runs.", "comm(\"block\"," + runs + ")"},
  });
}

// The calculate command's object is a call with one variable. "#num(" is
// scanned without its arguments (they stay tokens), so only the other
// amount kinds read as such an object.
TEST_F(SentenceTest, CalculateTakesACallObject) {
  for (const char* kind : {"amount", "mean", "min", "max", "sum"}) {
    const std::string text = std::string("calculate #") + kind + "(@X); John has @X.";
    EXPECT_THAT(parsed(text), ::testing::HasSubstr("fun(\"" + std::string(kind) + "\",[v(\"@X\")])"))
        << text;
  }
  EXPECT_EQ(parsed("calculate #num(@X); John has @X."), "rejected: \nI don't understand this sentence.");
}

// Text after a complete reading is never dropped: such sentences are
// rejected with the message and one edit_flag.
TEST_F(SentenceTest, RejectionsSayWhyAndStopTheDialogue) {
  for (const char* text : {
           "John runs; Mary sleeps; John likes apples?",  // a rule body ends in "."
           "John runs; Mary sleeps",
           "John likes apples if John runs; the the.",    // the third clause does not parse
           "John likes apples if John runs so as to Mary sleeps.",
           "John likes apples if John runs in order to Mary sleeps.",
           "John runs so as to Mary sleeps in order to John likes apples.",
           "the the.",
           "remember: the the.",                          // a command word commits
           "end block: the the.",
           // conditions are joined by ";"; "and" joins statements only in
           // parentheses (a logical expression)
           "John likes apples if Mary sleeps and John runs.",
           "is John a student?",                          // no "any" after the subject
       }) {
    EXPECT_FALSE(parse_sent(text)) << text;
    EXPECT_EQ(report.edit_flags, 1) << text;
    EXPECT_EQ(report.output, "\nI don't understand this sentence.") << text;
  }
  ASSERT_TRUE(parse_sent("John runs."));
  EXPECT_EQ(report.edit_flags, 0);
  EXPECT_EQ(report.output, "");
}

TEST_F(SentenceTest, GuardRejectsPathologicalInput) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "not ";
  text += "John runs.";
  EXPECT_FALSE(parse_sent(text));
  EXPECT_EQ(report.edit_flags, 1);
  std::string nested;
  for (int i = 0; i < 3000; ++i) nested += "( ";
  EXPECT_FALSE(parse_sent("X > " + nested + "1."));
  // Few rule calls, but each reading copies a tree nested as deep as the
  // sentence is long (a modal's infinitive object inside the next one's).
  std::string modals;
  for (int i = 0; i < 95; ++i) modals += "can ";
  // The thread's processor time (not the machine's load), bounded above
  // what every build takes: a fifth of a second optimised, three seconds
  // under the sanitizers.
  auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  const auto start = cpu();
  EXPECT_FALSE(parse_sent(modals + "is @Y when was run when"));
  EXPECT_EQ(report.edit_flags, 1);
  EXPECT_LT(cpu() - start, std::chrono::seconds(10));
}

// The guard counts steps, never the clock: a chain of relative clauses reads
// the same on an idle machine and on one CPU shared with busy threads, and a
// sentence that spends the budget gets its own message.
TEST_F(SentenceTest, ReadingsDoNotDependOnTheMachinesLoad) {
  auto chain = [](int clauses) {
    std::string text = "John likes the student";
    for (int i = 0; i < clauses; ++i) text += " who likes the friend";
    return text + ".";
  };
  struct Read {
    std::string tree;
    long steps = 0;
  };
  auto read = [&](const std::string& text) {
    Read r;
    r.tree = parsed(text);
    TableWords words(f.ctx.words);
    DictionaryForms forms(f.ctx);
    Grammar g(words, rel, forms);
    RecordingReport quiet;
    parse(g, tokens, quiet);
    r.steps = g.steps();
    return r;
  };
  std::vector<Read> idle;
  for (int n : {11, 30}) {
    idle.push_back(read(chain(n)));
    EXPECT_THAT(idle.back().tree, ::testing::Not(::testing::StartsWith("rejected"))) << n;
    EXPECT_LT(idle.back().steps * 10, Limits{}.max_steps) << n;  // room to spare
  }

  // This thread and three busy ones on one CPU.
  cpu_set_t was;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof was, &was), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &was)) {
      CPU_SET(c, &one);
      break;
    }
  }
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
  // Small stacks: a cached thread stack is never handed to a later thread
  // that asks for a given size.
  static std::atomic<bool> stop;
  stop = false;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  std::vector<pthread_t> hogs(3);
  for (pthread_t& h : hogs) {
    ASSERT_EQ(pthread_create(
                  &h, &attr,
                  [](void*) -> void* {
                    volatile unsigned long x = 0;
                    while (!stop.load(std::memory_order_relaxed)) x = x + 1;
                    return nullptr;
                  },
                  nullptr),
              0);
  }
  pthread_attr_destroy(&attr);
  std::vector<Read> busy;
  for (int n : {11, 30}) busy.push_back(read(chain(n)));
  stop = true;
  for (pthread_t h : hogs) pthread_join(h, nullptr);
  pthread_setaffinity_np(pthread_self(), sizeof was, &was);
  for (std::size_t i = 0; i < idle.size(); ++i) {
    EXPECT_EQ(busy[i].tree, idle[i].tree);
    EXPECT_EQ(busy[i].steps, idle[i].steps);
  }

  // A budget smaller than the sentence needs: the too-complex refusal.
  parsed(chain(11));
  Limits small;
  small.max_steps = idle[0].steps / 2;
  TableWords words(f.ctx.words);
  DictionaryForms forms(f.ctx);
  Grammar g(words, rel, forms, small);
  RecordingReport report;
  EXPECT_FALSE(parse(g, tokens, report));
  EXPECT_TRUE(g.limit_hit());
  EXPECT_EQ(report.output, "\nThe sentence is too complex to read.");
  EXPECT_EQ(report.edit_flags, 1);
}

// The cake is eaten by John: stored in active form, read back, and turned to
// the passive again it is the sentence as written.
TEST_F(SentenceTest, PassiveToStoredActiveFormAndBack) {
  auto s = parse_sent("the cake is eaten by John.");
  ASSERT_TRUE(s);
  const auto& active = s->as<sent_s>();
  EXPECT_EQ(show(facts::to_text(*active.subj)), "s(" + kJohn + ")");
  EXPECT_EQ(show(facts::to_text(*active.pred)),
            pred("eaten=eat:p5", "d(" + np(noun("cake:1")) + ")"));

  auto stored = terms::csent_list(*s);
  ASSERT_TRUE(stored);
  auto back = terms::csent_list(*stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *s);

  // The passive as written: statement order without the conversion.
  TableWords words(f.ctx.words);
  DictionaryForms forms(f.ctx);
  Grammar g(words, rel, forms);
  std::optional<sent> written;
  synt::s_stat1(g, tokens, [&](Toks, const parser::sent& x) {
    written = x;
    return true;
  });
  ASSERT_TRUE(written);
  const auto& b = back->as<sent_s>();
  auto passive = chk_pred_form_to_passive(0, *b.subj, *b.pred);
  ASSERT_TRUE(passive);
  EXPECT_EQ(passive->first, *written->as<sent_s>().subj);
  EXPECT_EQ(passive->second, *written->as<sent_s>().pred);
  EXPECT_EQ(show(facts::to_text(passive->second)),
            pred("eaten=eat:p5", "n", "n", "i(ml(0,ll(\"\",p(\"by\"," + kJohn + "),n)))"));
}

// Every sentence term with a stored form reads back from it. Reading back
// turns a named noun phrase (a question's placeholder, f("Nounp1")) into a
// variable noun phrase (v("@Nounp1")), so the first read-back may store
// differently; from then on the form is stable.
TEST_F(SentenceTest, StoredFormsReadBackToAStableForm) {
  for (const char* text : {
           "whom did John give the book to?",
           "to whom did John give the book?",
           "to what city did John go?",
           "when did John come yesterday?",
           "what does John do?",
           "the cake is eaten by John.",
       }) {
    auto s = parse_sent(text);
    ASSERT_TRUE(s) << text;
    auto stored = terms::csent_list(*s);
    ASSERT_TRUE(stored) << text;
    auto back = terms::csent_list(*stored);
    ASSERT_TRUE(back) << text;
    auto again = terms::csent_list(*back);
    ASSERT_TRUE(again) << text;
    auto back2 = terms::csent_list(*again);
    ASSERT_TRUE(back2) << text;
    auto again2 = terms::csent_list(*back2);
    ASSERT_TRUE(again2) << text;
    EXPECT_EQ(facts::to_text(*again2), facts::to_text(*again)) << text;
  }
  // An asked indirect object held as a named phrase around a named noun
  // phrase (the form combine builds).
  auto s = parse_sent("to whom did John give the book?");
  ASSERT_TRUE(s);
  auto& list = *s->as<sent_s>().pred->as<predp_p>().vp->as<verbp_vp>().list;
  auto& vp = list.chain->as<ll<verbp1, llverbps>>().item->as<verb_phrase>();
  nounp nounp1_named{nounp_n{
      nounps(0, llnounps{ll<nounp1, llnounps>("", nounp1{named{"Nounp1"}}, llnounps{nil{}})})}};
  prepp1 asked{prepp1_fp{"Prepp1", prepp1{prepp1_p{"to", nounp1_named}}}};
  vp.iobj = indirobj{
      indirobj_fi{"Whom", prepp(0, llprepp{ll<prepp1, llprepp>("", asked, llprepp{nil{}})})}};
  auto again = terms::csent_list(*terms::csent_list(*terms::csent_list(*s)));
  EXPECT_THAT(facts::to_text(*again), ::testing::HasSubstr("v(\"@Nounp1\")"));
}

}  // namespace
}  // namespace kq::parser::testing
