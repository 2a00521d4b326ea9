// Registry-reference rules: a registry place that refers to a missing file, class or program, traces of use,
// and values that differ from the wanted ones.
#include "cure/RegUtils.h"
#include "engine/RulePaths.h"
#include "engine/ZovRule.h"
#include "sys/PathUtils.h"
#include "sys/RegStrings.h"
#include "sys/Text.h"

namespace {
// Case-sensitive search, so the path tests below match only the casing written there.
bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }
// Fills in the result and returns true, so that a rule can report a problem in a single return
// statement.
bool Problem(TZovResultItem& Ret, std::u16string msg, TZovReason reason) {
  Ret.Msg = std::move(msg);
  Ret.Reason = reason;
  return true;
}
}  // namespace

bool TZovRuleProcessor::CheckRegistryBoostOrFix(TZovResultItem& Ret) {
  // The wanted data comes from the first FRegItemList entry of the form name=data whose name
  // matches the current value's name, compared without regard to case.
  TValueLine current = BuildValueLine(FContext.Reg, FRoot, FPath, FSection);
  std::u16string expected;
  for (const auto& item : FRegItemList) {
    size_t eq = item.find(u'=');
    // With no '=' the whole entry is the name, and the wanted data stays empty.
    std::u16string_view name = std::u16string_view(item).substr(0, eq);
    if (SameText(name, current.Name)) {
      if (eq != std::u16string::npos) expected = item.substr(eq + 1);
      break;
    }
  }
  // Example: entry "Foo=1" with current data "0" is reported; current data "1" is not. If the
  // wanted and current data are both empty, this line already returns false.
  if (SameText(expected, current.Data)) return false;
  if (expected.empty()) return false;
  return Problem(Ret, u"Need Reg Boost", frNeedRegistryBoostOrFix);
}

bool TZovRuleProcessor::CheckActiveX(TZovResultItem& Ret) {
  // The CLSID root itself and paths with a wildcard are never judged.
  if (SameText(FPath, u"CLSID")) return false;
  if (Contains(FPath, u"*")) return false;
  auto key = FContext.Reg.OpenExisting(RegRoot::ClassesRoot, FPath);
  if (!key) return false;
  if (key->HasSubKeys()) return false;
  auto names = key->ValueNames();
  // A key counts as empty when it has no values at all, or when its only value is the unnamed
  // default and the place's name is empty as well.
  bool empty = names.empty() || (names.size() == 1 && names[0].empty() && FName.empty());
  if (!empty) return false;
  return Problem(Ret, u"Empty key.", frActiveXEmptyKey);
}

