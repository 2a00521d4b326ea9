/*
 * Reads a process environment variable through GetEnvironmentVariableW, growing the buffer when
 * the value does not fit. SystemEnvironment returns one function-local static instance.
 */
#include "platform/Environment.h"
#include "platform/Win32.h"

namespace {
class Win32Environment final : public Environment {
 public:
  std::optional<std::u16string> Variable(std::u16string_view name) override {
    std::wstring n = WStr(name);
    if (n.empty() || n.find(L'=') != std::wstring::npos) return std::nullopt;
    std::wstring buf(256, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
      // Clearing the last error first lets a variable set to empty text, which also returns 0, be
      // told apart from a missing one.
      SetLastError(ERROR_SUCCESS);
      DWORD len = GetEnvironmentVariableW(n.c_str(), buf.data(), DWORD(buf.size()));
      if (len == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::u16string();
      }
      if (len < buf.size()) return U16(std::wstring_view(buf.data(), len));
      // When the buffer is too small, the returned length is the size needed including the NUL.
      // For a 300-character value the first call returns 301, the buffer grows to 302, and the
      // second call returns 300.
      buf.resize(len + 1);
    }
    return std::nullopt;
  }
};
}  // namespace

Environment& SystemEnvironment() {
  static Win32Environment env;
  return env;
}
