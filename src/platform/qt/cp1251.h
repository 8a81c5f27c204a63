#pragma once
// Windows-1251, the code page of the core's text, to and from Qt's Unicode.
// The Qt layer converts here and nowhere else: every text that goes into a
// widget passes from_cp1251, every text that comes out passes to_cp1251.
//
// Every byte maps to one character and back (0x98, unassigned in the code
// page, maps to U+0098), so bytes survive a round trip through Qt.
// Characters outside the code page become '?'.

#include <QString>
#include <string>
#include <string_view>

namespace kq::ui {

QString from_cp1251(std::string_view bytes);
std::string to_cp1251(const QString& text);

}  // namespace kq::ui