bool TZovRuleProcessor::CheckUninstall(TZovResultItem& Ret) {
  // The Uninstall parent key itself is skipped; its subkeys are the entries that get judged.
  if (SameText(FPath, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall")) return false;
  // A place marked "@Empty" is reported at once, without opening the key.
  if (SameText(FName, kEmptyMarker)) return Problem(Ret, u"Empty uninstall info", frEmptyUninstallInfo);
  auto key = FContext.Reg.OpenExisting(RegRoot::LocalMachine, FPath);
  if (!key) return false;
  // Entries that have a SystemComponent value are never reported.
  if (key->ValueExists(u"SystemComponent")) return false;
  // A value of another kind than a string reads as empty, like a missing one.
  std::u16string uninstall = key->ReadString(u"UninstallString").value_or(std::u16string());
  std::u16string file;
  if (CommandFileExists(uninstall, file, FContext.Files, FContext.Env)) return false;
  // Entries that uninstall through MsiExec.exe are not judged by their file.
  if (SameText(file, u"MsiExec.exe")) return false;
  std::u16string lower = LowerAscii(file);
  if (Contains(lower, u".exe") || Contains(lower, u".dll")) return false;
  std::u16string source = key->ReadString(u"InstallSource").value_or(std::u16string());
  // If the folder of InstallSource still exists, the entry is not reported.
  if (FolderOfPathExists(source, FContext.Files)) return false;
  return Problem(Ret, u"Uninstall file [" + file + u"] is not exists", frUninstallFileNotExists);
}

bool TZovRuleProcessor::CheckFonts(TZovResultItem& Ret) {
  // The font file is looked for in the Fonts shell folder that the registry names.
  std::u16string path = JoinPath(ShellFolderPath(FContext.Reg, u"Fonts"), FName);
  if (FContext.Files.FileExists(path)) return false;
  return Problem(Ret, u"Font not found.", frFontNotFound);
}

bool TZovRuleProcessor::CheckSharedDlls(TZovResultItem& Ret) {
  bool found = false;
  // Both tests run; when both apply, the second overwrites Msg and Reason, so "not used" (a name
  // of "0") wins over "not found".
  if (!FContext.Files.FileExists(FSection))
    found = Problem(Ret, u"Shared Dll [" + FSection + u"] not found.", frSharedDllNotFound);
  if (SameText(FName, u"0")) found = Problem(Ret, u"Shared Dll [" + FSection + u"] is not used.", frSharedDllIsNotUsed);
  return found;
}

bool TZovRuleProcessor::CheckHelp(TZovResultItem& Ret) {
  // The help file path is FName joined with FSection, in that order.
  if (FContext.Files.FileExists(JoinPath(FName, FSection))) return false;
  return Problem(Ret, u"Help not found.", frHelpFileNotFound);
}

bool TZovRuleProcessor::CheckDrivers(TZovResultItem& Ret) {
  if (FContext.Files.FileExists(FName)) return false;
  // Second try: the name under %systemroot%\system32. The message shows this expanded path.
  std::u16string path = ExpandLeadingVariable(u"%systemroot%\\system32\\" + FName, FContext.Env);
  if (FContext.Files.FileExists(path)) return false;
  return Problem(Ret, u"Driver [" + path + u"] not found.", frDriverNotFound);
}

bool TZovRuleProcessor::CheckHistoryNMRU(TZovResultItem& Ret) {
  // Any place under the ComDlg32 or UserAssist keys matches with no further test.
  if (Contains(FPath, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32") ||
      Contains(FPath, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist"))
    return Problem(Ret, u"History", frHistoryNMRU);
  return false;
}

bool TZovRuleProcessor::CheckStartup(TZovResultItem& Ret) {
  // A place marked "@Empty" is never reported by this rule.
  if (SameText(FName, kEmptyMarker)) return false;
  std::u16string path;
  if (CommandFileExists(FName, path, FContext.Files, FContext.Env)) return false;
  // Second try: the command under %Systemroot%\. The message shows the path from this attempt.
  if (CommandFileExists(u"%Systemroot%\\" + FName, path, FContext.Files, FContext.Env)) return false;
  return Problem(Ret, u"Startup [" + path + u"]Item is not correct.", frStartupItemNotCorrect);
}

bool TZovRuleProcessor::CheckFileType(TZovResultItem& Ret) {
  if (SameText(FPath, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts")) return false;
  RegRoot root = RootKeyFromName(FRoot);
  // The root comes from FRoot's name; an extension is reported only when neither an
  // OpenWithProgids subkey nor an OpenWithList subkey exists.
  if (FContext.Reg.KeyExists(root, FPath + u"\\OpenWithProgids") ||
      FContext.Reg.KeyExists(root, FPath + u"\\OpenWithList"))
    return false;
  return Problem(Ret, u"OpenWithProgids", frNoAppOpenWithFile);
}

bool TZovRuleProcessor::CheckEmptyKey(TZovResultItem& Ret) {
  // Only places marked "@Empty" match, and never under a path that contains Software\Microsoft.
  if (Contains(FPath, u"Software\\Microsoft")) return false;
  if (SameText(FName, kEmptyMarker)) return Problem(Ret, u"Empty key", frEmptyKey);
  return false;
}
