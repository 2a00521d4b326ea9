#pragma once
// The commands of quellon-cli. Each command takes the arguments after its name and returns the exit
// code: 0 done, 1 failed, 2 wrong usage (after writing the reason to stderr with UsageError).
#include <optional>
#include <string>
#include <string_view>

#include "sys/TextUtils.h"

using CliArgs = TextList;

struct CliCommand {
  const char16_t* Name;
  const char16_t* Usage;    // arguments, shown after the name
  const char16_t* Summary;  // one line
  int (*Run)(CliArgs& args);
};

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Writes "quellon-cli <command>: <message>" and the command's usage line to stderr; returns kExitUsage.
int UsageError(std::u16string_view command, std::u16string_view message);

// Removes the flag ("--json") from the arguments; true when it was there.
bool TakeFlag(CliArgs& args, std::u16string_view flag);
// Removes "--name=value" or "--name value" and returns the value; nullopt when absent. A "--name" at the
// end without a value sets `missingValue`.
std::optional<std::u16string> TakeOption(CliArgs& args, std::u16string_view name, bool& missingValue);
// After a command took what it knows: an error for anything left. kExitOk when nothing is left.
int RejectRest(std::u16string_view command, const CliArgs& args);

// One function per command, each in its own Cmd*.cpp.
int CmdInfo(CliArgs& args);
int CmdTopics(CliArgs& args);
int CmdLint(CliArgs& args);
int CmdScan(CliArgs& args);
int CmdCure(CliArgs& args);
int CmdBackups(CliArgs& args);
int CmdRestore(CliArgs& args);
int CmdSettings(CliArgs& args);
