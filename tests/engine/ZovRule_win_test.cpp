// Rules against the real registry, real shortcuts and folder links made from the Linux side, under Wine.
#include <shlobj.h>
#include <shobjidl.h>

#include <fstream>

#include "cure/RegUtils.h"
#include "engine/ZovRule.h"
#include "platform/Win32.h"
#include "support/LinuxLink_win.h"
#include "support/TestSupport.h"

namespace {

// Every test in this file goes through the machine's own registry, so anything written must be
// removed again by the scratch and key helpers below.
Registry& Reg() { return SystemRegistry(); }

// Packs n little-endian into the four bytes of a DWORD value; for example, Dword(0x01020304) gives
// the bytes 04 03 02 01, and Dword(1) gives 01 00 00 00.
RegRawValue Dword(uint32_t n) {
  return RegRawValue{kRegDword, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}};
}

// Holds what one rule evaluation returned together with the result item it filled in.
struct Outcome {
  bool match;
  TZovResultItem result;
};
Outcome Eval(std::u16string_view rule, TLocationStyle loc, std::u16string_view root, std::u16string_view path,
             std::u16string_view section, std::u16string_view name, const TextList& items = {},
             std::u16string_view except = {}) {
  // The processor is always built as uncured, with an empty second argument and the default rule
  // context, so each call checks exactly one place.
  TZovRuleProcessor p(rule, u"", loc, root, path, section, name, items, tsUncured, except, DefaultRuleContext());
  Outcome o{};
  o.match = p.DoSearch(o.result);
  return o;
}

// A key below HKEY_LOCAL_MACHINE (or another root) removed afterwards.
struct MachineKey {
  RegRoot root;
  std::u16string path;
  MachineKey(RegRoot r, std::u16string p) : root(r), path(std::move(p)) {}
  // The key is deleted when the object goes out of scope, so it is also removed when a failed
  // ASSERT leaves the test early.
  ~MachineKey() { Reg().DeleteKey(root, path); }
};

