// quellon-cli: the command-line face of Quellon. quellon-cli <command> [arguments]
#include <iterator>

#include "app/cli/CliCommands.h"
#include "app/cli/CliOutput.h"
#include "platform/Win32.h"
#include "sys/Text.h"

namespace {

// Add a command here and implement it in its own Cmd*.cpp.
constexpr CliCommand kCommands[] = {
    {u"info", u"[--json]", u"the Windows version and the system folders the program works with", &CmdInfo},
    {u"topics", u"[--db FILE] [--json]", u"the topics of a topic database in scan order", &CmdTopics},
    {u"lint", u"[--db FILE]", u"problems of a topic database, one line each (exit 1 when any)", &CmdLint},
    {u"scan", u"[--db FILE] [--category registry,privacy,junk,optimization] [--json] [--summary-only] [--no-pacing]",
     u"scan and list the problems found", &CmdScan},
    {u"cure", u"--yes [--db FILE] [--category LIST] [--check all|SID,SID,...] [--json] [--no-pacing]",
     u"scan, then cure the checked items with a backup", &CmdCure},
    {u"backups", u"[--json]", u"the backups, newest first", &CmdBackups},
    {u"restore", u"FILE|--latest", u"import a backup and report whether it was applied", &CmdRestore},
    {u"settings", u"get KEY | set KEY VALUE", u"read a setting through every layer, or write it", &CmdSettings},
};

// Linear search with an exact comparison. It returns nullptr for an unknown name and for the empty
// name UsageError receives with general errors.
const CliCommand* FindCommand(std::u16string_view name) {
  for (const CliCommand& command : kCommands) {
    if (name == command.Name) return &command;
  }
  return nullptr;
}

// Pads "  <name> <usage>" to 28 characters so that short heads line up their summaries. For
// example, "  info [--json]" is 15 characters and gets 13 spaces. Longer heads, such as scan's,
// are not cut and keep only the single separating space.
std::u16string UsageText() {
  std::u16string text = u"Usage: quellon-cli <command> [arguments]\n\nCommands:\n";
  for (const CliCommand& command : kCommands) {
    std::u16string head = std::u16string(u"  ") + command.Name + u" " + command.Usage;
    if (head.size() < 28) head.append(28 - head.size(), u' ');
    text += head + u" " + command.Summary + u"\n";
  }
  text += u"\nExit codes: 0 done, 1 failed, 2 wrong usage.\n";
  return text;
}

}  // namespace

// A known command name adds only that command's usage line. An empty or unknown name adds the
// whole listing: UsageError(u"", u"no command given") prints "quellon-cli: no command given" and
// then every command.
int UsageError(std::u16string_view command, std::u16string_view message) {
  std::u16string text = u"quellon-cli";
  if (!command.empty()) text.append(u" ").append(command);
  text.append(u": ").append(message).append(u"\n");
  if (const CliCommand* known = FindCommand(command))
    text += std::u16string(u"Usage: quellon-cli ") + known->Name + u" " + known->Usage + u"\n";
  else
    text += UsageText();
  WriteErr(text);
  return kExitUsage;
}

// Removes every occurrence, so a repeated "--json" is accepted. The match is exact, so "--JSON"
// stays in place and RejectRest later reports it as an unknown option.
bool TakeFlag(CliArgs& args, std::u16string_view flag) {
  bool found = false;
  for (auto it = args.begin(); it != args.end();) {
    if (*it == flag) {
      it = args.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  return found;
}

// Takes only the first occurrence; a second "--db x" stays behind and RejectRest rejects it. The
// argument after "--name" is taken as the value whatever it is, so "--db --json" reads "--json" as
// the file name. `missingValue` is only ever set, never cleared, so one flag can serve several
// calls.
std::optional<std::u16string> TakeOption(CliArgs& args, std::u16string_view name, bool& missingValue) {
  const std::u16string withEquals = std::u16string(name) + u"=";
  for (size_t i = 0; i < args.size(); ++i) {
    // "--name=" with nothing after it yields an empty value, not nullopt.
    if (args[i].compare(0, withEquals.size(), withEquals) == 0) {
      std::u16string value = args[i].substr(withEquals.size());
      args.erase(args.begin() + long(i));
      return value;
    }
    if (args[i] == name) {
      if (i + 1 >= args.size()) {
        missingValue = true;
        args.erase(args.begin() + long(i));
        return std::nullopt;
      }
      std::u16string value = args[i + 1];
      // Erases the name and its value together.
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      return value;
    }
  }
  return std::nullopt;
}

// Only the first leftover argument is reported. A lone "-" counts as an argument rather than an
// option, because an option needs more than one character.
int RejectRest(std::u16string_view command, const CliArgs& args) {
  if (args.empty()) return kExitOk;
  const std::u16string& first = args.front();
  const bool option = first.size() > 1 && first[0] == u'-';
  std::u16string message = option ? u"unknown option \"" : u"unexpected argument \"";
  message.append(first).append(u"\"");
  return UsageError(command, message);
}

// The first argument is the command name and the remaining ones go to that command. The help
// aliases are checked before the table lookup, because "help" is not a table entry.
int wmain(int argc, wchar_t** argv) {
  CliArgs args;
  for (int i = 1; i < argc; ++i) args.push_back(U16(argv[i]));
  if (args.empty()) return UsageError(u"", u"no command given");
  std::u16string name = args.front();
  args.erase(args.begin());
  if (name == u"help" || name == u"--help" || name == u"-h" || name == u"/?") {
    WriteOut(UsageText());
    return kExitOk;
  }
  const CliCommand* command = FindCommand(name);
  if (!command) return UsageError(u"", std::u16string(u"unknown command \"").append(name).append(u"\""));
  // A std::exception that escapes a command becomes its message on stderr and exit code 1, instead
  // of ending the process.
  try {
    return command->Run(args);
  } catch (const std::exception& e) {
    WriteErr(std::u16string(u"quellon-cli ").append(name).append(u": ").append(Utf8ToUtf16(e.what())).append(u"\n"));
    return kExitFailed;
  }
}
