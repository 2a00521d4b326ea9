// quellon-cli info [--json]: what the program knows about the system it runs on.
#include "app/cli/CliCommands.h"
#include "app/cli/CliOutput.h"
#include "sys/Files.h"
#include "sys/Json.h"
#include "sys/RegStrings.h"
#include "sys/Text.h"
#include "sys/WindowsVersion.h"

namespace {

// The shell folders the cleaner works in, by their names in the "Shell Folders" table.
constexpr const char16_t* kShellFolders[] = {u"AppData", u"Local AppData", u"Cache",  u"Cookies",
                                             u"History", u"Recent",        u"Fonts"};
// Read through CommonShellFolderPath, the all-users table, not the per-user one.
constexpr const char16_t* kCommonShellFolders[] = {u"Common AppData"};

// Pads "label:" to 22 columns. For example, "Windows:" has 8 characters and gets 14 spaces. The
// two-space indent of the shell-folder labels counts toward those 22 columns.
void Row(std::u16string& text, std::u16string_view label, std::u16string_view value) {
  std::u16string line(label);
  line += u":";
  if (line.size() < 22) line.append(22 - line.size(), u' ');
  text += line + std::u16string(value) + u"\n";
}

}  // namespace

// When GetWindowsTypeEx fails, every field is still printed from whatever `windows` holds, but the
// exit code is 1.
int CmdInfo(CliArgs& args) {
  const bool json = TakeFlag(args, u"--json");
  if (int rc = RejectRest(u"info", args)) return rc;

  TWindowsTypeEx windows;
  const bool known = GetWindowsTypeEx(windows);
  const bool wow64 = IsWow64();

  if (json) {
    JsonWriter w(true);
    w.BeginObject().Key(u"windows").BeginObject();
    // "identified" lets a JSON reader tell real values from the ones printed after a failed
    // identification.
    w.Field(u"identified", known)
        .Field(u"full", windows.Full)
        .Field(u"product", windows.Product)
        .Field(u"edition", windows.Kind.AsString)
        .Field(u"server", windows.Server)
        .Field(u"kind", WindowsTypeName(windows.OSKind))
        .Field(u"version", windows.OSVersion.AsString)
        .Field(u"major", windows.OSVersion.Major)
        .Field(u"minor", windows.OSVersion.Minor)
        .Field(u"build", windows.OSBuild)
        .Field(u"servicePack", windows.ServicePack)
        .Field(u"servicePackVersion", windows.ServicePackVersion.AsString)
        .Field(u"isWow64", wow64)
        .Field(u"isVista64", windows.OSKind == winVista64);
    w.EndObject().Key(u"folders").BeginObject();
    w.Field(u"program", ExeFolder()).Field(u"windows", WindowsFolder()).Field(u"temp", TempFolder());
    w.EndObject().Key(u"shellFolders").BeginObject();
    for (const char16_t* name : kShellFolders) w.Field(name, ShellFolderPath(name));
    for (const char16_t* name : kCommonShellFolders) w.Field(name, CommonShellFolderPath(name));
    w.EndObject().EndObject();
    WriteOutUtf8(w.Text());
    return known ? kExitOk : kExitFailed;
  }

  std::u16string text;
  // Only the text form trims Full; the JSON "full" field keeps it as returned.
  Row(text, u"Windows", known ? Trim(windows.Full) : u"(not identified)");
  Row(text, u"Kind", WindowsTypeName(windows.OSKind));
  Row(text, u"Version", windows.OSVersion.AsString);
  Row(text, u"Build", IntToText(windows.OSBuild));
  Row(text, u"Service pack", windows.ServicePack);
  Row(text, u"Server", windows.Server ? u"yes" : u"no");
  Row(text, u"WOW64", wow64 ? u"yes" : u"no");
  Row(text, u"Program folder", ExeFolder());
  Row(text, u"Windows folder", WindowsFolder());
  Row(text, u"Temp folder", TempFolder());
  text += u"Shell folders:\n";
  for (const char16_t* name : kShellFolders) Row(text, std::u16string(u"  ") + name, ShellFolderPath(name));
  for (const char16_t* name : kCommonShellFolders)
    Row(text, std::u16string(u"  ") + name, CommonShellFolderPath(name));
  WriteOut(text);
  return known ? kExitOk : kExitFailed;
}
