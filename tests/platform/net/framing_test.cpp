// The framings on the wire and the decoders fed chunk by chunk.

#include "platform/net/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/facts/text_codec.h"

namespace kq::net {
namespace {

using namespace std::string_literals;

// Feeds the chunks in order; one line of term text per event.
std::vector<std::string> decode(Framing f, const std::vector<std::string>& chunks) {
  // One decoder takes all the chunks, so a frame begun in one can end in a later one, and an error
  // can affect what follows.
  Decoder d(f);
  std::vector<std::string> out;
  for (const std::string& c : chunks)
    d.feed(c, [&](const msglay_event& ev) {
      out.push_back(facts::to_text(ev));
      // With true returned, the decoder goes on to further frames in the same chunk.
      return true;
    });
  return out;
}

std::string packed(std::string_view s) { return encode(Framing::packed, s); }

TEST(Framing, PackedFrameOfAbcIsTheDocumentedBytes) {
  // Four length bytes, the eight of REYALGSM, three of text and the eight of MSGLAYER make 23. The
  // length counts the text alone. The s suffix keeps the leading zeros, which would end a plain C
  // string at once.
  const std::string want = "\0\0\0\3REYALGSMabcMSGLAYER"s;
  EXPECT_EQ(want.size(), 23u);
  EXPECT_EQ(packed("abc"), want);
  EXPECT_EQ(packed(""), "\0\0\0\0REYALGSMMSGLAYER"s);
  EXPECT_EQ(encode(Framing::nullterminated, "ab"), "ab\0"s);
  EXPECT_EQ(encode(Framing::unpacked, "ab"), "ab");
  // The length is big-endian over all four bytes.
  const std::string big(0x010203, 'x');
  // 0x010203 is 66051, a length whose lower three bytes all differ, so a wrong byte order would
  // show.
  EXPECT_EQ(packed(big).substr(0, 4), "\0\1\2\3"s);
}

struct Case {
  const char* name;
  Framing framing;
  std::vector<std::string> chunks;
  std::vector<std::string> events;
};

// Each Case runs as a test of its own.
class DecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(DecoderTable, EventsInOrder) {
  const Case& c = GetParam();
  EXPECT_EQ(decode(c.framing, c.chunks), c.events) << c.name;
}

const std::string kAbc = "\0\0\0\3REYALGSMabcMSGLAYER"s;

// In "hello world!" the first four bytes are taken as a length and the next eight fail as the
// begin marker. The rest of that chunk is dropped and the next one starts afresh. In the case
// across chunks, X stands where the A of REYALGSM is due, so "rest" goes with it. An unpacked
// receiver given a packed frame sees the zero that begins the length, and so reports an empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Chunks, DecoderTable,
    ::testing::Values(
        Case{"packed whole", Framing::packed, {kAbc}, {"e_readstr(\"abc\")"}},
        Case{"length alone first", Framing::packed, {kAbc.substr(0, 4), kAbc.substr(4)},
             {"e_readstr(\"abc\")"}},
        Case{"byte by byte",
             Framing::packed,
             [] {
               std::vector<std::string> v;
               // The count of one keeps the zero bytes of the length as chunks of one byte each.
               for (char ch : kAbc) v.push_back(std::string(1, ch));
               return v;
             }(),
             {"e_readstr(\"abc\")"}},
        Case{"two frames in one chunk", Framing::packed, {packed("ab") + packed("cd")},
             {"e_readstr(\"ab\")", "e_readstr(\"cd\")"}},
        Case{"empty frame", Framing::packed, {packed("") + packed("x")},
             {"e_readstr(\"\")", "e_readstr(\"x\")"}},
        Case{"zero inside ends the text", Framing::packed, {packed("ab\0cd"s)},
             {"e_readstr(\"ab\")"}},
        Case{"garbage then a good chunk", Framing::packed, {"hello world!", packed("ok")},
             {"e_error(msglay_errevreadpacked)", "e_readstr(\"ok\")"}},
        Case{"bad end marker drops the rest of the chunk",
             Framing::packed,
             {packed("a") + "\0\0\0\1REYALGSMbXSGLAYER"s + packed("lost"), packed("c")},
             {"e_readstr(\"a\")", "e_error(msglay_errevreadpacked)", "e_readstr(\"c\")"}},
        Case{"bad marker across chunks", Framing::packed, {"\0\0\0\1REY"s, "Xrest", packed("z")},
             {"e_error(msglay_errevreadpacked)", "e_readstr(\"z\")"}},
        Case{"null-terminated in one chunk", Framing::nullterminated, {"ab\0cd\0"s},
             {"e_readstr(\"ab\")", "e_readstr(\"cd\")"}},
        Case{"null-terminated across chunks", Framing::nullterminated, {"ab", "c\0"s},
             {"e_readstr(\"abc\")"}},
        Case{"null-terminated never ended", Framing::nullterminated, {"abc"}, {}},
        Case{"unpacked: each chunk one text", Framing::unpacked, {"ab", "c\0d"s},
             {"e_readstr(\"ab\")", "e_readstr(\"c\")"}},
        // Mixed framings do not understand each other.
        Case{"unpacked receiver, packed sender", Framing::unpacked, {packed("hello")},
             {"e_readstr(\"\")"}},
        Case{"null-terminated receiver, unpacked sender", Framing::nullterminated,
             {"hello", "there"},
             {}}));

TEST(Decoder, FrameOverOneMebibyteStopsTheDecoder) {
  // A packed length above the limit, after a good begin marker.
  const std::string head = "\x00\x10\x00\x01REYALGSM"s;
  // The length 0x00100001 is 1048577, one more than a mebibyte. Unlike a wrong marker, this error
  // is final: the good frame in the next chunk gives no event.
  EXPECT_EQ(decode(Framing::packed, {head, packed("after")}),
            std::vector<std::string>{"e_error(msglay_errevreadlong)"});
  // Exactly the limit is still read.
  const std::string full(kMaxFrame, 'y');
  auto ok = decode(Framing::packed, {packed(full)});
  ASSERT_EQ(ok.size(), 1u);
  // The event's text is the payload plus the 13 characters of e_readstr(""), as the letter y needs
  // no escape.
  EXPECT_EQ(ok[0].size(), kMaxFrame + std::string("e_readstr(\"\")").size());
  // A big length before a wrong marker is a marker error, not a long frame.
  EXPECT_EQ(decode(Framing::packed, {"\xff\xff\xff\xffXX"s}),
            std::vector<std::string>{"e_error(msglay_errevreadpacked)"});
  // Null-terminated: more than the limit without a zero, across chunks.
  const std::string half(kMaxFrame / 2 + 1, 'z');
  // Each half is within the limit and only the two together pass it, so the decoder must count
  // across chunks. The zero that follows yields no text, and the error comes once.
  EXPECT_EQ(decode(Framing::nullterminated, {half, half, "\0"s}),
            std::vector<std::string>{"e_error(msglay_errevreadlong)"});
}

TEST(Events, PrintInTermText) {
  // An alternative with no fields prints as its bare name, even inside another term.
  EXPECT_EQ(facts::to_text(msglay_event{e_close{msglay_incoming{}}}), "e_close(msglay_incoming)");
  EXPECT_EQ(facts::to_text(msglay_event{e_error{msglay_erreventconnect{111}}}),
            "e_error(msglay_erreventconnect(111))");
  EXPECT_EQ(facts::to_text(msglay_event{e_connect{7}}), "e_connect(7)");
  // The options are of different kinds in one list. They print in the order given, with
  // enumerators by name.
  msglay_optlist opts{msglay_vpiprocessevents{ProcessEvents::automatic},
                      msglay_rcv{Receive::untilnull_str}, msglay_sndbuf{1024}};
  EXPECT_EQ(facts::to_text(opts),
            "[msglay_vpiprocessevents(automatic),msglay_rcv(untilnull_str),msglay_sndbuf(1024)]");
}

}  // namespace
}  // namespace kq::net
