/*
 * Reads a process environment variable through getenv, converting the UTF-16 name to UTF-8 and the
 * value back to UTF-16. SystemEnvironment returns one function-local static instance.
 */
#include <cstdlib>

#include "platform/Environment.h"

namespace {
class PosixEnvironment final : public Environment {
 public:
  std::optional<std::u16string> Variable(std::u16string_view name) override {
    std::string n = Utf16ToUtf8(name);
    // An empty name, or one holding '=', cannot name a variable, so it is reported as absent
    // without calling getenv.
    if (n.empty() || n.find('=') != std::string::npos) return std::nullopt;
    const char* value = std::getenv(n.c_str());
    if (!value) return std::nullopt;
    return Utf8ToUtf16(value);
  }
};
}  // namespace

Environment& SystemEnvironment() {
  static PosixEnvironment env;
  return env;
}
