// The cure engine against an in-memory registry, real scratch folders, a queue dispatcher and a manual
// clock: per-item status and events, pacing, the write-ahead backup, whole-key backups, optimisation
// items, abort and errors.
#include <map>

#include "cure/BackupBlocks.h"
#include "cure/BackupIndex.h"
#include "cure/CureFiles.h"
#include "cure/CurePrograms.h"
#include "cure/RegUtils.h"
#include "cure/uRestore.h"
#include "cure/ZovCure.h"
#include "platform/Clock.h"
#include "platform/MemoryRegistry.h"
#include "platform/UiDispatcher.h"
#include "support/TestSupport.h"

namespace {

const std::u16string kHkcu = u"HKEY_CURRENT_USER";

// Skips the first two bytes (the byte-order mark) and joins little-endian pairs; an odd final byte
// is ignored. For example, FF FE 41 00 gives u"A", and empty input gives an empty string, so a
// missing file decodes to "".
std::u16string FromLe(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  return text;
}

// Passes everything to a MemoryRegistry and, at each change, calls `onChange` first, so that a test can
// look at the disk at the moment the change is made.
class SpyRegistry final : public Registry {
 public:
  // Public so that tests can set up and inspect values through it directly; changes made that way
  // bypass onChange.
  MemoryRegistry mem;
  std::function<void(const std::u16string& what)> onChange;

  // Read calls pass straight through. WriteString, WriteRaw and DeleteValue first report "write
  // path:name" or "delete value path:name" and then forward the call, where path is the path the
  // key was opened with.
  class Key final : public RegKey {
   public:
    Key(std::unique_ptr<RegKey> inner, SpyRegistry& owner, std::u16string path)
        : inner_(std::move(inner)), owner_(owner), path_(std::move(path)) {}
    bool HasSubKeys() override { return inner_->HasSubKeys(); }
    std::vector<std::u16string> SubKeyNames() override { return inner_->SubKeyNames(); }
    std::vector<std::u16string> ValueNames() override { return inner_->ValueNames(); }
    bool ValueExists(std::u16string_view n) override { return inner_->ValueExists(n); }
    std::optional<RegDataInfo> GetDataInfo(std::u16string_view n) override { return inner_->GetDataInfo(n); }
    std::optional<std::u16string> ReadString(std::u16string_view n) override { return inner_->ReadString(n); }
    std::optional<uint32_t> ReadNumber(std::u16string_view n) override { return inner_->ReadNumber(n); }
    std::optional<std::vector<uint8_t>> ReadBytes(std::u16string_view n) override { return inner_->ReadBytes(n); }
    std::optional<RegRawValue> ReadRaw(std::u16string_view n) override { return inner_->ReadRaw(n); }
    std::optional<RegNamedValue> EnumValue(uint32_t i) override { return inner_->EnumValue(i); }
    bool WriteString(std::u16string_view n, std::u16string_view t) override {
      owner_.Changing(u"write " + path_ + u":" + std::u16string(n));
      return inner_->WriteString(n, t);
    }
    bool WriteRaw(std::u16string_view n, const RegRawValue& v) override {
      owner_.Changing(u"write " + path_ + u":" + std::u16string(n));
      return inner_->WriteRaw(n, v);
    }
    bool DeleteValue(std::u16string_view n) override {
      owner_.Changing(u"delete value " + path_ + u":" + std::u16string(n));
      return inner_->DeleteValue(n);
    }

   private:
    std::unique_ptr<RegKey> inner_;
    SpyRegistry& owner_;
    std::u16string path_;
  };

