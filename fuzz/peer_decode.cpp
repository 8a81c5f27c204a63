// The peer decoders over arbitrary bytes: the first byte picks the framing,
// the next ones the chunk sizes; no input may crash, hang or make a decoder
// hold more than one frame's limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  using kq::net::Framing;
  const Framing f = data[0] % 3 == 0 ? Framing::packed
                    : data[0] % 3 == 1 ? Framing::nullterminated
                                       : Framing::unpacked;
  const std::size_t step = 1 + data[1];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  kq::net::Decoder d(f);
  while (!rest.empty()) {
    const std::size_t n = std::min(step, rest.size());
    d.feed(rest.substr(0, n), [&](const kq::net::msglay_event& ev) {
      if (auto* r = ev.get_if<kq::net::e_readstr>(); r && r->text.size() > kq::net::kMaxFrame)
        std::abort();
      return true;
    });
    rest.remove_prefix(n);
  }
  return 0;
}
