#pragma once
// Case maps of the Windows-1251 code page, byte to byte: Latin "A"-"Z" and
// the Cyrillic capitals 192-223 map to lower case by +32; "a"-"z" and the
// Cyrillic small letters 224-255 map to upper case by -32. Every other byte,
// the letter yo (168, 184) included, is left as it is.

#include <string>
#include <string_view>

namespace kq::text {

char to_lower(char c);
char to_upper(char c);
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);

}  // namespace kq::text