  // A failed open stays null, so the code under test still sees the key as missing.
  std::unique_ptr<RegKey> Wrap(std::unique_ptr<RegKey> k, std::u16string_view path) {
    return k ? std::make_unique<Key>(std::move(k), *this, std::u16string(path)) : nullptr;
  }
  std::unique_ptr<RegKey> OpenRead(RegRoot r, std::u16string_view p) override { return Wrap(mem.OpenRead(r, p), p); }
  std::unique_ptr<RegKey> OpenExisting(RegRoot r, std::u16string_view p) override {
    return Wrap(mem.OpenExisting(r, p), p);
  }
  std::unique_ptr<RegKey> OpenOrCreate(RegRoot r, std::u16string_view p) override {
    return Wrap(mem.OpenOrCreate(r, p), p);
  }
  bool KeyExists(RegRoot r, std::u16string_view p) override { return mem.KeyExists(r, p); }
  // Key deletion is reported as "delete key path" before the in-memory registry removes it;
  // KeyExists is not reported.
  bool DeleteKey(RegRoot r, std::u16string_view p) override {
    Changing(u"delete key " + std::u16string(p));
    return mem.DeleteKey(r, p);
  }
  void Changing(const std::u16string& what) {
    if (onChange) onChange(what);
  }
};

// Records each start. The sweep test shows that major 6 leads to RunProgram and major 10 to
// RunElevated; elevatedResult = false stands for a declined elevation prompt.
class FakePrograms final : public ProgramStarter {
 public:
  int major = 6;
  bool elevatedResult = true;
  std::vector<std::u16string> started;
  bool RunProgram(const std::u16string& program, const std::u16string& commandLine,
                  const std::u16string& folder) override {
    started.push_back(u"run " + program + u"|" + commandLine + u"|" + folder);
    return true;
  }
  bool RunElevated(const std::u16string& program, const std::u16string& parameters) override {
    started.push_back(u"elevated " + program + u"|" + parameters);
    return elevatedResult;
  }
  int OSMajorVersion() override { return major; }
};

// Only "cured" events fill status, index and max; the other events keep these defaults.
struct Event {
  std::u16string what;
  TZovCureStatus status = csIgnored;
  int index = -1, max = -1;
};

class ZovCureTest : public testing::Test {
 protected:
  SpyRegistry reg;
  ScratchDir dir;
  CureFiles& files = SystemCureFiles();
  ManualClock clock;
  QueueDispatcher ui;
  FakePrograms programs;
  std::vector<std::u16string> imports;     // cure files imported, as text
  // When unset, the importer reports success after recording the cure file's text.
  std::function<bool(const std::u16string&)> importHook;
  std::vector<Event> events;
  std::u16string backupFolder = JoinFolderName(dir.Text(), u"backup");
  // Adds the last character of dir.Text(), so junkFolder ends with the same trailing character as
  // dir.Text().
  std::u16string junkFolder = JoinFolderName(dir.Text(), u"junk") + dir.Text().substr(dir.Text().size() - 1);
  // Built from Services() while the fixture is constructed. Every member it points at is declared
  // earlier and so already exists, and its importer lambda captures this.
  TZovCure cure{Services()};

  TZovCureServices Services() {
    TZovCureServices s;
    s.Reg = &reg;
    s.Files = &files;
    s.Timing = &clock;
    s.Ui = &ui;
    s.Programs = &programs;
    s.Importer = [this](const std::u16string& file) {
      imports.push_back(FromLe(files.ReadAll(file).value_or("")));
      return importHook ? importHook(file) : true;
    };
    // The fixed time gives the backup name 03072024090502.reg and the index date "2024-03-07
    // 09:05:02".
    s.Now = [] { return TCureDateTime{2024, 3, 7, 9, 5, 2}; };
    // The temporary cure file goes here, and the optimisation test checks that no "regcure" file
    // is left behind.
    s.TempFolder = dir.Text();
    return s;
  }

  // The junk folder must exist before any junk item is cured. Each handler records its event in
  // arrival order.
  void SetUp() override {
    ASSERT_TRUE(files.CreateFolders(junkFolder));
    cure.SetBackupPath(backupFolder);
    cure.OnStarted = [this](TZovCure*) { events.push_back({u"started"}); };
    cure.OnFinished = [this](TZovCure*) { events.push_back({u"finished"}); };
    cure.OnAbort = [this](TZovCure*) { events.push_back({u"abort"}); };
    cure.OnCured = [this](const TZovScanedItem& item, TZovCureStatus status, int index, int max) {
      events.push_back({u"cured " + item.TopicName, status, index, max});
    };
    cure.OnTopicCured = [this](const std::u16string& topic, TTopicStatus status) {
      events.push_back({u"topic " + topic + (status == tsCured ? u" cured" : u" uncured")});
    };
  }

  // ValueCheck true with a value name asks for that one value to be deleted. RegKeyItem below
  // clears it and leaves the name empty, which the tests treat as deleting the whole key.
  static TZovScanedItem RegValue(std::u16string topic, std::u16string path, std::u16string name) {
    TZovScanedItem item;
    item.TopicName = std::move(topic);
    item.LocationStyle = lsRegistry;
    item.ScanedRoot = kHkcu;
    item.ScanedPath = std::move(path);
    item.ScanedSection = std::move(name);
    item.ValueCheck = true;
    item.Checked = true;
    return item;
  }
  static TZovScanedItem RegKeyItem(std::u16string topic, std::u16string path) {
    auto item = RegValue(std::move(topic), std::move(path), u"");
    item.ValueCheck = false;
    return item;
  }
  // Both root and path are the junk folder, and ScanedName is the file name inside it.
  TZovScanedItem Junk(std::u16string topic, std::u16string name) {
    TZovScanedItem item;
    item.TopicName = std::move(topic);
    item.LocationStyle = lsDisk;
    item.RuleStyle = rsJunkFile;
    item.ScanedRoot = item.ScanedPath = junkFolder;
    item.ScanedName = std::move(name);
    item.Checked = true;
    return item;
  }
  // ScanedName carries the wanted .reg line. It is rewritten into the cure file that is imported
  // at the end, so DWORD: becomes dword: and single backslashes are doubled.
  static TZovScanedItem Optimization(std::u16string topic, std::u16string path, std::u16string name,
                                     std::u16string wanted) {
    TZovScanedItem item;
    item.TopicName = std::move(topic);
    item.LocationStyle = lsRegistryItem;
    item.ScanedRoot = kHkcu;
    item.ScanedPath = std::move(path);
    item.ScanedSection = std::move(name);
    item.ScanedName = std::move(wanted);
    item.Checked = true;
    return item;
  }

