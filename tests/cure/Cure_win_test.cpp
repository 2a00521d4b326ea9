// The cure and the restore center on the real registry, real folders and real links (under Wine the links
// are made from the Linux side, as Wine cannot make them itself).
#include <fstream>
#include <map>

#include "cure/BackupBlocks.h"
#include "cure/CureFiles.h"
#include "cure/CurePrograms.h"
#include "cure/RegUtils.h"
#include "cure/ZovCure.h"
#include "cure/sysrestore.h"
#include "cure/uRestore.h"
#include "platform/Clock.h"
#include "platform/UiDispatcher.h"
#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

std::u16string WinPath(const std::filesystem::path& p) { return U16(p.wstring()); }

// The Linux path of a Windows path under Wine; empty elsewhere.
std::string UnixPath(const std::u16string& path) {
  using Fn = char*(CDECL*)(LPCWSTR);
  // Looks up wine_get_unix_file_name in kernel32 at run time. The export is found only under Wine,
  // so a null pointer here means a native run, and UnixPath then returns empty, which IsWine
  // relies on.
  auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!fn) return {};
  // The returned buffer is allocated on the process heap, so it is copied into out before HeapFree
  // releases it. A null result means the path has no Linux counterpart.
  char* unix = fn(WStr(path).c_str());
  if (!unix) return {};
  std::string out = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