TEST(ZovRuleWin, RegistryRulesOnTheRealRegistry) {
  ScratchKey scratch(Reg());
  auto k = Reg().OpenExisting(RegRoot::CurrentUser, scratch.Path());
  // The stored DWORD equals the wanted "dword:00000001", so the first rule below must find nothing
  // to do.
  ASSERT_TRUE(k->WriteRaw(u"Num", Dword(1)));
  ASSERT_TRUE(k->WriteString(u"Str", u"C:\\x"));

  // Wanted values: a match only where the stored value differs.
  EXPECT_FALSE(Eval(u"rsRegistryBoostOrFix", lsRegistryItem, u"HKEY_CURRENT_USER", scratch.Path(), u"Num", u"",
                    {u"\"Num\"=dword:00000001"})
                   .match);
  // A wanted value that is absent from the key is reported as needing a boost, not a fix.
  auto boost = Eval(u"rsRegistryBoostOrFix", lsRegistryItem, u"HKEY_CURRENT_USER", scratch.Path(), u"Missing", u"",
                    {u"\"Missing\"=dword:00000001"});
  EXPECT_TRUE(boost.match);
  EXPECT_EQ(boost.result.Msg, u"Need Reg Boost");
  // The stored "C:\x" and the wanted "c:\X" differ only in letter case, and the test expects no
  // match, so the comparison must ignore case.
  EXPECT_FALSE(Eval(u"rsRegistryBoostOrFix", lsRegistryItem, u"HKEY_CURRENT_USER", scratch.Path(), u"Str", u"",
                    {u"\"Str\"=\"c:\\X\""})
                   .match);

  // File types below the current user.
  ASSERT_TRUE(Reg().OpenOrCreate(RegRoot::CurrentUser, scratch.Sub(u".abc\\OpenWithList")));
  // The ".abc" key has an OpenWithList subkey while ".ghi" is bare, and only the bare one is
  // reported.
  ASSERT_TRUE(Reg().OpenOrCreate(RegRoot::CurrentUser, scratch.Sub(u".ghi")));
  EXPECT_FALSE(Eval(u"rsFileType", lsRegistry, u"HKEY_CURRENT_USER", scratch.Sub(u".abc"), u"", u"").match);
  EXPECT_TRUE(Eval(u"rsFileType", lsRegistry, u"HKEY_CURRENT_USER", scratch.Sub(u".ghi"), u"", u"").match);

  // Uninstall entries are always looked up below HKEY_LOCAL_MACHINE.
  MachineKey machine(RegRoot::LocalMachine, u"Software\\QuellonTest\\" + UniqueToken());
  // Creates (or opens) a subkey of the uninstall test key below HKEY_LOCAL_MACHINE, named by the
  // argument.
  auto entry = [&](std::u16string_view name) { return Reg().OpenOrCreate(RegRoot::LocalMachine, machine.path + u"\\" + std::u16string(name)); };
  ASSERT_TRUE(entry(u"Gone")->WriteString(u"UninstallString", u"C:\\QuellonNowhere\\uninst.bin /q"));
  ASSERT_TRUE(entry(u"Present")->WriteString(u"UninstallString", u"%SystemRoot%\\regedit.exe"));
  ASSERT_TRUE(entry(u"Dword")->WriteRaw(u"UninstallString", Dword(5)));
  ASSERT_TRUE(entry(u"System")->WriteRaw(u"SystemComponent", Dword(1)));
  // Although the root given here is HKEY_CURRENT_USER, the entry was written below
  // HKEY_LOCAL_MACHINE and is still found. The expected message shows the path upper-cased with
  // the "/q" argument dropped.
  auto gone = Eval(u"rsUninstall", lsRegistry, u"HKEY_CURRENT_USER", machine.path + u"\\Gone", u"", u"");
  EXPECT_TRUE(gone.match);
  EXPECT_EQ(gone.result.Msg, u"Uninstall file [C:\\QUELLONNOWHERE\\UNINST.BIN] is not exists");
  EXPECT_FALSE(Eval(u"rsUninstall", lsRegistry, u"HKEY_LOCAL_MACHINE", machine.path + u"\\Present", u"", u"").match);
  // An entry marked SystemComponent=1 with no uninstall string is not reported.
  EXPECT_FALSE(Eval(u"rsUninstall", lsRegistry, u"HKEY_LOCAL_MACHINE", machine.path + u"\\System", u"", u"").match);
  // An uninstall string stored as a DWORD yields no file name, so the message shows empty
  // brackets.
  auto dword = Eval(u"rsUninstall", lsRegistry, u"HKEY_LOCAL_MACHINE", machine.path + u"\\Dword", u"", u"");
  EXPECT_TRUE(dword.match);
  EXPECT_EQ(dword.result.Msg, u"Uninstall file [] is not exists");

  // Class keys below HKEY_CLASSES_ROOT.
  MachineKey classes(RegRoot::ClassesRoot, u"QuellonTest" + UniqueToken());
  ASSERT_TRUE(Reg().OpenOrCreate(RegRoot::ClassesRoot, classes.path + u"\\Empty"));
  ASSERT_TRUE(Reg().OpenOrCreate(RegRoot::ClassesRoot, classes.path + u"\\Full")->WriteString(u"a", u"b"));
  // A class key with no values matches, while one holding a value is left alone.
  EXPECT_TRUE(Eval(u"rsActiveX", lsRegistry, u"HKEY_CLASSES_ROOT", classes.path + u"\\Empty", u"", u"").match);
  EXPECT_FALSE(Eval(u"rsActiveX", lsRegistry, u"HKEY_CLASSES_ROOT", classes.path + u"\\Full", u"a", u"b").match);

  // Drivers and start-up commands against the real system folders.
  EXPECT_FALSE(Eval(u"rsDrivers", lsRegistry, u"HKEY_LOCAL_MACHINE", u"x", u"v", u"kernel32.dll").match);
  EXPECT_TRUE(Eval(u"rsDrivers", lsRegistry, u"HKEY_LOCAL_MACHINE", u"x", u"v", u"quellon-none.sys").match);
  // Start-up commands are judged by their program, not their arguments. The rundll32 line with a
  // DLL and an entry point is also accepted, but an unknown program is reported.
  EXPECT_FALSE(Eval(u"rsStartup", lsRegistry, u"HKEY_CURRENT_USER", u"x", u"v", u"regedit.exe /s").match);
  EXPECT_FALSE(Eval(u"rsStartup", lsRegistry, u"HKEY_CURRENT_USER", u"x", u"v",
                    u"rundll32.exe C:\\windows\\system32\\shell32.dll,Control_RunDLL")
                   .match);
  EXPECT_TRUE(Eval(u"rsStartup", lsRegistry, u"HKEY_CURRENT_USER", u"x", u"v", u"quellon-none.exe").match);
}