  // StartCure must leave the cure running, and the run completes only as the queue dispatcher is
  // pumped here.
  void RunCure() {
    ASSERT_TRUE(cure.StartCure());
    EXPECT_TRUE(cure.IsRunning());
    ui.RunUntil([this] { return !cure.IsRunning(); });
  }
  std::u16string Backup() { return FromLe(files.ReadAll(cure.LastBackupFile()).value_or("")); }
  std::vector<TZovCureStatus> Statuses() {
    std::vector<TZovCureStatus> statuses;
    for (const auto& e : events)
      if (e.what.rfind(u"cured ", 0) == 0) statuses.push_back(e.status);
    return statuses;
  }
  std::vector<std::u16string> EventNames() {
    std::vector<std::u16string> names;
    for (const auto& e : events) names.push_back(e.what);
    return names;
  }
  void Put(std::u16string_view path, std::u16string_view name, const RegRawValue& value) {
    ASSERT_TRUE(reg.mem.OpenOrCreate(RegRoot::CurrentUser, path)->WriteRaw(name, value));
  }
  // UTF-16LE text plus a two-byte terminator; Dword(2) gives {2, 0, 0, 0}.
  static RegRawValue Sz(std::u16string_view text) {
    std::string b = Utf16LeBytes(text) + std::string(2, '\0');
    return {kRegSz, std::vector<uint8_t>(b.begin(), b.end())};
  }
  static RegRawValue Dword(uint32_t n) {
    return {kRegDword, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}};
  }
};

// T3 is unchecked and raises no event at all. Every other item is reported with its position in
// the full list, so T4 has index 4, and max is 7 throughout. A missing key, an absent file and an
// item with no location style are all ignored, while an absent value is uncured.
TEST_F(ZovCureTest, EachCheckedItemIsCuredAndReportedInOrder) {
  Put(u"S\\A", u"dead", Sz(u"C:\\gone.exe"));
  Put(u"S\\A", u"keep", Sz(u"x"));
  ASSERT_TRUE(files.WriteAllReplace(JoinFolderName(junkFolder, u"a.tmp"), "junk"));
  ASSERT_TRUE(files.WriteAllReplace(JoinFolderName(junkFolder, u"keep.tmp"), "not checked"));

  cure.AddMatchedItem(RegValue(u"T0", u"S\\A", u"dead"));        // deleted
  cure.AddMatchedItem(RegValue(u"T1", u"S\\Missing", u"v"));     // key gone: ignored
  cure.AddMatchedItem(RegValue(u"T2", u"S\\A", u"already gone")); // delete fails
  auto unchecked = Junk(u"T3", u"keep.tmp");
  unchecked.Checked = false;
  cure.AddMatchedItem(unchecked);
  cure.AddMatchedItem(Junk(u"T4", u"a.tmp"));    // deleted
  cure.AddMatchedItem(Junk(u"T5", u"none.tmp"));  // no longer there: ignored
  TZovScanedItem unknown;
  unknown.TopicName = u"T6";
  unknown.Checked = true;
  cure.AddMatchedItem(unknown);
  EXPECT_EQ(cure.ItemCount(), 7);
  EXPECT_EQ(cure.GetCheckedItem(), 6);

  RunCure();
  std::vector<std::u16string> expected{u"started"};
  for (const char16_t* t : {u"T0", u"T1", u"T2", u"T4", u"T5", u"T6"}) {
    expected.push_back(u"cured " + std::u16string(t));
    expected.push_back(u"topic " + std::u16string(t) + u" cured");
  }
  expected.push_back(u"finished");
  EXPECT_EQ(EventNames(), expected);
  std::map<std::u16string, std::pair<TZovCureStatus, int>> got;
  for (const auto& e : events)
    if (e.what.rfind(u"cured ", 0) == 0) {
      got[e.what.substr(6)] = {e.status, e.index};
      EXPECT_EQ(e.max, 7);
    }
  EXPECT_EQ(got[u"T0"], std::make_pair(csCured, 0));
  EXPECT_EQ(got[u"T1"], std::make_pair(csIgnored, 1));
  EXPECT_EQ(got[u"T2"], std::make_pair(csUncured, 2));
  EXPECT_EQ(got[u"T4"], std::make_pair(csCured, 4));
  EXPECT_EQ(got[u"T5"], std::make_pair(csIgnored, 5));
  EXPECT_EQ(got[u"T6"], std::make_pair(csIgnored, 6));

  EXPECT_FALSE(reg.mem.OpenRead(RegRoot::CurrentUser, u"S\\A")->ValueExists(u"dead"));
  EXPECT_TRUE(reg.mem.OpenRead(RegRoot::CurrentUser, u"S\\A")->ValueExists(u"keep"));
  EXPECT_FALSE(files.FileExists(JoinFolderName(junkFolder, u"a.tmp")));
  EXPECT_TRUE(files.FileExists(JoinFolderName(junkFolder, u"keep.tmp")));

  // The index line counts every matched item; the backup holds the one value that was deleted.
  auto index = ParseInfoRec(files.ReadAll(JoinFolderName(backupFolder, kInfoRecName)).value_or(""));
  // The count field 7 includes the unchecked item and every item that changed nothing.
  EXPECT_EQ(index, (std::vector<std::u16string>{u"2024-03-07 09:05:02,7,03072024090502.reg"}));
  EXPECT_EQ(cure.LastBackupFile(), JoinFolderName(backupFolder, u"03072024090502.reg"));
  // A .reg string writes each backslash twice, so the stored path appears in the file as
  // C:\\gone.exe.
  EXPECT_EQ(Backup(), u"Windows Registry Editor Version 5.00\r\n\r\n"
                      u"[HKEY_CURRENT_USER\\S\\A]\r\n\"dead\"=\"C:\\\\gone.exe\"\r\n\r\n");
  // The cure file is imported at the end even without optimisation items, then removed.
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0], u"Windows Registry Editor Version 5.00\r\n\r\n");
  // No sweep item was listed, so no program is started.
  EXPECT_TRUE(programs.started.empty());
}

