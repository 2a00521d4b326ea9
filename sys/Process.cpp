/*
 * Builds command-line text for child processes and defines the OS error type. RunAndWait forwards
 * to the platform's StartProcess.
 */
#include "sys/Process.h"

#include "sys/Text.h"

// The UTF-16 message is kept for Message(), and a UTF-8 copy is made for what().
OSError::OSError(uint32_t code, std::u16string message)
    : std::runtime_error(Utf16ToUtf8(message)), code_(code), message_(std::move(message)) {}

std::u16string QuoteArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos)
    return std::u16string(argument);
  std::u16string out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      out.append(backslashes * 2 + 1, u'\\');  // each backslash doubled, then the quote escaped
    } else {
      out.append(backslashes, u'\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, u'\\');  // they precede the closing quote
  out += u'"';
  return out;
}

std::u16string JoinArguments(const TextList& arguments) {
  std::u16string out;
  for (const std::u16string& argument : arguments) {
    if (!out.empty()) out += u' ';
    out += QuoteArgument(argument);
  }
  return out;
}

bool RunAndWait(std::u16string_view program, std::u16string_view parameters, bool hideAndWait, uint32_t timeoutMs) {
  // A single flag drives both: a hidden start is always waited for, and a visible one never is.
  return StartProcess(program, parameters, hideAndWait, timeoutMs, hideAndWait);
}
