// Every rule kind against a small world (in-memory registry, real folders), case tables per kind.
#include "cure/RegUtils.h"
#include "sys/RegStrings.h"
#include "tests/engine/RuleWorld.h"

namespace {

// Roots travel as text in Case.root, so the hive names are spelled out in full.
constexpr char16_t HKCR[] = u"HKEY_CLASSES_ROOT";
constexpr char16_t HKCU[] = u"HKEY_CURRENT_USER";
constexpr char16_t HKLM[] = u"HKEY_LOCAL_MACHINE";
// Under HKLM this key holds one subkey per uninstall entry. The rsUninstall rows build their paths
// below it.
constexpr char16_t kUninstall[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The four bytes are little-endian, so Dword(7) stores {7, 0, 0, 0} with kind kRegDword.
RegRawValue Dword(uint32_t n) {
  return RegRawValue{kRegDword, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}};
}

// Describes one evaluated row. msg and reason are read only when match is true. items and except
// stay empty for rules that ignore them.
struct Case {
  const char* label;
  std::u16string rule;
  TLocationStyle loc;
  std::u16string root, path, section, name;
  bool match;
  std::u16string msg = {};
  TZovReason reason = frActiveXServerCmdNotExists;
  TextList items = {};
  std::u16string except = {};
};

class ZovRuleTest : public testing::Test {
 protected:
  MemoryRegistry reg;
  RuleWorld world{reg};
  // B is the test folder's base path, used with a trailing separator. UB is its upper-case form,
  // for messages that report whole paths upper-cased.
  std::u16string B = world.Base();
  std::u16string UB = UpperText(B);

  // Opening creates keys that are absent, so a call without writes leaves an empty key behind.
  std::unique_ptr<RegKey> Key(RegRoot root, std::u16string_view path) { return reg.OpenOrCreate(root, path); }

