/*
 * Fixes the text form of terms from both sides. The writer is held to exact strings; the reader
 * must take back what the writer gives, accept some looser forms, and refuse the rest with a given
 * code. from_text answers in two ways, which the tests keep apart: it throws a RunError when the
 * text does not fit the type, and returns false when a value was read but something other than
 * white space follows.
 */
#include "platform/facts/text_codec.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "term_types.h"

namespace {

using namespace facts_test;
using kq::facts::from_text;
using kq::facts::to_text;

// Zero, quotes, backslash, CR and LF are among the 256 bytes, so a string or binary made of them
// meets each escape the writer has.
std::string all_bytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

TEST(TermText, WriterForms) {
  EXPECT_EQ(to_text(std::string("a\"b\\c\nd\re")), R"("a\"b\\c\nd\re")");
  // A tab and bytes above 7F go out as they are; no escape is made for them.
  EXPECT_EQ(to_text(std::string("\t\xE9\xFF")), "\"\t\xE9\xFF\"");
  EXPECT_EQ(to_text('x'), "'x'");
  // Inside single quotes neither the quote nor the backslash is escaped, so the reader has to go
  // by position to tell ''' from an empty pair of quotes.
  EXPECT_EQ(to_text('\''), "'''");
  EXPECT_EQ(to_text('\\'), "'\\'");
  // These are raw strings, so \n, \r and \0 in the expected text are each a backslash and a letter
  // or digit.
  EXPECT_EQ(to_text('\n') + to_text('\r') + to_text('\0'), R"('\n''\r''\0')");
  EXPECT_EQ(to_text(std::int32_t{-5}) + to_text(std::uint32_t{4294967295u}), "-54294967295");
  // A whole real is written with no decimal point, so 3 must also be readable as a double.
  EXPECT_EQ(to_text(3.0) + " " + to_text(1e9), "3 1.0E+09");
  EXPECT_EQ(to_text(Binary{"\x0a\xff"}), "$[0A,FF]");
  EXPECT_EQ(to_text(Binary{}), "$[]");
  EXPECT_EQ(to_text(Ref{0x1a2b}) + to_text(Ref{0}), "~1A2B~0");
  EXPECT_EQ(to_text(std::vector<std::int32_t>{}), "[]");
  EXPECT_EQ(to_text(Tree{Node{"x", {Leaf{1}, Nil{}, Node{"y", {}}}}}), R"(c("x",[i(1),n,c("y",[])]))");
  EXPECT_EQ(to_text(Color::blue), "blue");
}

All text_sample() {
  All a;
  a.c = '\'';
  a.i8 = -128;
  a.u8 = 255;
  a.i16 = -32768;
  a.u16 = 65535;
  a.i32 = std::numeric_limits<std::int32_t>::min();  // written, so it must read back
  a.u32 = 4294967295u;
  a.r = -1.5e-300;
  a.s = all_bytes();
  a.bin = Binary{all_bytes()};
  a.ref = Ref{0xFFFFFFFF};
  a.ints = {0, -1, 2147483647};
  a.nested = {{}, {"", "x"}};
  a.color = Color::green;
  a.tree = Tree{Node{"n", {Leaf{7}, Nil{}}}};
  return a;
}

TEST(TermText, EveryValueTypeRoundTrips) {
  const All a = text_sample();
  All b;
  ASSERT_TRUE(from_text(to_text(a), b)) << to_text(a);
  EXPECT_EQ(a, b);

  for (char c : all_bytes()) {
    char back = 0;
    ASSERT_TRUE(from_text(to_text(c), back)) << int(c);
    EXPECT_EQ(back, c);
  }
  All empty;  // empty string, binary and lists; zero real
  // b still holds the sample from above, so this also shows that reading replaces lists and
  // strings and does not add to them.
  ASSERT_TRUE(from_text(to_text(empty), b));
  EXPECT_EQ(empty, b);
}

TEST(TermText, NotANumberAndInfinitiesReadBack) {
  for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), DBL_MAX}) {
    double back = 0;
    ASSERT_TRUE(from_text(to_text(x), back)) << to_text(x);
    // A NaN is unequal to itself, so it cannot go through the comparison below.
    if (std::isnan(x)) {
      EXPECT_TRUE(std::isnan(back));
    } else {
      EXPECT_EQ(back, x);
    }
  }
}

template <class T>
int code_of(std::string_view text) {
  try {
    T v{};
    // The result is dropped on purpose: a false return gives 0, just as success does. Only a
    // thrown error yields a code.
    from_text(text, v);
  } catch (const kq::RunError& e) {
    return e.code();
  }
  return 0;
}

