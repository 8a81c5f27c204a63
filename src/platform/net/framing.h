#pragma once
// The string framings on the wire, and a decoder per connection that is fed
// the received chunks one after another.
//
// Packed: one text of N bytes is one frame of N + 20 bytes.
//
//   offset  size  content
//   0       4     N, unsigned, most significant byte first
//   4       8     "REYALGSM"
//   12      N     the text's bytes, no terminating zero
//   12+N    8     "MSGLAYER"
//
//   "abc" -> 00 00 00 03  52 45 59 41 4C 47 53 4D  61 62 63
//            4D 53 47 4C 41 59 45 52                       (23 bytes)
//
//   The reader takes the length, the markers and the data across chunk ends.
//   A byte that differs from the marker byte expected gives
//   e_error(msglay_errevreadpacked); the rest of that chunk is dropped and
//   the next chunk is read as the start of a new frame. Frames completed
//   before the bad byte stay delivered.
// Unpacked: the text's bytes alone. Each received chunk is one text.
// Null-terminated: the text's bytes and one zero byte; the reader collects
//   bytes across chunks up to each zero.
// In every framing a zero byte inside the delivered bytes ends the text.
//
// Limit: a packed length over kMaxFrame (read after a matching "REYALGSM"),
// or more than kMaxFrame bytes collected without a zero, gives
// e_error(msglay_errevreadlong) and the decoder takes nothing more (the
// layer then closes the connection).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fn_ref.h"
#include "platform/net/events.h"

namespace kq::net {

enum class Framing { unpacked, packed, nullterminated };

inline constexpr std::size_t kMaxFrame = std::size_t{1} << 20;
inline constexpr std::string_view kBeginMarker = "REYALGSM";
inline constexpr std::string_view kEndMarker = "MSGLAYER";

// Appends the framed text to `out`.
void encode_to(std::string& out, Framing f, std::string_view text);
std::string encode(Framing f, std::string_view text);

// The framings of the options: a received kind, a sent kind.
Framing framing_of(Receive r);
Framing framing_of(SendStr s);

class Decoder {
 public:
  // An event of the decoder: an e_readstr or an e_error. Return false to
  // stop reading the chunk (the connection went away).
  using EventFn = FnRef<bool(const msglay_event& ev)>;

  explicit Decoder(Framing f = Framing::unpacked) : framing_(f) {}

  // Reads one received chunk. False when `on` asked to stop; `on` may then
  // have destroyed the decoder, which feed no longer touches. A decoder
  // that is still there stopped after the event: stopped_at() is where the
  // bytes not yet read begin in the chunk (feed them again to go on).
  bool feed(std::string_view chunk, EventFn on);
  std::size_t stopped_at() const { return stop_at_; }
  // Once a frame was too long: nothing more is read.
  bool dead() const { return dead_; }
  Framing framing() const { return framing_; }
  // Inside a frame: some of its bytes came, not yet its end (a received
  // chunk of the unpacked framing is always whole).
  bool in_frame() const;
  // Bytes held for a frame not yet complete.
  std::size_t held() const {
    return data_.capacity() > std::string().capacity() ? data_.capacity() : 0;
  }

 private:
  enum class Step { length, begin, data, end };
  bool feed_packed(std::string_view chunk, EventFn on);
  bool feed_nullterminated(std::string_view chunk, EventFn on);
  bool deliver(std::string_view bytes, EventFn on);
  void reset();

  Framing framing_;
  bool dead_ = false;
  Step step_ = Step::length;
  std::size_t got_ = 0;      // bytes of the current step so far
  std::uint32_t length_ = 0;
  std::string data_;
  std::size_t stop_at_ = 0;
};

}  // namespace kq::net
