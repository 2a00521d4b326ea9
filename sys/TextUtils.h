#pragma once
// Small text helpers shared by the settings, the web-address builders and the messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using TextList = std::vector<std::u16string>;

// Decimal integer (optional sign, 32-bit range, nothing else around it); anything else gives `fallback`.
int SafeStrToInt(std::u16string_view text, int fallback);

// Appends the pieces of `text` between single-character delimiters to `list`, empty pieces included
// ("a,,b," gives a, "", b, ""). An empty text adds nothing; a delimiter that is not exactly one
// character never matches, so the whole text becomes one piece.
void SplitText(std::u16string_view text, std::u16string_view delimiter, TextList& list);

// Lists of "name=value" lines. Names are compared without regard to case; a line without "=" has an
// empty name and value.
std::u16string NameOfLine(std::u16string_view line);
std::u16string ValueOfLine(std::u16string_view line);
// Index of the first line with that name, or -1.
int IndexOfName(const TextList& lines, std::u16string_view name);
// Value of the first line with that name; empty when there is none.
std::u16string GetNameValue(const TextList& lines, std::u16string_view name);
// Replaces the first line of that name, or appends one; an empty value removes the line instead.
void SetNameValue(TextList& lines, std::u16string_view name, std::u16string_view value);

// "+" becomes a space and "%XX" a byte of the ANSI code page; nullopt for a malformed escape.
std::optional<std::u16string> UrlDecode(std::u16string_view text);

// Stores the parameters of a web address in `lines` (not cleared first). Everything up to the first "?"
// and then up to the first ":" is dropped, the rest split at "&". Without `decode` each piece is appended
// as it is; with it each value is URL-decoded and set by name (an empty value stores nothing, a value
// that does not decode is skipped).
void ParseQuery(std::u16string_view address, TextList& lines, bool decode);

// Adds "name=value" text to an address with the right separator.
std::u16string AppendUrlParam(std::u16string_view address, std::u16string_view param);

// Replaces "{1}", "{2}", ... by the arguments. One pass: text that comes from an argument is never
// replaced again, so an argument that itself contains "{2}" shows as it is.
std::u16string FormatPlaceholders(std::u16string_view text, const TextList& args);

// "a.b.c.d" (anything after the first space ignored) packed as a<<24 | b<<16 | c<<8 | d, each of b, c, d
// masked to 8 bits; any other number of parts gives 0.
int32_t VersionToInt(std::u16string_view version);

// The low byte of each of the first `count` characters as two uppercase hex digits.
std::u16string TextToHex(std::u16string_view text, int count);
