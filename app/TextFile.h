#pragma once
// Text files of the settings store and the language tables: ANSI unless they begin with a byte-order mark.
// A file is written back in the encoding it was read in.
#include <string>
#include <string_view>

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Decodes whole-file bytes; `encoding` receives the form found (Ansi when there is no byte-order mark).
// An odd trailing byte of a UTF-16 file is dropped.
std::u16string DecodeTextBytes(std::string_view bytes, TextEncoding* encoding = nullptr);
// Encodes text with the byte-order mark of the encoding (none for Ansi).
std::string EncodeTextBytes(std::u16string_view text, TextEncoding encoding);
// True when every character survives a trip through the ANSI code page.
bool FitsAnsi(std::u16string_view text);
