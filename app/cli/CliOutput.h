#pragma once
// Console output of quellon-cli: wide characters straight to a console window, UTF-8 bytes to a file or
// pipe, so that redirected output can be read by any tool.
#include <string>
#include <string_view>

void WriteOut(std::u16string_view text);
void WriteErr(std::u16string_view text);
// Bytes that already are UTF-8 (JSON output).
void WriteOutUtf8(std::string_view bytes);
