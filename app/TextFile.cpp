/*
 * Converts between whole-file bytes and UTF-16 text, picking UTF-8, UTF-16 LE or BE by the
 * byte-order mark and the ANSI code page without one, and tests whether text can be stored as
 * ANSI. Decoding reports the form found so the caller can write the file back in it.
 */
#include "app/TextFile.h"

#include "sys/Text.h"

std::u16string DecodeTextBytes(std::string_view bytes, TextEncoding* encoding) {
  auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
  TextEncoding found = TextEncoding::Ansi;
  std::u16string text;
  if (starts("\xEF\xBB\xBF")) {
    found = TextEncoding::Utf8;
    text = Wtf8ToUtf16(bytes.substr(3));
  } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    // Pairs are assembled by byte order, e.g. FF FE 41 00 decodes to "A"; the loop bound drops an
    // odd last byte.
    bool little = bytes[0] == '\xFF';
    found = little ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
    text.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      auto lo = uint8_t(bytes[little ? i : i + 1]);
      auto hi = uint8_t(bytes[little ? i + 1 : i]);
      text += char16_t(lo | (hi << 8));
    }
  } else {
    text = AnsiToUtf16(bytes);
  }
  if (encoding) *encoding = found;
  return text;
}

std::string EncodeTextBytes(std::u16string_view text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Ansi:
      return Utf16ToAnsi(text);
    case TextEncoding::Utf8:
      // WTF-8 keeps a stray surrogate as it was read.
      return "\xEF\xBB\xBF" + Utf16ToWtf8(text);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      bool little = encoding == TextEncoding::Utf16LE;
      std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
      out.reserve(2 + text.size() * 2);
      for (char16_t c : text) {
        char lo = char(c & 0xFF), hi = char(c >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
      }
      return out;
    }
  }
  return {};
}

bool FitsAnsi(std::u16string_view text) {
  // ASCII passes unchecked; every other character is converted alone to ANSI and back and must
  // come back unchanged.
  for (char16_t c : text)
    if (c >= 0x80 && AnsiToUtf16(Utf16ToAnsi(std::u16string_view(&c, 1))) != std::u16string_view(&c, 1))
      return false;
  return true;
}
