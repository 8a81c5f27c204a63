#pragma once
// Windows-1251, the code page of the core's text, to and from Qt's Unicode.
// The Qt layer converts here and nowhere else: every text that goes into a
// widget passes from_cp1251, every text that comes out passes to_cp1251.
//
// Every byte maps to one character and back (0x98, unassigned in the code
// page, maps to U+0098), so bytes survive a round trip through Qt.
// Characters outside the code page become '?'.

#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QLineEdit;
class QPlainTextEdit;

namespace kq::ui {

QString from_cp1251(std::string_view bytes);
std::string to_cp1251(const QString& text);
// The characters of `text` that the code page cannot hold.
int unrepresentable(const QString& text);

// Text typed or pasted into an edit that the code page cannot hold is not
// lost silently: whenever the edit's text comes to hold more such
// characters than it did, `tell` gets the message
// "N characters here cannot be kept in Windows-1251: they are stored as "?"."
// ("1 character ...: it is stored ...")
// (in Windows-1251). The watch lives as long as the edit.
using TellFn = std::function<void(const std::string& message)>;
void watch_cp1251(QLineEdit* edit, TellFn tell);
void watch_cp1251(QPlainTextEdit* edit, TellFn tell);
std::string unrepresentable_message(int n);

}  // namespace kq::ui