  void Run(const std::vector<Case>& cases) {
    // One context serves every row, so the registry and folders must be set up before Run is
    // called.
    TRuleContext ctx = world.Context();
    for (const Case& c : cases) {
      RuleEval e = Evaluate(ctx, c.rule, c.loc, c.root, c.path, c.section, c.name, c.items, c.except);
      EXPECT_EQ(e.match, c.match) << c.label;
      if (c.match) {
        EXPECT_EQ(e.result.Msg, c.msg) << c.label;
        EXPECT_EQ(e.result.Reason, c.reason) << c.label;
        // MatchFlag is expected only for junk-file matches. Every other kind of match reports
        // through Msg and Reason alone.
        EXPECT_EQ(e.result.MatchFlag, c.reason == frJunkFile) << c.label;
      } else {
        // A row that does not match must leave no message and no flag behind.
        EXPECT_TRUE(e.result.Msg.empty()) << c.label;
        EXPECT_FALSE(e.result.MatchFlag) << c.label;
      }
    }
  }
};

TEST_F(ZovRuleTest, RuleStringsAndTopicStatus) {
  // The kind name is matched ignoring case, and the message repeats it as written in the rule.
  // Text after the first comma does not change this kind. A blank before the kind, an empty first
  // element or a misspelling gives no match, and rsAppPaths gives no match for this location
  // either.
  Run({
      {"kind name in any case", u"RSREGISTRYHISTORY", lsRegistry, HKCU, u"Software\\A", u"v", u"d", true,
       u"RSREGISTRYHISTORY", frRegistryHistory},
      {"parameters after the kind", u"rsRegistryHistory,x,y", lsRegistry, HKCU, u"Software\\A", u"", u"", true,
       u"rsRegistryHistory", frRegistryHistory},
      {"empty rule string", u"", lsRegistry, HKCU, u"Software\\A", u"v", u"d", false},
      {"empty first element", u",rsRegistryHistory", lsRegistry, HKCU, u"Software\\A", u"v", u"d", false},
      {"misspelt kind", u"rsRegistryHistroy", lsRegistry, HKCU, u"Software\\A", u"v", u"d", false},
      {"blank around the kind", u" rsRegistryHistory", lsRegistry, HKCU, u"Software\\A", u"v", u"d", false},
      {"app paths never", u"rsAppPaths", lsRegistry, HKLM, u"Software\\Gone", u"", u"C:\\gone.exe", false},
      {"sweep entry", u"rsSweepHelper,/recycle", lsDisk, B + u"sweephelper.exe", B + u"sweephelper.exe",
       B + u"sweephelper.exe", u"sweephelper.exe", true, u"rsSweepHelper", frNeedSweep},
  });

  // A cured topic matches nothing, and its processor still parses the rule.
  TRuleContext ctx = world.Context();
  // The last argument is the topic status, and tsCured suppresses the match.
  RuleEval e = Evaluate(ctx, u"rsSweepHelper,a", lsDisk, B, B, B, u"x", {}, {}, tsCured);
  EXPECT_FALSE(e.match);
  EXPECT_FALSE(e.result.MatchFlag);
  // The rule splits on commas and keeps empty elements. Exceptions split on commas and blanks,
  // lose their quotes and are upper-cased, so "b c" stays one entry.
  TZovRuleProcessor p(u"rsJunkFile,.tmp,,.log", u"Junk", lsDisk, B, B, u"@Temp", u"a.tmp", {}, tsUncured,
                      u"a.tmp, \"b c\"", ctx);
  EXPECT_EQ(p.RuleStyle(), rsJunkFile);
  EXPECT_EQ(p.RuleParams(), (TextList{u"rsJunkFile", u".tmp", u"", u".log"}));
  // The parameter text joins the elements with CR LF, so the empty element becomes an empty line.
  EXPECT_EQ(p.RuleParamsText(), u"rsJunkFile\r\n.tmp\r\n\r\n.log");
  EXPECT_EQ(p.ExceptOptions(), (TextList{u"A.TMP", u"B C"}));
  EXPECT_EQ(p.RuleCaption(), u"Junk");
  // An empty rule string has no kind, so the style is rsNoRule.
  EXPECT_EQ(TZovRuleProcessor(u"", u"", lsDisk, B, B, B, u"", {}, tsUncured, u"", ctx).RuleStyle(), rsNoRule);
}

TEST_F(ZovRuleTest, RegistryBoostOrFixComparesWithTheWantedValue) {
  auto k = Key(RegRoot::CurrentUser, u"Software\\Opt");
  // Values of several registry kinds are written, so the comparison is tried on DWORD, string,
  // binary and multi-string data.
  ASSERT_TRUE(k->WriteRaw(u"Num", Dword(1)));
  ASSERT_TRUE(k->WriteString(u"Str", u"a\\b \"q\""));
  ASSERT_TRUE(k->WriteRaw(u"Bin", RegRawValue{kRegBinary, {1, 0xAB}}));
  ASSERT_TRUE(k->WriteRaw(u"Multi", RegRawValue{kRegMultiSz, {0, 0}}));
  // Software\\Def holds only a default value, "y".
  ASSERT_TRUE(Key(RegRoot::CurrentUser, u"Software\\Def")->WriteString(u"", u"y"));
  // Each row passes the first item's text as the name and the whole list as items. A row matches
  // when the stored data differs from what the first item naming that value asks for.
  auto item = [&](std::u16string section, TextList items, bool match, std::u16string path = u"Software\\Opt") {
    return Case{"boost", u"rsRegistryBoostOrFix", lsRegistryItem, HKCU, path, section, items.empty() ? u"" : items[0],
                match, match ? u"Need Reg Boost" : u"", frNeedRegistryBoostOrFix, items};
  };
  // Names compare ignoring case, and with two items for Num the first one decides (0x0a differs
  // from 1). A missing value counts as different. An unopenable key reads as an empty string, so
  // it equals "" and differs from "x".
  std::vector<Case> cases{
      item(u"Num", {u"\"Num\"=dword:00000001"}, false),
      item(u"Num", {u"\"Num\"=dword:00000002"}, true),
      item(u"Num", {u"\"num\"=DWORD:0000000a", u"\"Num\"=dword:00000001"}, true),  // the first item of the name
      item(u"Num", {u"\"Other\"=dword:00000002", u"\"NUM\"=dword:00000001"}, false),
      item(u"Bin", {u"\"Bin\"=hex:01,ab"}, false),  // case of the hex digits ignored
      item(u"Bin", {u"\"Bin\"=hex:01,ac"}, true),
      item(u"Str", {u"\"Str\"=\"a\\b \\\"q\\\"\""}, false),
      item(u"Str", {u"\"Str\"=\"other\""}, true),
      item(u"Missing", {u"\"Missing\"=dword:00000001"}, true),  // "Not Found!"
      item(u"Num", {u"\"Unrelated\"=dword:00000005"}, false),   // no item for the value
      item(u"Num", {u"\"Num\""}, false),                        // an item without "=" wants nothing
      item(u"Num", {u"\"Num\"="}, false),
      item(u"Multi", {u"\"\"=\"x\""}, false),  // other kinds give empty name and data: an item named "" is not it
      item(u"", {u"@=\"x\""}, false, u"Software\\Opt"),     // missing default: quoted name "" is not "@"
      item(u"", {u"@=\"y\""}, false, u"Software\\Def"),
      item(u"", {u"@=\"z\""}, true, u"Software\\Def"),
      item(u"V", {u"\"V\"=\"\""}, false, u"Software\\NoKey"),  // a key that cannot be opened: an empty string
      item(u"V", {u"\"V\"=\"x\""}, true, u"Software\\NoKey"),
  };
  Run(cases);
}

TEST_F(ZovRuleTest, ActiveXReportsEmptyClassKeys) {
  // Classes keys are made in several shapes: with no values, with only an empty default, with a
  // named value, with a subkey, plus the CLSID list itself and a star path.
  Key(RegRoot::ClassesRoot, u"CLSID\\{Empty}");
  Key(RegRoot::ClassesRoot, u"CLSID\\{DefaultOnly}")->WriteString(u"", u"");
  Key(RegRoot::ClassesRoot, u"CLSID\\{Named}")->WriteString(u"a", u"b");
  Key(RegRoot::ClassesRoot, u"CLSID\\{Sub}\\InprocServer32");
  Key(RegRoot::ClassesRoot, u"CLSID");
  Key(RegRoot::ClassesRoot, u"*\\shellex");
  // The root argument does not matter: a row naming HKLM still finds the classes key.
  auto ax = [&](const char* label, std::u16string path, std::u16string name, bool match, std::u16string root = HKCR) {
    return Case{label, u"rsActiveX", lsRegistry, root, path, u"", name, match, u"Empty key.", frActiveXEmptyKey};
  };
  // Only a key with no subkey, no named value and at most an empty default matches, and only when
  // the name text is empty. CLSID itself in any case, a path containing a star and a missing key
  // never match.
  Run({
      ax("no values", u"CLSID\\{Empty}", u"", true),
      ax("root of the location ignored", u"CLSID\\{Empty}", u"", true, HKLM),
      ax("only an empty default value", u"CLSID\\{DefaultOnly}", u"", true),
      ax("default value with data text", u"CLSID\\{DefaultOnly}", u"x", false),
      ax("a named value", u"CLSID\\{Named}", u"b", false),
      ax("subkeys", u"CLSID\\{Sub}", u"", false),
      ax("the class list itself", u"clsid", u"", false),
      ax("a star in the path", u"*\\shellex", u"", false),
      ax("missing key", u"CLSID\\{Gone}", u"", false),
  });
}

TEST_F(ZovRuleTest, UninstallReportsEntriesWithoutUninstaller) {
  // The existing uninstaller and the existing install-source folder are made on disk.
  world.File(u"App\\uninst.bin");
  world.Folder(u"Source");
  const std::u16string U = std::u16string(kUninstall) + u"\\";
  auto entry = [&](std::u16string_view name) { return Key(RegRoot::LocalMachine, U + std::u16string(name)); };
  // Each entry sets up one case: a missing plain file with an argument, a quoted missing .exe, a
  // missing DLL run through rundll32, a present file, a system component, MsiExec, and an install
  // source that is present or missing.
  entry(u"Gone")->WriteString(u"UninstallString", B + u"Gone\\uninst.bin /q");
  entry(u"GoneExe")->WriteString(u"UninstallString", u"\"" + B + u"Gone\\uninst.exe\" /q");
  entry(u"GoneDll")->WriteString(u"UninstallString", u"rundll32.exe " + B + u"Gone\\x.DLL,Remove");
  entry(u"Present")->WriteString(u"UninstallString", B + u"App\\uninst.bin");
  entry(u"System")->WriteRaw(u"SystemComponent", Dword(1));
  entry(u"Msi")->WriteString(u"UninstallString", u"MsiExec.exe /X{1234}");
  auto source = entry(u"Source");
  source->WriteString(u"UninstallString", B + u"Gone\\u.bin");
  source->WriteString(u"InstallSource", B + u"Source\\");
  auto badSource = entry(u"BadSource");
  badSource->WriteString(u"UninstallString", B + u"Gone\\u.bin");
  badSource->WriteString(u"InstallSource", B + u"Nowhere\\");
  entry(u"Dword")->WriteRaw(u"UninstallString", Dword(7));  // stored as another kind: read as empty
  entry(u"Empty");
  auto un = [&](const char* label, std::u16string sub, bool match, std::u16string file = {},
                std::u16string name = {}) {
    return Case{label, u"rsUninstall", lsRegistry, HKLM, U + sub, u"UninstallString", name, match,
                u"Uninstall file [" + file + u"] is not exists", frUninstallFileNotExists};
  };
  // A missing .exe or .dll, SystemComponent=1, MsiExec and an existing InstallSource folder all
  // suppress the report. The DWORD entry and the entry without values report an empty file name.
  // The list key itself and a missing entry never match, but the @EMPTY name matches even for a
  // missing entry.
  std::vector<Case> cases{
      un("missing uninstaller", u"Gone", true, UB + u"GONE\\UNINST.BIN"),
      un("missing .exe never reported", u"GoneExe", false),
      un("missing .dll never reported", u"GoneDll", false),
      un("present uninstaller", u"Present", false),
      un("system component", u"System", false),
      un("Windows Installer", u"Msi", false),
      un("install source folder present", u"Source", false),
      un("install source folder missing", u"BadSource", true, UB + u"GONE\\U.BIN"),
      un("a number where a string belongs", u"Dword", true, u""),
      un("no values", u"Empty", true, u""),
      un("missing key", u"Nowhere", false),
      {"the uninstall list itself", u"rsUninstall", lsRegistry, HKLM, kUninstall, u"", u"", false},
      {"empty marker", u"rsUninstall", lsRegistry, HKLM, U + u"Nowhere", u"", u"@EMPTY", true, u"Empty uninstall info",
       frEmptyUninstallInfo},
  };
  Run(cases);
}

TEST_F(ZovRuleTest, FileReferenceRules) {
  // Files are created in Fonts, system32, Windows, App and Help. Fonts is also registered as a
  // shell folder, so bare font names resolve there.
  world.File(u"Windows\\Fonts\\arial.ttf");
  world.File(u"Windows\\system32\\drv.sys");
  world.File(u"Windows\\notepad.exe");
  world.File(u"App\\app.exe");
  world.File(u"App\\shared.dll");
  world.File(u"Help\\a.hlp");
  WriteRegString(reg, RegRoot::CurrentUser, kShellFoldersKey, u"Fonts", B + u"Windows\\Fonts");
  auto c = [](const char* label, const char16_t* rule, std::u16string section, std::u16string name, bool match,
              std::u16string msg = {}, TZovReason reason = frActiveXServerCmdNotExists) {
    // Section and name carry the rule's data, while the key path is the same for every row.
    return Case{label, rule, lsRegistry, HKLM, u"Software\\X", section, name, match, msg, reason};
  };
  // rsFonts looks bare names up in the registered Fonts folder and takes absolute paths as they
  // are. For rsSharedDlls the section is the DLL path and the name its usage count; a count of 0
  // reports "not used" even when the file is missing. For rsHelp the section is the file and the
  // name its folder. rsDrivers resolves bare names under Windows\\system32. rsStartup takes the
  // path from quotes or up to the first blank, resolves bare names under Windows and upper-cases a
  // missing one; @empty never matches.
  Run({
      c("font present", u"rsFonts", u"Arial", u"arial.ttf", false),
      c("font missing", u"rsFonts", u"Gone", u"gone.ttf", true, u"Font not found.", frFontNotFound),
      c("font by absolute path", u"rsFonts", u"App", B + u"App\\app.exe", false),
      c("shared dll in use", u"rsSharedDlls", B + u"App\\shared.dll", u"3", false),
      c("shared dll missing", u"rsSharedDlls", B + u"Gone\\x.dll", u"1", true, u"Shared Dll [" + B + u"Gone\\x.dll] not found.",
        frSharedDllNotFound),
      c("shared dll missing and unused", u"rsSharedDlls", B + u"Gone\\x.dll", u"0", true,
        u"Shared Dll [" + B + u"Gone\\x.dll] is not used.", frSharedDllIsNotUsed),
      c("shared dll unused", u"rsSharedDlls", B + u"App\\shared.dll", u"0", true,
        u"Shared Dll [" + B + u"App\\shared.dll] is not used.", frSharedDllIsNotUsed),
      c("help present", u"rsHelp", u"a.hlp", B + u"Help", false),
      c("help missing", u"rsHelp", u"b.hlp", B + u"Help\\", true, u"Help not found.", frHelpFileNotFound),
      c("driver by name", u"rsDrivers", u"d", u"drv.sys", false),
      c("driver by path", u"rsDrivers", u"d", B + u"App\\app.exe", false),
      c("driver missing", u"rsDrivers", u"d", u"gone.sys", true, u"Driver [" + B + u"Windows\\system32\\gone.sys] not found.",
        frDriverNotFound),
      c("startup marker", u"rsStartup", u"x", u"@empty", false),
      c("startup quoted with argument", u"rsStartup", u"x", u"\"" + B + u"App\\app.exe\" -min", false),
      c("startup bare name below the system root", u"rsStartup", u"x", u"notepad.exe /a", false),
      c("startup missing", u"rsStartup", u"x", u"gone.exe /x", true,
        u"Startup [" + B + u"Windows\\GONE.EXE]Item is not correct.", frStartupItemNotCorrect),
  });
}

TEST_F(ZovRuleTest, KeyShapeRules) {
  // Three extension keys are made: one with OpenWithProgids, one with OpenWithList, and one with
  // only another subkey.
  Key(RegRoot::CurrentUser, u"Software\\Classes\\.abc\\OpenWithProgids");
  Key(RegRoot::CurrentUser, u"Software\\Classes\\.def\\OpenWithList");
  Key(RegRoot::CurrentUser, u"Software\\Classes\\.ghi\\Other");
  const std::u16string fe = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
  auto c = [](const char* label, const char16_t* rule, std::u16string path, std::u16string name, bool match,
              std::u16string msg = {}, TZovReason reason = frActiveXServerCmdNotExists) {
    return Case{label, rule, lsRegistry, HKCU, path, u"", name, match, msg, reason};
  };
  // rsFileType matches an extension key lacking both open-with subkeys, but never the FileExts
  // list. rsHistoryNMRU matches paths containing ComDlg32 or UserAssist in exactly that case.
  // rsEmptyKey needs the @EMPTY name in any case and skips paths containing Software\\Microsoft,
  // compared with case.
  Run({
      c("progids", u"rsFileType", u"Software\\Classes\\.abc", u"", false),
      c("open-with list", u"rsFileType", u"Software\\Classes\\.def", u"", false),
      c("neither", u"rsFileType", u"Software\\Classes\\.ghi", u"", true, u"OpenWithProgids", frNoAppOpenWithFile),
      c("the extension list itself", u"rsFileType", fe, u"", false),
      c("ComDlg32", u"rsHistoryNMRU", u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedMRU",
        u"x", true, u"History", frHistoryNMRU),
      c("UserAssist", u"rsHistoryNMRU", u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\{G}", u"",
        true, u"History", frHistoryNMRU),
      c("lower-case comdlg32", u"rsHistoryNMRU",
        u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\comdlg32\\LastVisitedMRU", u"", false),
      c("elsewhere", u"rsHistoryNMRU", u"Software\\Other", u"", false),
      c("empty marker", u"rsEmptyKey", u"Software\\Vendor\\X", u"@EMPTY", true, u"Empty key", frEmptyKey),
      c("below Software\\Microsoft", u"rsEmptyKey", u"Software\\Microsoft\\X", u"@Empty", false),
      c("containment is case-sensitive", u"rsEmptyKey", u"SOFTWARE\\MICROSOFT\\X", u"@Empty", true, u"Empty key",
        frEmptyKey),
      c("other data", u"rsEmptyKey", u"Software\\Vendor\\X", u"", false),
  });
}

TEST_F(ZovRuleTest, JunkFilesByExtensionAndExceptions) {
  // Temp holds files with one, two and no extensions, a file named only ".tmp", two exception
  // names, and a folder named dir.tmp.
  for (const char16_t* name : {u"a.tmp", u"b.TMP", u"c.tmp.bak", u"noext", u".tmp", u"keep.tmp", u"Keep Me.tmp"})
    world.File(std::u16string(u"Temp\\") + name);
  world.Folder(u"Temp\\dir.tmp");
  const std::u16string T = B + u"Temp\\";
  auto j = [&](const char* label, std::u16string rule, std::u16string name, bool match, std::u16string except = {}) {
    Case c{label, rule, lsDisk, T, T, u"@Temp", name, match, {}, frJunkFile};
    // A matching junk file reports the rule's kind text, the part before the first comma.
    if (match) c.msg = rule.substr(0, rule.find(u','));
    c.except = except;
    return c;
  };
  // Extensions compare ignoring case, and only against the last extension. ".*" takes any file, an
  // empty element takes files without an extension, and folders never match. Exceptions ignore
  // case, are separated by commas or blanks, and may be quoted to hold blanks.
  Run({
      j("listed extension", u"rsJunkFile,.tmp", u"a.tmp", true),
      j("extension in another case", u"rsJunkFile,.tmp", u"b.TMP", true),
      j("kind and extension in upper case", u"RSJUNKFILE,.TMP", u"a.tmp", true),
      j("further extension", u"rsJunkFile,.tmp", u"c.tmp.bak", false),
      j("name that is all extension", u"rsJunkFile,.tmp", u".tmp", true),
      j("folder with the extension", u"rsJunkFile,.tmp", u"dir.tmp", false),
      j("kind alone lists nothing", u"rsJunkFile", u"a.tmp", false),
      j("every file", u"rsJunkFile,.*", u"noext", true),
      j("every file, further extension", u"rsJunkFile,.log,.*", u"c.tmp.bak", true),
      j("every file but no folder", u"rsJunkFile,.*", u"dir.tmp", false),
      j("no extension without an empty element", u"rsJunkFile,.tmp", u"noext", false),
      j("empty element: files without extension", u"rsJunkFile,.tmp,", u"noext", true),
      j("empty element in the middle", u"rsJunkFile,,.log", u"noext", true),
      j("exception", u"rsJunkFile,.tmp", u"keep.tmp", false, u"KEEP.tmp,other.tmp"),
      j("exception with a blank, quoted", u"rsJunkFile,.tmp", u"Keep Me.tmp", false, u"\"keep me.TMP\""),
      j("exception of another file", u"rsJunkFile,.tmp", u"a.tmp", true, u"keep.tmp \"Keep Me.tmp\""),
  });
}

TEST_F(ZovRuleTest, ShortcutsWithMissingTargets) {
  world.File(u"App\\app.exe");
  world.Folder(u"Links");
  for (const char16_t* name : {u"good.lnk", u"bad.LNK", u"dir.lnk", u"garbage.lnk", u"args.lnk", u"note.txt", u"com.lnk"})
    world.File(std::u16string(u"Links\\") + name);
  const std::u16string L = B + u"Links\\";
  // Each file is mapped to the target the shell reports for it. An empty target marks a file that
  // is not a shortcut.
  world.Links()[L + u"good.lnk"] = B + u"App\\app.exe";
  world.Links()[L + u"bad.LNK"] = B + u"Gone\\x.exe";
  world.Links()[L + u"dir.lnk"] = B + u"App";
  world.Links()[L + u"garbage.lnk"] = u"";
  world.Links()[L + u"note.txt"] = B + u"Gone\\x.exe";
  world.Links()[L + u"com.lnk"] = std::nullopt;  // the shell cannot read shortcuts at all
  auto s = [&](const char* label, std::u16string name, bool match, std::u16string target = {}) {
    // The message quotes the target upper-cased, or nothing when no target was read.
    return Case{label, u"rsShortcuts", lsDisk, L, L, u"@Desktop", name, match,
                u"Shortfile [" + target + u"] is not correct", frShortcutLinkError};
  };
  // The .lnk check ignores case. A missing target or a folder target is reported, and a
  // non-shortcut reports an empty target. Another extension, a missing shortcut file and
  // unreadable shortcuts give no match.
  Run({
      s("target present", u"good.lnk", false),
      s("target missing", u"bad.LNK", true, UB + u"GONE\\X.EXE"),
      s("target is a folder", u"dir.lnk", true, UB + u"APP"),
      s("not a shortcut", u"garbage.lnk", true, u""),
      s("another extension", u"note.txt", false),
      s("shortcut file missing", u"gone.lnk", false),
      s("shortcuts unreadable", u"com.lnk", false),
  });
}

}  // namespace
