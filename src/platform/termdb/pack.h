#pragma once
// The packed form in which the term database stores term bytes: a byte
// oriented LZ77 over a fixed preset dictionary (common binary forms of
// stored sentences) followed by the term itself.
//
// Tokens, one after another:
//   0x00-0x7F  n+1 literal bytes follow (1..128)
//   0x80-0xFF  a copy of (n & 0x7F) + 4 bytes (4..131) from a distance that
//              follows as an unsigned LEB128 number (>= 1), counted back
//              from the end of what is unpacked so far, the dictionary
//              standing before the first byte
// The dictionary is part of the file layout: changing it changes the layout.
//
// unpack gives nullopt for bytes that are no packed form (a distance past
// the dictionary's start, a token cut short).

#include <optional>
#include <string>
#include <string_view>

namespace kq::termdb::pack {

std::string pack(std::string_view raw);
std::optional<std::string> unpack(std::string_view packed);

}  // namespace kq::termdb::pack
