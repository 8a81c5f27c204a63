/*
 * Converts text between Qt's UTF-16 and single Windows-1251 bytes, and warns when an edit holds
 * characters that would be lost on the way back. One table and one offset rule serve both
 * directions, so each byte returns to itself. The counting function walks the text the way the
 * conversion does, and the edit watchers compare successive counts to decide when to send a
 * message.
 */
#include "platform/qt/cp1251.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <array>
#include <cstdint>
#include <memory>

namespace kq::ui {

namespace {

// Bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char16_t to_unicode(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return static_cast<char16_t>(0x0410 + (b - 0xC0));
  return kHigh[b - 0x80];
}

// Inverse of to_unicode: U+0430 is 0x20 past U+0410 and gives 0xE0, while U+2116 is found at index
// 0x39 of the table and gives 0xB9. The result '?' is ambiguous, since it is also the right byte
// for a real question mark.
char to_byte(char16_t u) {
  if (u < 0x80) return static_cast<char>(u);
  if (u >= 0x0410 && u <= 0x044F) return static_cast<char>(0xC0 + (u - 0x0410));
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == u) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

QString from_cp1251(std::string_view bytes) {
  QString s;
  s.resize(static_cast<qsizetype>(bytes.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    s[static_cast<qsizetype>(i)] = QChar(to_unicode(static_cast<unsigned char>(bytes[i])));
  }
  return s;
}

std::string to_cp1251(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    // A surrogate pair is two QChars but one character, so it yields a single '?' and the result
    // can be shorter than the text. A lone surrogate falls through to to_byte and becomes '?' too.
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;  // one character outside the code page
      out.push_back('?');
      continue;
    }
    out.push_back(to_byte(u));
  }
  return out;
}

// Must step through pairs exactly as to_cp1251 does, or the count would differ from the number of
// '?' substituted.
int unrepresentable(const QString& text) {
  int n = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
      ++n;
    } else if (u >= 0x80 && to_byte(u) == '?') {
      ++n;
    }
  }
  return n;
}

std::string unrepresentable_message(int n) {
  return std::to_string(n) + (n == 1 ? " character here cannot be kept in Windows-1251: it is"
                                      : " characters here cannot be kept in Windows-1251: they are") +
         " stored as \"?\".";
}

namespace {
// Tells once for each rise of the count of characters the code page lacks.
template <class Edit, class Text>
void watch(Edit* edit, TellFn tell, Text text) {
  // Counted at attachment, so text already in the edit raises no message. The count is shared
  // because the lambda's own captures are const.
  auto shown = std::make_shared<int>(unrepresentable(text(edit)));
  QObject::connect(edit, &Edit::textChanged, edit, [edit, tell = std::move(tell), shown, text] {
    const int n = unrepresentable(text(edit));
    // With counts 0, 2, 1, 2 the message comes at both rises to 2, and the fall to 1 is silent but
    // lowers the mark.
    if (n > *shown) tell(unrepresentable_message(n));
    *shown = n;
  });
}
}  // namespace

void watch_cp1251(QLineEdit* edit, TellFn tell) {
  watch(edit, std::move(tell), [](QLineEdit* e) { return e->text(); });
}

void watch_cp1251(QPlainTextEdit* edit, TellFn tell) {
  watch(edit, std::move(tell), [](QPlainTextEdit* e) { return e->toPlainText(); });
}

}  // namespace kq::ui