// SetChecked with -1 or 40 does nothing, and GetMatchedItem(40) returns a default item with an
// empty topic. After Clear, new items are numbered from 0 again.
TEST_F(ZovCureTest, ItemListOperationsIgnoreIndexesOutOfRange) {
  for (int i = 0; i < 40; ++i) {
    std::u16string topic = u"T";
    topic += IntToText(i);
    cure.AddMatchedItem(Junk(topic, u"x"));
  }
  EXPECT_EQ(cure.ItemCount(), 40);
  cure.SetChecked(3, false);
  cure.SetChecked(-1, false);
  cure.SetChecked(40, false);
  EXPECT_EQ(cure.GetCheckedItem(), 39);
  EXPECT_FALSE(cure.GetMatchedItem(3).Checked);
  EXPECT_EQ(cure.GetMatchedItem(39).TopicName, u"T39");
  EXPECT_EQ(cure.GetMatchedItem(40).TopicName, u"");
  cure.Clear();
  EXPECT_EQ(cure.ItemCount(), 0);
  EXPECT_EQ(cure.GetCheckedItem(), 0);
  cure.AddMatchedItem(Junk(u"again", u"x"));
  EXPECT_EQ(cure.GetMatchedItem(0).TopicName, u"again");
  EXPECT_EQ(cure.GetMatchedItem(1).TopicName, u"");
}

