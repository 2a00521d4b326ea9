#pragma once
// Starting other programs: plain, hidden, waited for, or elevated through the shell's "runas" verb. A
// relative program name is taken from this program's own folder. Natively nothing can be started: the
// routines answer false (RunElevated raises), so the core still builds and runs its tests.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sys/TextUtils.h"

// A failure of the operating system raised to the caller, with its error code and text.
class OSError : public std::runtime_error {
 public:
  OSError(uint32_t code, std::u16string message);
  uint32_t Code() const { return code_; }
  const std::u16string& Message() const { return message_; }

 private:
  uint32_t code_;
  std::u16string message_;
};

// Window handles travel as opaque pointers so that callers need no windows.h.
using TWindowHandle = void*;

constexpr uint32_t kInfiniteWait = 0xFFFFFFFFu;

// One argument quoted so that CommandLineToArgvW (and the C runtime) read it back unchanged: left bare
// when it has no space, tab, newline or quote and is not empty; otherwise enclosed in quotes, with each
// embedded quote escaped and the backslashes before a quote or the closing quote doubled.
std::u16string QuoteArgument(std::u16string_view argument);
// Arguments quoted with QuoteArgument and joined by single spaces.
std::u16string JoinArguments(const TextList& arguments);

// Starts `program` (relative names from the program folder, working folder = the program's folder) with
// the command line `"program" parameters`; without a program name `parameters` is the whole command line.
// Waits, when asked, at most `timeoutMs`. True when the process started.
bool StartProcess(std::u16string_view program, std::u16string_view parameters, bool hide, uint32_t timeoutMs,
                  bool wait);
// StartProcess with one flag for hiding and waiting.
bool RunAndWait(std::u16string_view program, std::u16string_view parameters, bool hideAndWait, uint32_t timeoutMs);
// Starts `program` (as StartProcess resolves it) with `commandLine` passed unchanged (not prefixed with
// the program), or the command line alone without a program name. The working folder defaults to the
// program's folder. Handles are inherited. True when the process started.
bool RunProgram(std::u16string_view program, std::u16string_view commandLine, std::u16string_view workingFolder,
                bool hide, bool wait, uint32_t timeoutMs);
// Starts the program through the shell with the verb "runas" (an elevation prompt). `parameters` is one
// text: build it with JoinArguments so that a path with spaces stays one parameter. Raises OSError
// when the shell refuses, for example when the user declines the prompt.
void RunElevated(TWindowHandle parent, std::u16string_view program, std::u16string_view parameters);

// The major version the system reports (GetVersionExW); 0 when the call fails or natively.
int OSMajorVersion();

// True for the first holder of the named lock on this machine; the lock is kept until the process ends.
// False when another process (or an earlier call) holds it.
bool FirstInstance(std::u16string_view mutexName);