TEST(ZovRuleWin, ShortcutsResolvedByTheShell) {
  ScratchDir dir;
  const std::u16string d = dir.Text();
  std::ofstream(dir.Path() / "target.exe") << "x";
  std::filesystem::create_directory(dir.Path() / "folder");
  // The result is kept so that CoUninitialize is only called when this initialisation succeeded.
  bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  // Writes a real shell link whose target is the given path, saving it through the link's
  // IPersistFile interface.
  auto make = [&](const std::u16string& lnk, const std::u16string& target) {
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    link->SetPath(WStr(target).c_str());
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    EXPECT_TRUE(SUCCEEDED(file->Save(WStr(lnk).c_str(), TRUE)));
    file->Release();
    link->Release();
  };
  // There are four kinds of .lnk file: one pointing to an existing file, one to a missing file,
  // one to a folder, and one that is not a shortcut at all.
  make(d + u"good.lnk", d + u"target.exe");
  make(d + u"bad.lnk", d + u"gone.exe");
  make(d + u"dir.lnk", d + u"folder");
  std::ofstream(dir.Path() / "garbage.lnk") << "not a shortcut";

  EXPECT_FALSE(Eval(u"rsShortcuts", lsDisk, d, d, u"@Desktop", u"good.lnk").match);
  auto bad = Eval(u"rsShortcuts", lsDisk, d, d, u"@Desktop", u"bad.lnk");
  EXPECT_TRUE(bad.match);
  // The reported target is upper-cased, and a dangling link carries the shortcut link error as its
  // reason.
  EXPECT_EQ(bad.result.Msg, u"Shortfile [" + UpperText(d) + u"GONE.EXE] is not correct");
  EXPECT_EQ(bad.result.Reason, frShortcutLinkError);
  auto folder = Eval(u"rsShortcuts", lsDisk, d, d, u"@Desktop", u"dir.lnk");
  EXPECT_TRUE(folder.match);
  // A link to a folder is reported as incorrect, just like a dangling one.
  EXPECT_EQ(folder.result.Msg, u"Shortfile [" + UpperText(d) + u"FOLDER] is not correct");
  auto garbage = Eval(u"rsShortcuts", lsDisk, d, d, u"@Desktop", u"garbage.lnk");
  EXPECT_TRUE(garbage.match);
  // A file that cannot be read as a shortcut yields no target, so the brackets are empty.
  EXPECT_EQ(garbage.result.Msg, u"Shortfile [] is not correct");
  if (com) CoUninitialize();
}

TEST(ZovRuleWin, JunkRuleNeverReachesThroughFolderLinks) {
  ScratchDir dir;
  const std::u16string d = dir.Text();
  std::filesystem::create_directories(dir.Path() / "outside");
  std::ofstream(dir.Path() / "outside" / "precious.tmp") << "keep";
  std::filesystem::create_directories(dir.Path() / "scan");
  std::ofstream(dir.Path() / "scan" / "junk.tmp") << "junk";
  // The link is made from the Linux side, then checked to show up as a folder reparse point both
  // through Entry and through ListFolder, before any rule relies on it.
  ASSERT_TRUE(MakeLinuxSymlink(WStr(d + u"outside"), WStr(d + u"scan\\link")));
  auto entry = SystemFileSystem().Entry(d + u"scan\\link");
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->IsFolder() && entry->IsReparsePoint());
  auto listed = SystemFileSystem().ListFolder(d + u"scan\\");
  ASSERT_TRUE(listed);
  bool seen = false;
  for (auto& e : *listed)
    if (e.name == u"link") seen = e.IsReparsePoint();
  EXPECT_TRUE(seen);

  const std::u16string scan = d + u"scan\\";
  // "rsJunkFile,.*" accepts any extension, so an ordinary junk file directly in the scanned folder
  // matches.
  EXPECT_TRUE(Eval(u"rsJunkFile,.*", lsDisk, scan, scan, u"@x", u"junk.tmp").match);
  // Even with every extension allowed, the link entry itself is not treated as junk.
  EXPECT_FALSE(Eval(u"rsJunkFile,.*", lsDisk, scan, scan, u"@x", u"link").match);
  const std::u16string through = scan + u"link\\";
  // The location itself passes through the link, and the rule refuses it even though the file has
  // the wanted extension.
  EXPECT_FALSE(Eval(u"rsJunkFile,.tmp", lsDisk, through, through, u"@x\\link", u"precious.tmp").match);
  // The same file reached directly is junk: only the way through the link is refused.
  const std::u16string direct = d + u"outside\\";
  EXPECT_TRUE(Eval(u"rsJunkFile,.tmp", lsDisk, direct, direct, u"@x", u"precious.tmp").match);
  // After the link is removed, the file it pointed to must still exist, which shows no rule
  // deleted through it.
  EXPECT_TRUE(RemoveLinuxSymlink(WStr(d + u"scan\\link")));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "outside" / "precious.tmp"));
}

}  // namespace