TEST_F(ZovCureTest, PacingSpreadsTwelveSecondsOverTheItems) {
  struct Case {
    int items;
    uint32_t ms;
  } cases[] = {{1, 12000}, {7, 1714}, {8, 1500}, {64, 188}, {24000, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(CurePacingMs(c.items), c.ms) << c.items;

  // Unchecked items take their share too; each item waits in 40 ms steps until its share has passed.
  for (int i = 0; i < 7; ++i) {
    // The names none0 to none6 do not exist, so the one checked item is ignored and only the
    // pacing is measured.
    auto item = Junk(u"T", u"none" + IntToText(i));
    item.Checked = i == 0;
    cure.AddMatchedItem(item);
  }
  RunCure();
  EXPECT_EQ(clock.TotalSleptMs(), 7u * 1720u);  // 43 steps of 40 ms reach 1714
}

TEST_F(ZovCureTest, OneItemWaitsUntilTwelveSecondsHavePassed) {
  cure.AddMatchedItem(Junk(u"T", u"none"));
  RunCure();
  // 300 steps of 40 ms make exactly 12000, so no step overshoots here.
  EXPECT_EQ(clock.TotalSleptMs(), 12000u);
  EXPECT_EQ(EventNames().back(), u"finished");
}

TEST_F(ZovCureTest, EveryChangeIsInTheBackupFileBeforeItIsMade) {
  Put(u"S\\A", u"one", Sz(u"1"));
  Put(u"S\\A", u"two", Dword(2));
  // The value holds "a", then the empty string that ends the list, in 6 bytes; the backup is
  // expected to write it as hex(7).
  Put(u"S\\K", u"m", {kRegMultiSz, {'a', 0, 0, 0, 0, 0}});
  Put(u"S\\K\\Sub", u"", Sz(u"d"));
  cure.AddMatchedItem(RegValue(u"T0", u"S\\A", u"one"));
  cure.AddMatchedItem(RegKeyItem(u"T1", u"S\\K"));
  cure.AddMatchedItem(RegValue(u"T2", u"S\\A", u"two"));
  std::vector<std::pair<std::u16string, std::u16string>> seen;  // change, backup on disk at that moment
  // Setup wrote through reg.mem and never reached onChange, so seen holds only the cure's own
  // changes, each paired with the backup text at that moment.
  reg.onChange = [&](const std::u16string& what) { seen.push_back({what, Backup()}); };

  RunCure();
  std::u16string header = u"Windows Registry Editor Version 5.00\r\n\r\n";
  std::u16string b0 = u"[HKEY_CURRENT_USER\\S\\A]\r\n\"one\"=\"1\"\r\n\r\n";
  // The whole key, its subkey included, forms a single block with one closing blank line, and the
  // default value is written as @.
  std::u16string b1 = u"[HKEY_CURRENT_USER\\S\\K]\r\n\"m\"=hex(7):61,00,00,00,00,00\r\n"
                      u"[HKEY_CURRENT_USER\\S\\K\\Sub]\r\n@=\"d\"\r\n\r\n";
  std::u16string b2 = u"[HKEY_CURRENT_USER\\S\\A]\r\n\"two\"=dword:00000002\r\n\r\n";
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, u"delete value S\\A:one");
  EXPECT_EQ(seen[0].second, header + b0);
  // One key deletion covers S\K and its subkey, so no separate change is reported for Sub.
  EXPECT_EQ(seen[1].first, u"delete key S\\K");
  EXPECT_EQ(seen[1].second, header + b0 + b1);
  EXPECT_EQ(seen[2].first, u"delete value S\\A:two");
  EXPECT_EQ(seen[2].second, header + b0 + b1 + b2);
  // Three registry items give three changes; the whole key counts once, although it spans two key
  // headers.
  EXPECT_EQ(CountBackupChanges(files.ReadAll(cure.LastBackupFile()).value_or("")), 3);
  EXPECT_FALSE(reg.mem.KeyExists(RegRoot::CurrentUser, u"S\\K"));
}

TEST_F(ZovCureTest, NothingChangesWhenTheBackupCannotBeWritten) {
  Put(u"S\\A", u"v", Sz(u"1"));
  Put(u"S\\K", u"v", Sz(u"1"));
  ASSERT_TRUE(files.WriteAllReplace(JoinFolderName(junkFolder, u"a.tmp"), "x"));
  cure.AddMatchedItem(RegValue(u"T0", u"S\\A", u"v"));
  cure.AddMatchedItem(RegKeyItem(u"T1", u"S\\K"));
  cure.AddMatchedItem(Optimization(u"T2", u"S\\A", u"v", u"\"v\"=\"2\""));
  cure.AddMatchedItem(Junk(u"T3", u"a.tmp"));  // needs no registry backup
  // A file where the backup folder should be: neither the index nor the backup can be written.
  ASSERT_TRUE(files.WriteAllReplace(backupFolder, "in the way"));
  EXPECT_FALSE(cure.StartCure());
  EXPECT_FALSE(cure.IsRunning());
  EXPECT_TRUE(events.empty());

  // The index can be written but the backup file cannot: every registry item stays as it is.
  ASSERT_TRUE(files.RemoveFile(backupFolder));
  ASSERT_TRUE(files.CreateFolders(backupFolder));
  // A folder with the backup file's name blocks only the backup file. All three registry items,
  // the optimisation included, then end uncured, while the junk file still goes.
  ASSERT_TRUE(files.CreateFolders(JoinFolderName(backupFolder, u"03072024090502.reg")));  // a folder in the way
  ASSERT_TRUE(cure.StartCure());
  ui.RunUntil([this] { return !cure.IsRunning(); });
  EXPECT_EQ(Statuses(), (std::vector<TZovCureStatus>{csUncured, csUncured, csUncured, csCured}));
  EXPECT_TRUE(reg.mem.OpenRead(RegRoot::CurrentUser, u"S\\A")->ValueExists(u"v"));
  EXPECT_TRUE(reg.mem.KeyExists(RegRoot::CurrentUser, u"S\\K"));
  // The cure file is still imported once, but without the optimisation's line.
  EXPECT_TRUE(imports.size() == 1 && imports[0].find(u"\"v\"=\"2\"") == std::u16string::npos);
}

// Both runs get the same fixed time. The second backup takes the next second's name, so the first
// file keeps its content and the index gains a second line.
TEST_F(ZovCureTest, ASecondRunInTheSameSecondKeepsTheFirstBackup) {
  Put(u"S\\A", u"a", Sz(u"1"));
  Put(u"S\\A", u"b", Sz(u"2"));
  cure.AddMatchedItem(RegValue(u"T0", u"S\\A", u"a"));
  RunCure();
  std::u16string first = cure.LastBackupFile();
  std::u16string firstContent = Backup();
  cure.Clear();
  cure.AddMatchedItem(RegValue(u"T1", u"S\\A", u"b"));
  RunCure();
  EXPECT_NE(cure.LastBackupFile(), first);
  EXPECT_EQ(FromLe(files.ReadAll(first).value_or("")), firstContent);
  auto index = ParseInfoRec(files.ReadAll(JoinFolderName(backupFolder, kInfoRecName)).value_or(""));
  EXPECT_EQ(index, (std::vector<std::u16string>{u"2024-03-07 09:05:02,1,03072024090502.reg",
                                                u"2024-03-07 09:05:03,1,03072024090503.reg"}));
}

// The backup keeps the old data of a value that existed and writes "=-" for each value that did
// not, so a restore removes the values the cure adds. The items themselves report ignored, because
// the change happens by importing the cure file.
TEST_F(ZovCureTest, OptimizationItemsBackUpTheValueOrItsAbsenceAndFillTheCureFile) {
  Put(u"S\\O", u"Existing", Dword(5));
  cure.AddMatchedItem(Optimization(u"T0", u"S\\O", u"Existing", u"\"Existing\"=DWORD:00000001"));
  cure.AddMatchedItem(Optimization(u"T1", u"S\\O", u"New", u"\"New\"=\"C:\\Temp\""));
  cure.AddMatchedItem(Optimization(u"T2", u"S\\NoKey", u"", u"@=\"x\""));
  RunCure();
  EXPECT_EQ(Backup(), u"Windows Registry Editor Version 5.00\r\n\r\n"
                      u"[HKEY_CURRENT_USER\\S\\O]\r\n\"Existing\"=dword:00000005\r\n\r\n"
                      u"[HKEY_CURRENT_USER\\S\\O]\r\n\"New\"=-\r\n\r\n"
                      u"[HKEY_CURRENT_USER\\S\\NoKey]\r\n@=-\r\n\r\n");
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0], u"Windows Registry Editor Version 5.00\r\n\r\n"
                        u"[HKEY_CURRENT_USER\\S\\O]\r\n\"Existing\"=dword:00000001\r\n\r\n"
                        u"[HKEY_CURRENT_USER\\S\\O]\r\n\"New\"=\"C:\\\\Temp\"\r\n\r\n"
                        u"[HKEY_CURRENT_USER\\S\\NoKey]\r\n@=\"x\"\r\n\r\n");
  EXPECT_EQ(Statuses(), std::vector<TZovCureStatus>(3, csIgnored));
  // The temporary cure file is gone.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().rfind("regcure", 0), std::string::npos);
}

