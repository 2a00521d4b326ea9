/*
 * Writes command output to the standard output and error handles. When a handle is a console, the
 * UTF-16 text goes out as wide characters through WriteConsoleW. Otherwise it is converted to
 * UTF-8 and written as raw bytes with WriteFile. A missing handle, or a write that fails or writes
 * nothing, ends the output silently, without an error.
 */
#include "app/cli/CliOutput.h"

#include "platform/Win32.h"
#include "sys/Text.h"

namespace {

// Loops because WriteFile may accept fewer bytes than offered. Each call offers at most 1 MiB (1
// << 20 = 1048576 bytes). A failure or a zero-byte write returns false, so the loop cannot spin
// forever.
bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD chunk = DWORD(std::min<size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

void Write(DWORD which, std::u16string_view text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a file or pipe falls through to the UTF-8
  // path below.
  if (GetConsoleMode(handle, &mode)) {
    std::wstring wide = WStr(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      DWORD chunk = DWORD(std::min<size_t>(rest.size(), 8192));
      // Both the chunk of 8192 and `written` count wide characters, not bytes, so
      // remove_prefix(written) steps exactly past what the console took.
      if (!WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) return;
      rest.remove_prefix(written);
    }
    return;
  }
  WriteAll(handle, Utf16ToUtf8(text));
}

}  // namespace

void WriteOut(std::u16string_view text) { Write(STD_OUTPUT_HANDLE, text); }

void WriteErr(std::u16string_view text) { Write(STD_ERROR_HANDLE, text); }

// The console test is repeated here so that UTF-8 bytes are converted only for a console. A file
// or pipe gets the bytes unchanged, with no round trip through UTF-16.
void WriteOutUtf8(std::string_view bytes) {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    WriteOut(Utf8ToUtf16(bytes));
    return;
  }
  if (handle && handle != INVALID_HANDLE_VALUE) WriteAll(handle, bytes);
}