// A symbolic link at `link` to the folder `target`, made with the Linux ln.
bool MakeFolderLink(const std::filesystem::path& link, const std::filesystem::path& target) {
  // ln runs on the Linux side, so both ends need Linux paths. If either lookup fails, which
  // includes every non-Wine run, the function returns false before any process is started.
  std::string l = UnixPath(WinPath(link)), t = UnixPath(WinPath(target));
  if (l.empty() || t.empty()) return false;
  // The link target and the link path are each wrapped in quotes so that spaces in the scratch
  // folder survive. The program name is repeated as the first argument, which is where
  // CreateProcessW's command line puts it.
  std::wstring cmd = L"Z:\\bin\\ln -s \"" + std::wstring(t.begin(), t.end()) + L"\" \"" +
                     std::wstring(l.begin(), l.end()) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Z:\bin\ln names the Linux ln through the Z: drive. If the process cannot be created, no link
  // is made and the function reports failure.
  if (!CreateProcessW(L"Z:\\bin\\ln", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  // The wait is bounded at 10 seconds. Both handles are closed whatever the wait returned, since
  // the link check below decides the result.
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Wine neither waits for a Linux program nor passes its exit code on: wait for the link itself.
  DWORD attrs = INVALID_FILE_ATTRIBUTES;
  // Polls up to 500 times with a 10 ms sleep between tries, about 5 seconds in all. Success also
  // needs the reparse-point attribute, so an ordinary folder already sitting at that path does not
  // count as a link.
  for (int i = 0; i < 500 && attrs == INVALID_FILE_ATTRIBUTES; ++i) {
    attrs = GetFileAttributesW(link.wstring().c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) Sleep(10);
  }
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsWine() { return !UnixPath(u"C:\\").empty(); }

// Each test gets a cure working on the real registry, plus a scratch registry key, a scratch
// folder, a manual clock and a queued UI dispatcher. Every OnCured status is collected in call
// order so tests can compare the whole sequence.
class RealCure : public testing::Test {
 protected:
  // Member order matters: scratch needs reg, and backupFolder needs dir, so both must be declared
  // and initialised before them.
  Registry& reg = SystemRegistry();
  ScratchKey scratch{reg};
  ScratchDir dir;
  ManualClock clock;
  QueueDispatcher ui;
  std::vector<TZovCureStatus> statuses;
  std::u16string backupFolder = JoinFolderName(dir.Text(), u"backup");
  std::unique_ptr<TZovCure> cure;

  // The default services get the manual clock and the scratch folder as temp folder. The backup
  // path is set before any cure starts, so each run's backup lands in backupFolder, which the
  // restore center later loads.
  void SetUp() override {
    TZovCureServices s = DefaultCureServices(ui);
    s.Timing = &clock;
    s.TempFolder = dir.Text();
    cure = std::make_unique<TZovCure>(s);
    cure->SetBackupPath(backupFolder);
    cure->OnCured = [this](const TZovScanedItem&, TZovCureStatus status, int, int) { statuses.push_back(status); };
  }
  // StartCure must succeed. The test thread then pumps the queued dispatcher until IsRunning is
  // false, so work the cure queues on ui, including the status callbacks, runs here before the
  // assertions.
  void Run() {
    ASSERT_TRUE(cure->StartCure());
    ui.RunUntil([this] { return !cure->IsRunning(); });
  }
  // Builds a checked registry item under HKEY_CURRENT_USER. The first test passes an empty section
  // with valueCheck false for key k, and the cure then removes that whole key.
  TZovScanedItem Item(TLocationStyle style, std::u16string path, std::u16string section, bool valueCheck = true) {
    TZovScanedItem item;
    item.LocationStyle = style;
    item.ScanedRoot = u"HKEY_CURRENT_USER";
    item.ScanedPath = std::move(path);
    item.ScanedSection = std::move(section);
    item.ValueCheck = valueCheck;
    item.Checked = true;
    return item;
  }
  // Builds a checked disk junk-file item whose root and path are both the folder. Every folder
  // passed here ends in a backslash, and the name is the entry inside it.
  TZovScanedItem Junk(const std::u16string& folder, std::u16string name) {
    TZovScanedItem item;
    item.LocationStyle = lsDisk;
    item.RuleStyle = rsJunkFile;
    item.ScanedRoot = item.ScanedPath = folder;
    item.ScanedName = std::move(name);
    item.Checked = true;
    return item;
  }
};

TEST_F(RealCure, CureThenRestoreGivesIdenticalValuesAndRegeditReadsTheBackupToo) {
  // Three separate names under the scratch key: k is cured as a whole key, v loses two values, and
  // o receives registry-item lines.
  std::u16string k = scratch.Sub(u"K"), v = scratch.Sub(u"V"), o = scratch.Sub(u"O");
  {
    auto key = reg.OpenOrCreate(RegRoot::CurrentUser, k);
    ASSERT_TRUE(key);
    // The data mixes quotes, backslashes, a non-ASCII name and value, raw multi-string, qword,
    // expandable, empty none and binary values, and nested and empty subkeys. Each of these must
    // come back byte for byte for the snapshots to match.
    key->WriteString(u"", u"default \"quoted\" C:\\path");
    key->WriteRaw(u"multi", {kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}});
    key->WriteRaw(u"qword", {kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}});
    key->WriteRaw(u"expand", {kRegExpandSz, {'%', 0, 'X', 0, '%', 0, 0, 0}});
    key->WriteRaw(u"none", {kRegNone, {}});
    key->WriteRaw(u"bin", {kRegBinary, {0, 0x80, 0xFF}});
    key->WriteString(u"name \\ with \" marks", u"\u00e9\u4e2d");
    reg.OpenOrCreate(RegRoot::CurrentUser, k + u"\\Sub")->WriteRaw(u"d", {kRegDword, {7, 0, 0, 0}});
    ASSERT_TRUE(reg.OpenOrCreate(RegRoot::CurrentUser, k + u"\\Sub\\Empty"));
    ASSERT_TRUE(reg.OpenOrCreate(RegRoot::CurrentUser, k + u"\\Empty2"));
    auto values = reg.OpenOrCreate(RegRoot::CurrentUser, v);
    values->WriteString(u"str", u"C:\\gone.exe");
    values->WriteRaw(u"dw", {kRegDword, {1, 0, 0, 0}});
    reg.OpenOrCreate(RegRoot::CurrentUser, o)->WriteRaw(u"Old", {kRegDword, {5, 0, 0, 0}});
  }
  // The whole scratch tree is captured before the cure. Both the restore-center result and the
  // regedit result must equal it exactly.
  const RegSnapshot before = TakeRegSnapshot(reg, RegRoot::CurrentUser, scratch.Path());

  // Five items in all. The first three are reported csCured, while the two lsRegistryItem entries
  // come back csIgnored even though their ScanedName lines are still imported.
  cure->AddMatchedItem(Item(lsRegistry, k, u"", false));
  cure->AddMatchedItem(Item(lsRegistry, v, u"str"));
  cure->AddMatchedItem(Item(lsRegistry, v, u"dw"));
  auto old = Item(lsRegistryItem, o, u"Old");
  // The data in ScanedName, not the key's current value 5, is what the import writes. Old
  // therefore becomes 1, and Added appears with C:\Temp.
  old.ScanedName = u"\"Old\"=dword:00000001";
  auto added = Item(lsRegistryItem, o, u"Added");
  added.ScanedName = u"\"Added\"=\"C:\\Temp\"";
  cure->AddMatchedItem(old);
  cure->AddMatchedItem(added);
  Run();
  EXPECT_EQ(statuses, (std::vector<TZovCureStatus>{csCured, csCured, csCured, csIgnored, csIgnored}));
  EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, k));
  EXPECT_EQ(ReadStringValue(reg, RegRoot::CurrentUser, o, u"Added"), u"C:\\Temp");  // the cure file was imported
  EXPECT_EQ(reg.OpenRead(RegRoot::CurrentUser, o)->ReadNumber(u"Old"), 1u);

  TRestoreCenterConfig config;
  config.BackupFolder = backupFolder;
  config.MaxBackup = 20;
  config.Importer = SystemRegImporter();
  TRestoreCenter center(SystemCureFiles(), config);
  ASSERT_TRUE(center.Load());
  // One cure run yields one backup row, and its Changes of 5 matches the five items of this run.
  ASSERT_EQ(center.Rows().size(), 1u);
  EXPECT_EQ(center.Rows()[0].Changes, 5);
  // Restoring imports the backup: k's tree is rebuilt, v's values return, Old goes back to 5, and
  // Added is removed, so the snapshot equals before.
  EXPECT_EQ(center.Restore(0), TRestoreOutcome::Restored);
  const RegSnapshot restored = TakeRegSnapshot(reg, RegRoot::CurrentUser, scratch.Path());
  EXPECT_EQ(restored, before);

  // The backup is an ordinary registry-export file: the system's editor gives the same result.
  reg.DeleteKey(RegRoot::CurrentUser, scratch.Path());
  // Added is recreated after the scratch tree was deleted, so the regedit import must delete it
  // again, just as the restore did.
  reg.OpenOrCreate(RegRoot::CurrentUser, o)->WriteString(u"Added", u"C:\\Temp");
  ASSERT_TRUE(RunRegeditImport(cure->LastBackupFile()));
  const RegSnapshot viaRegedit = TakeRegSnapshot(reg, RegRoot::CurrentUser, scratch.Path());
  EXPECT_EQ(viaRegedit, before);
}