TEST(TermText, ReaderErrorCodes) {
  struct Case {
    int (*read)(std::string_view);
    const char* text;
    int code;
  };
  // Each row holds code_of for one type, so types that differ share one table. A sign on an
  // unsigned type is a syntax error (1401) even for -0, while a number too large is a range error
  // (1031). 0x80000000 is refused for a 32-bit signed integer and does not wrap to a negative one.
  // "pt" ends where the opening parenthesis is due (1408); "pt(1,2,3)" has a comma where the
  // closing one is due (1409).
  const Case cases[] = {
      {code_of<std::int32_t>, "abc", 1401},
      {code_of<std::int32_t>, "-", 1401},
      {code_of<std::int32_t>, "0x", 1401},
      {code_of<std::int32_t>, "+5", 1401},
      {code_of<std::uint32_t>, "-1", 1401},
      {code_of<std::uint8_t>, "-0", 1401},
      {code_of<std::uint16_t>, "-5", 1401},
      {code_of<Binary>, "$[0G]", 1401},
      {code_of<Binary>, "$[0]", 1401},
      {code_of<Binary>, "$[0A,]", 1401},
      {code_of<double>, "abc", 1402},
      {code_of<double>, ".5", 1402},
      {code_of<double>, "1.", 1402},
      {code_of<double>, "1e", 1402},
      {code_of<std::string>, "abc", 1403},
      {code_of<std::string>, "'a'", 1403},
      {code_of<std::string>, "\t\"a\"", 1403},
      {code_of<char>, "a", 1404},
      {code_of<char>, "'ab'", 1404},
      {code_of<char>, "'", 1404},
      {code_of<char>, "''", 1404},
      {code_of<std::vector<std::int32_t>>, "1,2", 1405},
      {code_of<Binary>, "$(0A)", 1405},
      {code_of<Binary>, "$[0A 0B]", 1405},
      {code_of<Binary>, "$[0A", 1405},
      {code_of<std::vector<std::int32_t>>, "[1 2]", 1406},
      {code_of<std::vector<std::int32_t>>, "[1;2]", 1406},
      {code_of<std::vector<std::int32_t>>, "[1,2", 1406},
      {code_of<Pair>, "", 1407},
      {code_of<Pair>, "Pt(1,2)", 1407},
      {code_of<Pair>, "pt (1,2)", 1407},
      {code_of<Tree>, "x(1)", 1407},
      {code_of<Tree>, "n ", 1407},
      {code_of<Color>, "purple", 1407},
      {code_of<Pair>, "pt", 1408},
      {code_of<Pair>, "pt]", 1408},
      {code_of<Pair>, "pt(1 2)", 1409},
      {code_of<Pair>, "pt(1,2", 1409},
      {code_of<Pair>, "pt(1;2)", 1409},
      {code_of<Pair>, "pt(1,2,3)", 1409},
      {code_of<Binary>, "[0A]", 1410},
      {code_of<Ref>, "1A", 1411},
      {code_of<Ref>, "~", 1411},
      {code_of<Ref>, "~G", 1411},
      {code_of<std::int8_t>, "128", 1031},
      {code_of<std::int8_t>, "-129", 1031},
      {code_of<std::uint8_t>, "256", 1031},
      {code_of<std::int16_t>, "32768", 1031},
      {code_of<std::uint16_t>, "0x10000", 1031},
      {code_of<std::int32_t>, "2147483648", 1031},
      {code_of<std::int32_t>, "-2147483649", 1031},
      {code_of<std::int32_t>, "0x80000000", 1031},
      {code_of<std::uint32_t>, "4294967296", 1031},
      {code_of<std::int32_t>, "99999999999999999999999", 1031},
      {code_of<double>, "1E309", 1030},
      {code_of<double>, "2E308", 1030},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.code) << '"' << c.text << '"';
}

TEST(TermText, ReaderAcceptsTheLenientForms) {
  Pair p;
  ASSERT_TRUE(from_text("  pt(  1 ,-2   )", p));
  EXPECT_EQ(p, (Pair{1, -2}));
  std::vector<std::int32_t> l;
  // Hex 1f is 31 and octal 17 is 15; the prefix letter may be a capital.
  ASSERT_TRUE(from_text("[ 0x1f , 0O17,  -2147483648 ]", l));
  EXPECT_EQ(l, (std::vector<std::int32_t>{31, 15, std::numeric_limits<std::int32_t>::min()}));
  Binary b{"x"};
  ASSERT_TRUE(from_text("$[ ]", b));
  EXPECT_TRUE(b.bytes.empty());
  ASSERT_TRUE(from_text("$[ 0a , fF ]", b));
  EXPECT_EQ(b.bytes, "\x0a\xff");
  kq::Ref r;
  ASSERT_TRUE(from_text("~abcdef01", r));
  EXPECT_EQ(r.id, 0xabcdef01u);
  EXPECT_FALSE(from_text("~123456789", r));  // a ninth digit is left over
  std::string s;
  ASSERT_TRUE(from_text(R"("a\qb\\)", s));  // unknown escape kept; not closed: ends with the line
  EXPECT_EQ(s, "a\\qb\\");
  EXPECT_FALSE(from_text("\"open\nnext line", s));  // the line ends at the line feed
  double d = 0;
  // Too small a real becomes zero, while too large a one, such as 1E309, is an error. The
  // comparison also holds for negative zero.
  ASSERT_TRUE(from_text("-1e-400", d));
  EXPECT_EQ(d, 0.0);
}

TEST(TermText, SingleValueAllowsOnlyWhiteSpaceAfter) {
  std::int32_t v = 0;
  EXPECT_TRUE(from_text("5 \t\r\n\v\f\x1a", v));
  EXPECT_EQ(v, 5);
  // Set back to 0 so that a 5 stored by one of the failing reads would show.
  v = 0;
  EXPECT_FALSE(from_text("5 x", v));
  EXPECT_FALSE(from_text("5,6", v));
  EXPECT_EQ(v, 0);  // unchanged on failure
  Color c = Color::red;
  EXPECT_TRUE(from_text("blue\n", c));
  EXPECT_EQ(c, Color::blue);
}

TEST(TermText, DeepNestingIsRefusedNotACrash) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "c(\"\",[";
  Tree t;
  EXPECT_EQ(code_of<Tree>(deep), kq::facts::kErrName);
  std::string fine;
  // Built with no blanks, just as the writer does it, so the text can be compared with the
  // writer's output.
  for (int i = 0; i < 100; ++i) fine += "c(\"\",[";
  fine += "n";
  for (int i = 0; i < 100; ++i) fine += "])";
  EXPECT_TRUE(from_text(fine, t));
  EXPECT_EQ(to_text(t), fine);
}

}  // namespace
