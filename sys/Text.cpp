/*
 * Converts between UTF-16 and UTF-8, WTF-8 and Windows-1252, and compares text without regard to
 * case. Every case-insensitive routine (compare, search, replace, hash) goes through UpcaseUnit,
 * which maps one UTF-16 unit at a time: ASCII directly, the rest through a sorted table of runs.
 * Surrogates are checked in both conversion directions, and the WTF-8 variants keep unpaired ones.
 */
#include "sys/Text.h"

#include <algorithm>

namespace {

// A run covers the units from first to last; only units at a multiple of step from first are
// upper-cased, by adding offset to them.
struct UpcaseRun {
  char16_t first, last;
  int offset;
  int step;
};
constexpr UpcaseRun kUpcaseRuns[] = {
#include "sys/UpcaseTable.inc"
};

// 0x80..0x9F of Windows-1252; 0 marks bytes the code page leaves undefined (mapped to the C1 control).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A high surrogate followed by a low one becomes one supplementary code point, e.g. D83D DE00
// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
std::string ToUtf8Impl(std::u16string_view text, bool keepLoneSurrogates) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
      AppendUtf8(out, cp);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      // A lone surrogate kept for WTF-8 is written as three bytes, e.g. D800 gives ED A0 80;
      // otherwise it becomes U+FFFD.
      AppendUtf8(out, keepLoneSurrogates ? c : 0xFFFD);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

// The lead byte fixes the length and gives the first bits. Any fault (bad lead, truncated
// sequence, bad continuation, overlong form, value above 0x10FFFF, or a rejected surrogate) emits
// one U+FFFD and moves on by only one byte. The following continuation bytes then fail as lead
// bytes and each gives its own U+FFFD.
std::u16string FromUtf8Impl(std::string_view text, bool acceptSurrogates) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = text[i];
    uint32_t cp;
    int len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    if (i + len > text.size()) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cont = text[i + k];
      if ((cont & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cont & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by sequence length and rejects overlong forms, e.g. C0 80 decodes to 0,
    // below 0x80, so it becomes U+FFFD.
    if (ok && (cp < kMin[len] || cp > 0x10FFFF)) ok = false;
    if (ok && cp >= 0xD800 && cp <= 0xDFFF && !acceptSurrogates) ok = false;
    if (!ok) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    // Code points above the BMP are split back into a surrogate pair, e.g. 0x1F600 minus 0x10000 =
    // 0xF600 gives D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
    i += len;
  }
  return out;
}

}  // namespace

// The thresholds 0x80, 0x800 and 0x10000 choose one to four bytes. The value is not range-checked,
// so surrogate values get the three-byte form used by WTF-8.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) { return FromUtf8Impl(text, false); }
std::string Utf16ToUtf8(std::u16string_view text) { return ToUtf8Impl(text, false); }
std::string Utf16ToWtf8(std::u16string_view text) { return ToUtf8Impl(text, true); }
std::u16string Wtf8ToUtf16(std::string_view text) { return FromUtf8Impl(text, true); }

// Bytes below 0x80 and from 0xA0 to 0xFF keep their value as the code point. Bytes 0x80 to 0x9F go
// through the table, and an undefined byte keeps its value as a C1 control.
std::u16string AnsiToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0)
      out += kCp1252High[b - 0x80];
    else
      out += char16_t(b);
  }
  return out;
}

// A unit found in the table maps back to its byte by a linear search over the 32 entries. C1
// controls themselves are not in the table, so a byte such as 0x81 read by AnsiToUtf16 comes back
// as '?'.
std::string Utf16ToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += char(c);
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k)
      if (kCp1252High[k] == c && c != 0) mapped = char(0x80 + k);
    out += mapped;
  }
  return out;
}

