/*
 * Frames texts for sending and rebuilds them from received chunks, wherever the chunks cut them.
 * Decoder::feed picks the reader for its framing; what a chunk leaves unfinished stays in the
 * members until the next one, and finished texts go out through deliver. The callback may destroy
 * the decoder, so state and stop_at_ are settled before it runs, and no member is touched once it
 * returns false.
 */
#include "platform/net/framing.h"

#include <algorithm>
#include <cstring>

namespace kq::net {

namespace {

// The text ends at its first zero byte.
std::string_view up_to_zero(std::string_view bytes) {
  const auto z = bytes.find('\0');
  return z == std::string_view::npos ? bytes : bytes.substr(0, z);
}

}  // namespace

void encode_to(std::string& out, Framing f, std::string_view text) {
  switch (f) {
    case Framing::unpacked:
      out.append(text);
      return;
    case Framing::nullterminated:
      out.append(text);
      out.push_back('\0');
      return;
    case Framing::packed: {
      const auto n = static_cast<std::uint32_t>(text.size());
      // The shifts fix the byte order whatever the host's: 258 is sent as 00 00 01 02.
      const char len[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                           static_cast<char>(n >> 8), static_cast<char>(n)};
      out.append(len, 4);
      out.append(kBeginMarker);
      out.append(text);
      out.append(kEndMarker);
      return;
    }
  }
}

std::string encode(Framing f, std::string_view text) {
  std::string out;
  // 20 is the packed overhead, 4 length bytes and two markers of 8; the other framings need less.
  out.reserve(text.size() + 20);
  encode_to(out, f, text);
  return out;
}

Framing framing_of(Receive r) {
  switch (r) {
    case Receive::packed_str:
    case Receive::packed_bin:
      return Framing::packed;
    case Receive::untilnull_str:
      return Framing::nullterminated;
    default:
      return Framing::unpacked;
  }
}

Framing framing_of(SendStr s) {
  switch (s) {
    case SendStr::packed:
      return Framing::packed;
    case SendStr::nullterminated:
      return Framing::nullterminated;
    default:
      return Framing::unpacked;
  }
}

// Goes back to the start of a frame. dead_ is left alone, so a decoder that met a too long frame
// stays dead, and stop_at_ is left to the caller.
void Decoder::reset() {
  step_ = Step::length;
  got_ = 0;
  length_ = 0;
  // A long frame's buffer goes, not kept for the next one.
  if (data_.capacity() > (std::size_t{64} << 10)) {
    std::string().swap(data_);
  } else {
    data_.clear();
  }
}

bool Decoder::in_frame() const {
  switch (framing_) {
    case Framing::unpacked:
      return false;
    case Framing::nullterminated:
      return !data_.empty();
    case Framing::packed:
      // got_ counts within a step, so in the length step it is zero only between frames.
      return step_ != Step::length || got_ != 0;
  }
  return false;
}

bool Decoder::deliver(std::string_view bytes, EventFn on) {
  // The event owns a copy, so `bytes` may point into the chunk or a local string. An empty text is
  // still delivered.
  return on(msglay_event{e_readstr{std::string(up_to_zero(bytes))}});
}

bool Decoder::feed(std::string_view chunk, EventFn on) {
  if (dead_) return true;
  // Assumes the whole chunk is consumed; the readers set a smaller offset before delivering a text
  // that ends earlier.
  stop_at_ = chunk.size();
  switch (framing_) {
    case Framing::unpacked:
      return deliver(chunk, on);
    case Framing::nullterminated:
      return feed_nullterminated(chunk, on);
    case Framing::packed:
      return feed_packed(chunk, on);
  }
  return true;
}

bool Decoder::feed_nullterminated(std::string_view chunk, EventFn on) {
  const std::size_t size = chunk.size();
  while (!chunk.empty()) {
    const auto z = chunk.find('\0');
    const std::size_t take = z == std::string_view::npos ? chunk.size() : z;
    // Checked before appending, so data_ does not grow past kMaxFrame; a text of exactly that size
    // passes.
    if (data_.size() + take > kMaxFrame) {
      dead_ = true;
      std::string().swap(data_);
      return on(msglay_event{e_error{msglay_errevreadlong{}}});
    }
    if (z == std::string_view::npos) {
      data_.append(chunk);
      return true;
    }
    // size - chunk.size() is what earlier passes took. In "ab\0cd\0" the first text sets 3, the
    // second 6 - 3 + 2 + 1 = 6.
    stop_at_ = size - chunk.size() + z + 1;
    bool go_on;
    if (data_.empty()) {
      go_on = deliver(chunk.substr(0, z), on);
    } else {
      // The handler may destroy this decoder: nothing of it is used after.
      std::string body = std::move(data_);
      // A moved-from string has no specified content, so it is emptied for the next text.
      data_.clear();
      body.append(chunk.substr(0, z));
      go_on = deliver(body, on);
    }
    if (!go_on) return false;
    chunk.remove_prefix(z + 1);
  }
  return true;
}

bool Decoder::feed_packed(std::string_view chunk, EventFn on) {
  std::size_t i = 0;
  while (i < chunk.size()) {
    switch (step_) {
      case Step::length:
        // The cast keeps bytes from 0x80 up from being sign-extended into the higher bits. 00 00
        // 01 02 builds 0, 0, 1, 258.
        length_ = (length_ << 8) | static_cast<unsigned char>(chunk[i++]);
        if (++got_ == 4) {
          step_ = Step::begin;
          got_ = 0;
        }
        break;
      case Step::begin:
        if (chunk[i] != kBeginMarker[got_]) {
          reset();
          stop_at_ = chunk.size();  // the rest of the chunk is dropped
          return on(msglay_event{e_error{msglay_errevreadpacked{}}});
        }
        ++i;
        if (++got_ == kBeginMarker.size()) {
          // Judged only after the whole marker matched: a wild length before a wrong marker is a
          // marker error, which the decoder survives, while this one ends it.
          if (length_ > kMaxFrame) {
            dead_ = true;
            reset();
            stop_at_ = chunk.size();
            return on(msglay_event{e_error{msglay_errevreadlong{}}});
          }
          step_ = Step::data;
          got_ = 0;
        }
        break;
      case Step::data: {
        // The rest of the frame or of the chunk, whichever is shorter: with 10 bytes due, 4 held
        // and 3 left, 3 are taken.
        const std::size_t take = std::min<std::size_t>(length_ - data_.size(), chunk.size() - i);
        // A whole frame inside the chunk is not copied twice.
        if (data_.empty() && take == length_ && i + take + kEndMarker.size() <= chunk.size() &&
            chunk.substr(i + take, kEndMarker.size()) == kEndMarker) {
          // The view points into the chunk, not into data_, so it outlives the reset below.
          const std::string_view body = chunk.substr(i, take);
          i += take + kEndMarker.size();
          reset();
          stop_at_ = i;
          if (!deliver(body, on)) return false;
          break;
        }
        // Also reached when the end marker is cut off by the chunk's end or is wrong; the end step
        // then checks it byte by byte.
        data_.append(chunk.substr(i, take));
        i += take;
        if (data_.size() == length_) step_ = Step::end;
        break;
      }
      case Step::end:
        if (chunk[i] != kEndMarker[got_]) {
          reset();
          stop_at_ = chunk.size();  // the rest of the chunk is dropped
          return on(msglay_event{e_error{msglay_errevreadpacked{}}});
        }
        ++i;
        if (++got_ == kEndMarker.size()) {
          // Taken out before reset, which would clear it, so that the decoder is ready for a new
          // frame when the callback runs.
          std::string body = std::move(data_);
          reset();
          stop_at_ = i;
          if (!deliver(body, on)) return false;
        }
        break;
    }
    // A zero-length frame goes from its begin marker straight to its end.
    if (step_ == Step::data && length_ == 0) step_ = Step::end;
  }
  return true;
}

}  // namespace kq::net
