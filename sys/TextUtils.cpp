/*
 * Parses and builds the small text forms the program exchanges: decimal integers, delimited lists,
 * "name=value" line lists, web-address queries, numbered placeholders, dotted versions and hex
 * dumps. The line-list functions all find a line through IndexOfName, so names match without
 * regard to case and only the first line of a name is used. ParseQuery builds on SplitText,
 * UrlDecode and SetNameValue.
 */
#include "sys/TextUtils.h"

#include <algorithm>
#include <climits>

#include "sys/Text.h"

// An empty text or a lone sign gives fallback. The running value is capped at INT_MAX + 1, so the
// int64 never overflows and "-2147483648" still parses. "+2147483648" passes the loop but fails
// the final range check.
int SafeStrToInt(std::u16string_view text, int fallback) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return fallback;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < u'0' || c > u'9') return fallback;
    value = value * 10 + (c - u'0');
    if (value > int64_t(INT_MAX) + 1) return fallback;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return fallback;
  return int(value);
}

void SplitText(std::u16string_view text, std::u16string_view delimiter, TextList& list) {
  // Nothing is added for an empty text, even though a single-character text such as "," adds two
  // empty pieces.
  if (text.empty()) return;
  if (delimiter.size() != 1) {
    list.emplace_back(text);
    return;
  }
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == delimiter[0]) {
      list.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  list.emplace_back(text.substr(start));
}

std::u16string NameOfLine(std::u16string_view line) {
  size_t eq = line.find(u'=');
  return eq == std::u16string_view::npos ? std::u16string() : std::u16string(line.substr(0, eq));
}

std::u16string ValueOfLine(std::u16string_view line) {
  size_t eq = line.find(u'=');
  return eq == std::u16string_view::npos ? std::u16string() : std::u16string(line.substr(eq + 1));
}

int IndexOfName(const TextList& lines, std::u16string_view name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& line = lines[i];
    size_t eq = line.find(u'=');
    // Lines without "=" are skipped, so an empty name matches only a line that starts with "=".
    if (eq != std::u16string::npos && SameText(std::u16string_view(line).substr(0, eq), name)) return int(i);
  }
  return -1;
}

std::u16string GetNameValue(const TextList& lines, std::u16string_view name) {
  int index = IndexOfName(lines, name);
  return index < 0 ? std::u16string() : ValueOfLine(lines[size_t(index)]);
}

void SetNameValue(TextList& lines, std::u16string_view name, std::u16string_view value) {
  int index = IndexOfName(lines, name);
  // An empty value erases only the first line of that name; any later lines with the same name
  // stay.
  if (value.empty()) {
    if (index >= 0) lines.erase(lines.begin() + index);
    return;
  }
  std::u16string line = std::u16string(name) + u"=" + std::u16string(value);
  if (index >= 0)
    lines[size_t(index)] = std::move(line);
  else
    lines.push_back(std::move(line));
}

namespace {
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}
}  // namespace

// Each %XX escape is decoded on its own as one Windows-1252 byte, so a UTF-8 escape pair such as
// %C3%A4 gives two characters. The escape needs both digits before the end: "%4" at the end gives
// nullopt, while "%41" gives "A".
std::optional<std::u16string> UrlDecode(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'+') {
      out += u' ';
    } else if (c == u'%') {
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = HexDigit(text[i + 1]);
      int lo = HexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += AnsiToUtf16(std::string(1, char(hi * 16 + lo)));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

void ParseQuery(std::u16string_view address, TextList& lines, bool decode) {
  std::u16string_view rest = address;
  size_t pos = rest.find(u'?');
  if (pos != std::u16string_view::npos) rest.remove_prefix(pos + 1);
  // After the text up to "?" is dropped, the text up to the first ":" is dropped as well, which
  // also removes a scheme when the address has no "?".
  pos = rest.find(u':');
  if (pos != std::u16string_view::npos) rest.remove_prefix(pos + 1);
  if (!decode) {
    SplitText(rest, u"&", lines);
    return;
  }
  // In decode mode each piece goes through SetNameValue, so a repeated name keeps the last value,
  // and an empty value removes an earlier one, e.g. "x?a=1&b=%41" sets a=1 and b=A.
  TextList pieces;
  SplitText(rest, u"&", pieces);
  for (const std::u16string& piece : pieces) {
    std::optional<std::u16string> value = UrlDecode(ValueOfLine(piece));
    if (!value) continue;
    std::u16string name = NameOfLine(piece);
    if (name.empty()) continue;  // a piece without a name cannot be looked up
    SetNameValue(lines, name, *value);
  }
}

std::u16string AppendUrlParam(std::u16string_view address, std::u16string_view param) {
  std::u16string out(address);
  // Examples: "p" with "a=1" gives "p?a=1", "p?x=1" gives "p?x=1&a=1", and "p?" or "p?x=1&" take
  // the parameter without a new separator.
  if (address.empty()) return std::u16string(param);
  if (address.find(u'?') == std::u16string_view::npos)
    out += u'?';
  else if (address.back() != u'&' && address.back() != u'?')
    out += u'&';
  out += param;
  return out;
}

std::u16string FormatPlaceholders(std::u16string_view text, const TextList& args) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'{') {
      size_t close = text.find(u'}', i + 1);
      if (close != std::u16string_view::npos && close > i + 1) {
        std::u16string_view digits = text.substr(i + 1, close - i - 1);
        // digits is non-empty because close > i + 1. Nine digits at most keeps k far from
        // overflow. A leading zero, "{}", a missing "}" or an index beyond args leaves the brace
        // as plain text, copied one character at a time.
        bool allDigits = digits.size() <= 9 && digits[0] != u'0';
        for (char16_t c : digits) allDigits = allDigits && c >= u'0' && c <= u'9';
        if (allDigits) {
          size_t k = 0;
          for (char16_t c : digits) k = k * 10 + size_t(c - u'0');
          if (k >= 1 && k <= args.size()) {
            out += args[k - 1];
            i = close + 1;
            continue;
          }
        }
      }
    }
    out += text[i++];
  }
  return out;
}

// Example: "5.1.2600.0 beta" gives a=5, b=1, c=2600 & 255 = 40, d=0, so 0x05012800. A part that is
// not a number counts as 0, and a above 127 gives a negative result.
int32_t VersionToInt(std::u16string_view version) {
  size_t space = version.find(u' ');
  if (space != std::u16string_view::npos) version = version.substr(0, space);
  TextList parts;
  SplitText(version, u".", parts);
  if (parts.size() != 4) return 0;
  uint32_t a = uint32_t(SafeStrToInt(parts[0], 0));
  uint32_t b = uint32_t(SafeStrToInt(parts[1], 0)) & 255;
  uint32_t c = uint32_t(SafeStrToInt(parts[2], 0)) & 255;
  uint32_t d = uint32_t(SafeStrToInt(parts[3], 0)) & 255;
  return int32_t((a << 24) | (b << 16) | (c << 8) | d);
}

// Only the low byte of each unit is written, e.g. u"A€" gives "41AC". A negative count gives an
// empty text.
std::u16string TextToHex(std::u16string_view text, int count) {
  std::u16string out;
  size_t n = count < 0 ? 0 : std::min(text.size(), size_t(count));
  for (size_t i = 0; i < n; ++i) out += HexText(text[i] & 0xFF, 2);
  return out;
}