char16_t UpcaseUnit(char16_t unit) {
  // Everything below 'a', including 'A' to 'Z', is returned as is, and 'a' to 'z' shift by 32, so
  // ASCII text never reaches the table search.
  if (unit < u'a') return unit;
  if (unit <= u'z') return unit - 32;
  // Runs are sorted by their first unit.
  auto it = std::upper_bound(std::begin(kUpcaseRuns), std::end(kUpcaseRuns), unit,
                             [](char16_t u, const UpcaseRun& run) { return u < run.first; });
  // upper_bound gives the first run starting after the unit, so the run just before it is the only
  // one that can contain the unit; none exists when the unit is below every run.
  if (it == std::begin(kUpcaseRuns)) return unit;
  const UpcaseRun& run = *(it - 1);
  if (unit > run.last || (unit - run.first) % run.step != 0) return unit;
  return char16_t(unit + run.offset);
}

std::u16string UpperText(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = UpcaseUnit(c);
  return out;
}

std::u16string LowerAscii(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = c + 32;
  return out;
}

// Units are compared one by one after upper-casing, by code-unit value rather than by any locale.
// When one text is a prefix of the other, the shorter sorts first.
int CompareText(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = UpcaseUnit(a[i]), y = UpcaseUnit(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::u16string_view a, std::u16string_view b) {
  // Comparing the sizes first skips the unit-by-unit comparison for texts of different length.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsWithText(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

size_t FindText(std::u16string_view text, std::u16string_view needle, size_t from) {
  // An empty needle matches at `from` as long as `from` is within the text. For a non-empty
  // needle, a `from` past the end fails the loop condition at once and gives npos.
  if (needle.empty()) return from <= text.size() ? from : std::u16string_view::npos;
  for (size_t i = from; i + needle.size() <= text.size(); ++i)
    if (SameText(text.substr(i, needle.size()), needle)) return i;
  return std::u16string_view::npos;
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
  // An empty `from` would match at every position without the search ever moving on, so the text
  // is returned unchanged.
  if (from.empty()) return std::u16string(text);
  std::u16string out;
  size_t pos = 0;
  // Matches are found left to right and do not overlap: the search resumes after each replaced
  // match, so replacing "aa" in "aaa" changes only the first two characters.
  for (size_t hit; (hit = text.find(from, pos)) != std::u16string_view::npos; pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(text.substr(pos));
  return out;
}

std::u16string ReplaceAllText(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return std::u16string(text);
  std::u16string out;
  size_t pos = 0;
  for (size_t hit; (hit = FindText(text, from, pos)) != std::u16string_view::npos; pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(text.substr(pos));
  return out;
}

std::u16string TrimLeft(std::u16string_view text) {
  size_t b = 0;
  while (b < text.size() && text[b] <= u' ') ++b;
  return std::u16string(text.substr(b));
}

std::u16string TrimRight(std::u16string_view text) {
  size_t e = text.size();
  while (e > 0 && text[e - 1] <= u' ') --e;
  return std::u16string(text.substr(0, e));
}

std::u16string Trim(std::u16string_view text) { return TrimLeft(TrimRight(text)); }

std::u16string IntToText(int64_t value) {
  std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

std::u16string HexText(uint64_t value, int digits) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  // The do-while writes at least one digit, so 0 gives "0". `digits` is only a minimum:
  // HexText(255, 4) gives "00FF", and a longer value is not truncated.
  do {
    out.insert(out.begin(), kHex[value & 15]);
    value >>= 4;
  } while (value != 0);
  while (int(out.size()) < digits) out.insert(out.begin(), u'0');
  return out;
}

// 64-bit FNV-1a over the upper-cased units, each fed as one 16-bit value, so any two texts that
// SameText counts as equal hash alike.
size_t TextCaseHash::operator()(std::u16string_view text) const noexcept {
  uint64_t h = 1469598103934665603ull;
  for (char16_t c : text) {
    h ^= UpcaseUnit(c);
    h *= 1099511628211ull;
  }
  return size_t(h);
}