TEST_F(ZovCureTest, SweepItemStartsTheHelperWithItsArgumentAsOneArgument) {
  auto sweep = Junk(u"S", u"sweephelper.exe");
  sweep.RuleStyle = rsSweepHelper;
  sweep.ScanedRoot = u"C:\\Program Files\\Q\\sweephelper.exe";
  // The text after the first line is the argument. It is passed as one quoted argument with its
  // inner quotes escaped by a backslash.
  sweep.RuleParams = u"rsSweepHelper\r\nbrowsers & \"history\"";
  cure.AddMatchedItem(sweep);
  RunCure();
  programs.major = 10;
  RunCure();
  ASSERT_EQ(programs.started.size(), 2u);
  // With OS major 6 the program runs directly: the command line starts with the quoted program
  // path, and the working folder is empty. With major 10 it runs elevated and receives only the
  // quoted argument.
  EXPECT_EQ(programs.started[0],
            u"run C:\\Program Files\\Q\\sweephelper.exe|\"C:\\Program Files\\Q\\sweephelper.exe\" "
            u"\"browsers & \\\"history\\\"\"|");
  EXPECT_EQ(programs.started[1], u"elevated C:\\Program Files\\Q\\sweephelper.exe|\"browsers & \\\"history\\\"\"");
  // events[0] is "started", so events[1] is the sweep item's own report from the first run.
  EXPECT_EQ(events[1].status, csIgnored);
}