TEST_F(RealCure, FolderLinksAreNeverFollowed) {
  if (!IsWine()) GTEST_SKIP() << "links are made with the Linux ln under Wine";
  namespace fs = std::filesystem;
  fs::create_directories(dir.Path() / "target");
  fs::create_directories(dir.Path() / "place");
  {
    // victim.tmp lies in target, outside the scanned folder, and must survive. junk.tmp is the
    // only ordinary junk file.
    std::ofstream(dir.Path() / "target" / "victim.tmp") << "keep";
    std::ofstream(dir.Path() / "place" / "junk.tmp") << "junk";
  }
  ASSERT_TRUE(MakeFolderLink(dir.Path() / "place" / "linkdir", dir.Path() / "target"));
  // The scanned folder itself was replaced by a link after the scan.
  ASSERT_TRUE(MakeFolderLink(dir.Path() / "swapped", dir.Path() / "target"));
  std::u16string place = WinPath(dir.Path() / "place") + u"\\";

  // Items one to three reach target only through a link: via a link inside the path, the link
  // entry itself, or a scanned folder swapped for a link. Each must end csUncured, while the
  // fourth item is cured.
  cure->AddMatchedItem(Junk(place + u"linkdir\\", u"victim.tmp"));            // through a link in the path
  cure->AddMatchedItem(Junk(place, u"linkdir"));                               // the link itself
  cure->AddMatchedItem(Junk(WinPath(dir.Path() / "swapped") + u"\\", u"victim.tmp"));
  cure->AddMatchedItem(Junk(place, u"junk.tmp"));                              // an ordinary junk file
  Run();
  EXPECT_EQ(statuses, (std::vector<TZovCureStatus>{csUncured, csUncured, csUncured, csCured}));
  EXPECT_TRUE(fs::exists(dir.Path() / "target" / "victim.tmp"));
  // The link may be reported either as a symlink or just as an existing entry; either way it must
  // still be there.
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "place" / "linkdir") || fs::exists(dir.Path() / "place" / "linkdir"));
  EXPECT_FALSE(fs::exists(dir.Path() / "place" / "junk.tmp"));
  // Remove the links (not their targets) before the scratch folder is cleaned up.
  RemoveDirectoryW((dir.Path() / "place" / "linkdir").wstring().c_str());
  RemoveDirectoryW((dir.Path() / "swapped").wstring().c_str());
  // victim.tmp is still present after the link removal, showing that RemoveDirectoryW took away
  // only the link and not the target's contents.
  EXPECT_TRUE(fs::exists(dir.Path() / "target" / "victim.tmp"));
}

