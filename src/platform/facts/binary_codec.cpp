#include "platform/facts/binary_codec.h"

#include "platform/facts/text_codec.h"
#include "platform/thread_stack.h"

namespace kq::facts {

// A term that reads as text must also read as a block.
static_assert(kMaxBinaryDepth == kMaxDepth);

void BinaryReader::fail() { throw RunError(kBinaryTermError, "malformed term block"); }

std::uint64_t BinaryReader::read_uint(int bytes) {
  if (remaining() < static_cast<std::size_t>(bytes)) fail();
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s_[p_ + static_cast<std::size_t>(i)])) << (8 * i);
  p_ += static_cast<std::size_t>(bytes);
  return v;
}

std::string BinaryReader::read_bytes(std::size_t n) {
  if (remaining() < n) fail();
  std::string out(s_.substr(p_, n));
  p_ += n;
  return out;
}

std::size_t BinaryReader::read_count(std::size_t min_size) {
  const auto n = static_cast<std::size_t>(read_uint(4));
  // Elements that take no bytes at all (structs without fields) are bounded
  // by a fixed limit instead.
  if (min_size == 0 ? n > (std::size_t{1} << 24) : n > remaining() / min_size) fail();
  return n;
}

void BinaryReader::enter() {
  if (++depth_ > kMaxBinaryDepth || ((depth_ & 15) == 0 && stack_left() < kReadReserve)) fail();
}

}  // namespace kq::facts