// A sweep item without an argument line ends the run. T0 stays cured, the sweep and T2 raise no
// item event, and nothing is imported. "finished" is still raised, and the backup holds T0's
// single change.
TEST_F(ZovCureTest, AnItemErrorEndsTheRunButTheClosingStepsStillRun) {
  Put(u"S\\A", u"a", Sz(u"1"));
  Put(u"S\\A", u"b", Sz(u"2"));
  auto sweep = Junk(u"S", u"sweephelper.exe");
  sweep.RuleStyle = rsSweepHelper;
  sweep.RuleParams = u"rsSweepHelper";  // no argument line
  cure.AddMatchedItem(RegValue(u"T0", u"S\\A", u"a"));
  cure.AddMatchedItem(sweep);
  cure.AddMatchedItem(RegValue(u"T2", u"S\\A", u"b"));
  RunCure();
  EXPECT_EQ(EventNames(), (std::vector<std::u16string>{u"started", u"cured T0", u"topic T0 cured", u"finished"}));
  EXPECT_TRUE(imports.empty());
  EXPECT_TRUE(reg.mem.OpenRead(RegRoot::CurrentUser, u"S\\A")->ValueExists(u"b"));
  EXPECT_EQ(CountBackupChanges(files.ReadAll(cure.LastBackupFile()).value_or("")), 1);

  // A declined elevation prompt ends the run the same way.
  events.clear();
  cure.Clear();
  sweep.RuleParams = u"rsSweepHelper\r\narg";
  cure.AddMatchedItem(sweep);
  cure.AddMatchedItem(RegValue(u"T2", u"S\\A", u"b"));
  programs.major = 10;
  programs.elevatedResult = false;
  RunCure();
  EXPECT_EQ(EventNames(), (std::vector<std::u16string>{u"started", u"finished"}));
  EXPECT_TRUE(reg.mem.OpenRead(RegRoot::CurrentUser, u"S\\A")->ValueExists(u"b"));
}

TEST_F(ZovCureTest, AbortStopsBeforeTheNextItemAndSkipsTheImport) {
  for (int i = 0; i < 4; ++i) {
    Put(u"S\\A", u"v" + IntToText(i), Sz(u"x"));
    cure.AddMatchedItem(RegValue(u"T" + IntToText(i), u"S\\A", u"v" + IntToText(i)));
  }
  // Wraps the fixture's handler so events are still recorded, then aborts once the second item
  // (index 1) has been reported.
  auto onCured = cure.OnCured;
  cure.OnCured = [&](const TZovScanedItem& item, TZovCureStatus s, int index, int max) {
    onCured(item, s, index, max);
    if (index == 1) cure.Abort();
  };
  ASSERT_TRUE(cure.StartCure());
  // Abort works on the worker copied at start; the handler copy in the worker still raises.
  ui.RunUntil([this] { return !cure.IsRunning(); });
  EXPECT_EQ(EventNames(), (std::vector<std::u16string>{u"started", u"cured T0", u"topic T0 cured", u"cured T1",
                                                       u"topic T1 cured", u"abort", u"finished"}));
  EXPECT_TRUE(imports.empty());
  EXPECT_EQ(CountBackupChanges(files.ReadAll(cure.LastBackupFile()).value_or("")), 2);
  EXPECT_TRUE(reg.mem.OpenRead(RegRoot::CurrentUser, u"S\\A")->ValueExists(u"v2"));
  // The item being cured finished its pacing share before the abort was noticed.
  EXPECT_EQ(clock.TotalSleptMs(), 2u * 3000u);
}

// Paths that are empty or consist only of separators, and the short root "HKCU", all end uncured.
// Nothing is backed up, and S\K remains.
TEST_F(ZovCureTest, WholeKeyDeletionsNeverReachBeyondTheKeyNamed) {
  Put(u"S\\K", u"v", Sz(u"1"));
  for (const char16_t* path : {u"", u"\\", u"\\\\"}) cure.AddMatchedItem(RegKeyItem(u"Root", path));
  auto shortRoot = RegKeyItem(u"Short", u"S\\K");
  shortRoot.ScanedRoot = u"HKCU";
  cure.AddMatchedItem(shortRoot);
  RunCure();
  EXPECT_TRUE(reg.mem.KeyExists(RegRoot::CurrentUser, u"S\\K"));
  EXPECT_EQ(Statuses(), std::vector<TZovCureStatus>(4, csUncured));
  EXPECT_EQ(CountBackupChanges(files.ReadAll(cure.LastBackupFile()).value_or("")), 0);
}