TEST(RealRestoreCenter, RestorePointsAndTheRestoreToolFailCleanlyWhereTheSystemLacksThem) {
  // The binding itself must succeed on every system; only the calls made through it are allowed to
  // fail.
  ASSERT_EQ(BindSystemRestore(), SrBindResult::Bound);  // srclient.dll and both functions exist
  ScratchDir dir;
  TRestoreCenterConfig config;
  config.BackupFolder = dir.Text();
  TRestoreCenter center(SystemCureFiles(), config);
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  std::u16string systemFolder = U16(system);
  // rstrui.exe is looked for both directly in the system folder and in its restore subfolder.
  bool haveTool = SystemCureFiles().FileExists(systemFolder + u"\\rstrui.exe") ||
                  SystemCureFiles().FileExists(systemFolder + u"\\restore\\rstrui.exe");
  // Outcomes are checked only under Wine; on Windows this test checks just the binding.
  if (IsWine()) {
    // Wine's SRSetRestorePointW returns FALSE and there is no rstrui.exe.
    EXPECT_EQ(center.CreateRestorePoint(SystemRestorePoints(), u"Quellon"), TRestoreOutcome::RestorePointFailed);
    EXPECT_FALSE(haveTool);
    EXPECT_EQ(center.ViewSystemRestore(SystemProgramStarter(), systemFolder + u"\\"), TRestoreOutcome::NoRestoreTool);
  }
}

}  // namespace

namespace {

// Runs tests/helpers/curekill.exe with QUELLON_CURE_KILL_AFTER set; returns its exit code.
DWORD RunKilledCure(const std::u16string& key, int count, const std::u16string& backup, const wchar_t* killAfter) {
  // The helper is taken from the test program's folder. Key path, value count and backup folder
  // are passed as arguments, with the paths quoted.
  std::wstring exe = (TestProgramDir() / "curekill.exe").wstring();
  std::wstring cmd = L"\"" + exe + L"\" \"" + WStr(key) + L"\" " + std::to_wstring(count) + L" \"" + WStr(backup) + L"\"";
  // The variable is set in this process so that the child inherits it, then cleared as soon as
  // CreateProcessW returns so that later runs do not see it. Passing a null killAfter clears it
  // and gives a full run.
  SetEnvironmentVariableW(L"QUELLON_CURE_KILL_AFTER", killAfter);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  BOOL started = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(L"QUELLON_CURE_KILL_AFTER", nullptr);
  // 0xFFFF is returned when the helper could not be started. It also stays the result if the exit
  // code cannot be read.
  if (!started) return 0xFFFF;
  // The wait is bounded at 60 seconds.
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0xFFFF;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(RealCureKill, AProcessKilledMidRunLeavesABackupThatRestoresEverythingItChanged) {
  Registry& reg = SystemRegistry();
  ScratchKey scratch(reg);
  ScratchDir dir;
  {
    auto key = reg.OpenOrCreate(RegRoot::CurrentUser, scratch.Path());
    // Writes five values, v0 to v4, each holding its own index.
    for (int i = 0; i < 5; ++i) key->WriteString(u"v" + IntToText(i), u"value " + IntToText(i));
  }
  const RegSnapshot before = TakeRegSnapshot(reg, RegRoot::CurrentUser, scratch.Path());
  std::u16string backup = JoinFolderName(dir.Text(), u"backup");

  // With a kill after 2, the helper exits with 86 having removed v0 and v1, so three of the five
  // names remain.
  EXPECT_EQ(RunKilledCure(scratch.Path(), 5, backup, L"2"), 86u);
  auto key = reg.OpenRead(RegRoot::CurrentUser, scratch.Path());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ValueNames().size(), 3u);  // two were cured before the process stopped
  EXPECT_FALSE(key->ValueExists(u"v0"));
  EXPECT_FALSE(key->ValueExists(u"v1"));

  TRestoreCenterConfig config;
  config.BackupFolder = backup;
  config.MaxBackup = 20;
  config.Importer = SystemRegImporter();
  TRestoreCenter center(SystemCureFiles(), config);
  ASSERT_TRUE(center.Load());
  ASSERT_EQ(center.Rows().size(), 1u);
  // The backup row records only the two changes made before the stop. Restoring it is still enough
  // to bring back the full before snapshot.
  EXPECT_EQ(center.Rows()[0].Changes, 2);
  EXPECT_EQ(center.Restore(0), TRestoreOutcome::Restored);
  const RegSnapshot restored = TakeRegSnapshot(reg, RegRoot::CurrentUser, scratch.Path());
  EXPECT_EQ(restored, before);

  // Without the switch the same run goes to the end.
  EXPECT_EQ(RunKilledCure(scratch.Path(), 5, backup, nullptr), 0u);
  // The restore just brought v0 and v1 back, so a full run over all 5 must leave no values at all.
  EXPECT_TRUE(reg.OpenRead(RegRoot::CurrentUser, scratch.Path())->ValueNames().empty());
}

}  // namespace
