#pragma once
// Text is UTF-16 (std::u16string) everywhere in the core: registry names may hold unpaired surrogates,
// which a trip through UTF-8 would lose. Conversion happens only at the console, JSON and log edges.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes become U+FFFD. An unpaired surrogate becomes U+FFFD in ToUtf8;
// use ToWtf8 where the text must come back unchanged.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// WTF-8: like UTF-8, but an unpaired surrogate is encoded as its own three bytes, so any UTF-16 text
// round-trips through Wtf8ToUtf16.
std::string Utf16ToWtf8(std::u16string_view text);
std::u16string Wtf8ToUtf16(std::string_view text);
// Appends one code point (or a lone surrogate, as WTF-8 does) in UTF-8 form.
void AppendUtf8(std::string& out, uint32_t codePoint);

// Windows-1252, the ANSI code page of the machines we ship for and the one Wine uses by default.
std::u16string AnsiToUtf16(std::string_view bytes);
std::string Utf16ToAnsi(std::u16string_view text);  // unmappable characters become '?'

// Case rule of the registry and of the file system: each UTF-16 unit is upper-cased on its own with the
// system's table (no locale, no case folding): a/A, ä/Ä, σ/Σ match; ß/SS, ı/I, ς/Σ do not.
char16_t UpcaseUnit(char16_t unit);
std::u16string UpperText(std::u16string_view text);
std::u16string LowerAscii(std::u16string_view text);
bool SameText(std::u16string_view a, std::u16string_view b);
int CompareText(std::u16string_view a, std::u16string_view b);  // <0, 0, >0 after upper-casing
bool StartsWithText(std::u16string_view text, std::u16string_view prefix);
bool EndsWithText(std::u16string_view text, std::u16string_view suffix);
// Position of needle in text ignoring case, or npos.
size_t FindText(std::u16string_view text, std::u16string_view needle, size_t from = 0);

// Replaces every occurrence of `from` (exact case) by `to`.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to);
// Replaces every occurrence of `from`, compared without regard to case.
std::u16string ReplaceAllText(std::u16string_view text, std::u16string_view from, std::u16string_view to);
std::u16string Trim(std::u16string_view text);       // removes characters <= ' ' at both ends
std::u16string TrimLeft(std::u16string_view text);
std::u16string TrimRight(std::u16string_view text);

std::u16string IntToText(int64_t value);
std::u16string HexText(uint64_t value, int digits);  // uppercase, zero-padded to `digits`

// Hash for unordered containers keyed by text compared with SameText.
struct TextCaseHash {
  size_t operator()(std::u16string_view text) const noexcept;
};
struct TextCaseEqual {
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return SameText(a, b); }
};