TEST_F(ZovCureTest, JunkNamesThatLeaveTheFolderAreRefused) {
  ASSERT_TRUE(files.WriteAllReplace(JoinFolderName(dir.Text(), u"outside.tmp"), "x"));
  // Names that climb out with either separator, the bare "..", and an empty name are all refused
  // as uncured, and the file outside the folder stays.
  for (const char16_t* name : {u"..\\outside.tmp", u"../outside.tmp", u"..", u""}) cure.AddMatchedItem(Junk(u"J", name));
  RunCure();
  EXPECT_TRUE(files.FileExists(JoinFolderName(dir.Text(), u"outside.tmp")));
  EXPECT_EQ(Statuses(), std::vector<TZovCureStatus>(4, csUncured));
}

}  // namespace

namespace {

// Runs a full cure, with the cure file applied to the same in-memory registry, then restores the
// one backup through a restore center. The snapshot of S afterwards must equal the one taken
// first, so the value added by the optimisation is removed again.
TEST_F(ZovCureTest, RestoringTheBackupGivesEveryValueAndKeyBackExactly) {
  Put(u"S\\K", u"", Sz(u"default"));
  Put(u"S\\K", u"multi", {kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}});
  Put(u"S\\K", u"qword", {kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}});
  Put(u"S\\K", u"expand", {kRegExpandSz, {'%', 0, 'X', 0, '%', 0, 0, 0}});
  Put(u"S\\K", u"none", {kRegNone, {}});
  Put(u"S\\K", u"quote\"back\\slash", Sz(u"a\"b\\c"));
  Put(u"S\\K\\Sub", u"d", Dword(7));
  ASSERT_TRUE(reg.mem.OpenOrCreate(RegRoot::CurrentUser, u"S\\K\\Sub\\Empty"));
  ASSERT_TRUE(reg.mem.OpenOrCreate(RegRoot::CurrentUser, u"S\\K\\Empty2"));
  Put(u"S\\V", u"bin", {kRegBinary, {0, 255}});
  Put(u"S\\V", u"str", Sz(u"C:\\x"));
  Put(u"S\\O", u"Old", Dword(5));
  const RegSnapshot before = TakeRegSnapshot(reg.mem, RegRoot::CurrentUser, u"S");

  cure.AddMatchedItem(RegKeyItem(u"T0", u"S\\K"));
  cure.AddMatchedItem(RegValue(u"T1", u"S\\V", u"bin"));
  cure.AddMatchedItem(RegValue(u"T2", u"S\\V", u"str"));
  cure.AddMatchedItem(Optimization(u"T3", u"S\\O", u"Old", u"\"Old\"=dword:00000001"));
  cure.AddMatchedItem(Optimization(u"T4", u"S\\O", u"Added", u"\"Added\"=\"1\""));
  // Index 2 is T2, the "str" value, which therefore stays untouched.
  cure.SetChecked(2, false);
  // The cure file is applied through the real importer, to the same registry.
  bool applied = false;
  importHook = [&](const std::u16string& file) { return applied = ImportRegFile(file, reg.mem); };
  RunCure();
  ASSERT_TRUE(applied);
  RegSnapshot cured = TakeRegSnapshot(reg.mem, RegRoot::CurrentUser, u"S");
  EXPECT_EQ(cured.count(u"K"), 0u);
  EXPECT_EQ(cured[u"V"].count(u"bin"), 0u);
  EXPECT_EQ(cured[u"V"].count(u"str"), 1u);  // left unchecked
  // The optimisation set Old to dword 1, stored as the four bytes 1, 0, 0, 0.
  EXPECT_EQ(cured[u"O"][u"Old"].second, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(cured[u"O"].count(u"Added"), 1u);

  int resets = 0;
  TRestoreCenterConfig config;
  config.BackupFolder = backupFolder;
  config.MaxBackup = 20;
  config.Importer = [&](const std::u16string& file) { return ImportRegFile(file, reg.mem); };
  config.ResetTopicStatus = [&] { ++resets; };
  TRestoreCenter center(files, config);
  ASSERT_TRUE(center.Load());
  ASSERT_EQ(center.Rows().size(), 1u);
  EXPECT_EQ(center.Rows()[0].Changes, 4);  // one per cured registry item, the whole key included
  EXPECT_EQ(center.Restore(0), TRestoreOutcome::Restored);
  EXPECT_EQ(resets, 1);
  const RegSnapshot restored = TakeRegSnapshot(reg.mem, RegRoot::CurrentUser, u"S");
  EXPECT_EQ(restored, before);
}

}  // namespace
