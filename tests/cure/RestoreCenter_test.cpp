// The restore center's list, pruning, deletion, restore and restore-point commands against real files in
// a scratch folder.
#include <map>

#include "cure/BackupBlocks.h"
#include "cure/BackupIndex.h"
#include "cure/CureFiles.h"
#include "cure/CurePrograms.h"
#include "cure/sysrestore.h"
#include "cure/uRestore.h"
#include "support/TestSupport.h"

namespace {

// A backup file with `changes` one-value blocks.
std::string BackupWithChanges(int changes) {
  // The header comes first, then one UTF-16LE value block per change, with the values named v0, v1
  // and so on. With zero changes the file holds the header only.
  std::string bytes = RegFileHeaderBytes();
  for (int i = 0; i < changes; ++i)
    bytes += Utf16LeBytes(ValueBlock(u"HKEY_CURRENT_USER", u"Software\\X", u"\"v" + IntToText(i) + u"\"=dword:00000001"));
  return bytes;
}

// Uses the scratch folder as the backup folder with real files. The importer and topic-reset
// callbacks only record their calls, and importResult decides what the importer reports.
class RestoreCenterTest : public testing::Test {
 protected:
  ScratchDir dir;
  CureFiles& files = SystemCureFiles();
  // dir is declared before this member, so it is already constructed when its text is read here;
  // reordering the members would break that.
  std::u16string folder = dir.Text();
  std::vector<std::u16string> imported;
  bool importResult = true;
  int resets = 0;

  std::u16string Path(std::u16string_view name) { return JoinFolderName(folder, name); }
  // Builds the file name from day, month, year, hour 12 and a minute padded to two digits: Name(4)
  // is "01012020120400.reg". Values only stay well-formed for n up to 59.
  std::u16string Name(int n) { return u"0101202012" + std::u16string(n < 10 ? u"0" : u"") + IntToText(n) + u"00.reg"; }
  // Line(4) is "2020-01-01 12:04:00,5,01012020120400.reg". The count field is always 5, and rows
  // are expected to show the number of blocks in the file instead (1 or 2 in the listing test).
  std::u16string Line(int n) { return u"2020-01-01 12:" + std::u16string(n < 10 ? u"0" : u"") + IntToText(n) + u":00,5," + Name(n); }

  // Index lines 1..count, oldest first, each with a backup file of `changes(n)` blocks (negative: no file).
  void MakeBackups(int count, const std::function<int(int)>& changes) {
    std::vector<std::u16string> lines;
    for (int n = 1; n <= count; ++n) {
      lines.push_back(Line(n));
      if (changes(n) >= 0) {
        ASSERT_TRUE(files.WriteAllReplace(Path(Name(n)), BackupWithChanges(changes(n))));
      }
    }
    ASSERT_TRUE(files.WriteAllReplace(Path(kInfoRecName), SerializeInfoRec(lines)));
  }

  // MaxBackup is the limit that Load prunes to. A value of 0 means no limit, as the later test
  // shows.
  TRestoreCenter Center(int maxBackup) {
    TRestoreCenterConfig config;
    config.BackupFolder = folder;
    config.MaxBackup = maxBackup;
    config.Importer = [this](const std::u16string& file) {
      imported.push_back(file);
      return importResult;
    };
    config.ResetTopicStatus = [this] { ++resets; };
    return TRestoreCenter(files, config);
  }

  // A missing index reads as empty text, which parses to no lines.
  std::vector<std::u16string> IndexOnDisk() { return ParseInfoRec(files.ReadAll(Path(kInfoRecName)).value_or("")); }
};

// Backup 2 (header only) and backup 3 (no file) give no rows, and neither does the field-less
// line. That leaves 4 and then 1, newest first, while the index on disk keeps every line, the
// garbage one included.
TEST_F(RestoreCenterTest, ListsNewestFirstWithChangeCountsAndSkipsEmptyAndMissingBackups) {
  // 1: two changes, 2: header only, 3: missing file, 4: one change, plus a malformed line.
  MakeBackups(4, [](int n) { return std::map<int, int>{{1, 2}, {2, 0}, {3, -1}, {4, 1}}[n]; });
  auto lines = IndexOnDisk();
  lines.push_back(u"garbage without fields");
  ASSERT_TRUE(files.WriteAllReplace(Path(kInfoRecName), SerializeInfoRec(lines)));

  auto center = Center(20);
  ASSERT_TRUE(center.Load());
  ASSERT_EQ(center.Rows().size(), 2u);
  EXPECT_EQ(center.Rows()[0].DateTime, u"2020-01-01 12:04:00");
  EXPECT_EQ(center.Rows()[0].Changes, 1);
  EXPECT_EQ(center.Rows()[0].BackupFile, Path(Name(4)));
  EXPECT_EQ(center.Rows()[1].Changes, 2);
  EXPECT_EQ(center.BackupFileNames(), (std::vector<std::u16string>{Path(Name(4)), Path(Name(1))}));
  EXPECT_EQ(IndexOnDisk(), lines);  // nothing pruned, every line kept
}

// With 25 backups and a maximum of 20, backups 1 to 5 lose both their file and their line. The
// rows run from 25 down to 6, and the index now starts at Line(6).
TEST_F(RestoreCenterTest, PrunesBackupsBeyondTheMaximumOldestFirst) {
  MakeBackups(25, [](int) { return 1; });
  auto center = Center(20);
  ASSERT_TRUE(center.Load());
  EXPECT_EQ(center.Rows().size(), 20u);
  EXPECT_EQ(center.Rows().front().BackupFile, Path(Name(25)));
  EXPECT_EQ(center.Rows().back().BackupFile, Path(Name(6)));
  for (int n = 1; n <= 25; ++n) EXPECT_EQ(files.FileExists(Path(Name(n))), n > 5) << n;
  auto index = IndexOnDisk();
  ASSERT_EQ(index.size(), 20u);
  EXPECT_EQ(index.front(), Line(6));
  // Each row still points at its own line after the removal.
  for (const auto& row : center.Rows()) EXPECT_NE(index[row.InfoLine].find(NameOfPath(row.BackupFile)), std::u16string::npos);
}

TEST_F(RestoreCenterTest, MissingFilesStillTakeTheirPlaceUnderTheMaximumAndKeepTheirLine) {
  MakeBackups(4, [](int n) { return n == 4 ? -1 : 1; });  // newest has no file
  auto center = Center(2);
  ASSERT_TRUE(center.Load());
  ASSERT_EQ(center.Rows().size(), 1u);
  EXPECT_EQ(center.Rows()[0].BackupFile, Path(Name(3)));
  EXPECT_FALSE(files.FileExists(Path(Name(1))));
  EXPECT_FALSE(files.FileExists(Path(Name(2))));
  EXPECT_EQ(IndexOnDisk(), (std::vector<std::u16string>{Line(3), Line(4)}));
}

TEST_F(RestoreCenterTest, AMissingMaximumSettingDeletesNothing) {
  MakeBackups(3, [](int) { return 1; });
  // A maximum of 0 means no limit, so all three backups stay.
  auto center = Center(0);
  ASSERT_TRUE(center.Load());
  EXPECT_EQ(center.Rows().size(), 3u);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(files.FileExists(Path(Name(n))));
}

// With no index present, Load succeeds and creates an empty index; the "x" fallback shows the file
// exists and is empty.
TEST_F(RestoreCenterTest, AnAbsentIndexIsCreatedEmpty) {
  auto center = Center(20);
  ASSERT_TRUE(center.Load());
  EXPECT_TRUE(center.Rows().empty());
  EXPECT_TRUE(files.FileExists(Path(kInfoRecName)));
  EXPECT_EQ(files.ReadAll(Path(kInfoRecName)).value_or("x"), "");
}

// Rows run newest first as 3, 2, 1, so row 1 is backup 2. After the deletion the rows are 3 and 1,
// and row 1 must now point at Line(1), which sits first in the shortened index.
TEST_F(RestoreCenterTest, DeletingTheSecondRowRemovesExactlyItsFileAndLine) {
  MakeBackups(3, [](int) { return 1; });
  auto center = Center(20);
  ASSERT_TRUE(center.Load());
  EXPECT_EQ(center.DeleteBackup(1), TRestoreOutcome::Deleted);
  EXPECT_FALSE(files.FileExists(Path(Name(2))));
  EXPECT_TRUE(files.FileExists(Path(Name(1))));
  EXPECT_TRUE(files.FileExists(Path(Name(3))));
  EXPECT_EQ(IndexOnDisk(), (std::vector<std::u16string>{Line(1), Line(3)}));
  ASSERT_EQ(center.Rows().size(), 2u);
  EXPECT_EQ(center.BackupFileNames(), (std::vector<std::u16string>{Path(Name(3)), Path(Name(1))}));
  // The remaining rows still name their own lines: deleting the last row now removes line 1.
  EXPECT_EQ(center.DeleteBackup(1), TRestoreOutcome::Deleted);
  EXPECT_EQ(IndexOnDisk(), (std::vector<std::u16string>{Line(3)}));
}

TEST_F(RestoreCenterTest, DeletingKeepsALineAnotherProcessAddedAfterTheListWasBuilt) {
  MakeBackups(2, [](int) { return 1; });
  auto center = Center(20);
  ASSERT_TRUE(center.Load());
  // A cure elsewhere finishes while the list is open.
  ASSERT_TRUE(files.WriteAllReplace(Path(Name(3)), BackupWithChanges(1)));
  ASSERT_TRUE(AppendInfoRecLine(files, folder, Line(3)));
  EXPECT_EQ(center.DeleteBackup(1), TRestoreOutcome::Deleted);  // the older one, line 1
  EXPECT_EQ(IndexOnDisk(), (std::vector<std::u16string>{Line(2), Line(3)}));
  EXPECT_EQ(center.DeleteBackup(0), TRestoreOutcome::Deleted);  // the row still finds its own line
  EXPECT_EQ(IndexOnDisk(), (std::vector<std::u16string>{Line(3)}));
}

// Even when the file has already been removed elsewhere, the deletion reports Deleted and removes
// both the row and the line.
TEST_F(RestoreCenterTest, DeletingABackupWhoseFileIsAlreadyGoneStillRemovesRowAndLine) {
  MakeBackups(2, [](int) { return 1; });
  auto center = Center(20);
  ASSERT_TRUE(center.Load());
  ASSERT_TRUE(files.RemoveFile(Path(Name(2))));
  EXPECT_EQ(center.DeleteBackup(0), TRestoreOutcome::Deleted);
  EXPECT_EQ(IndexOnDisk(), (std::vector<std::u16string>{Line(1)}));
  EXPECT_EQ(center.Rows().size(), 1u);
}

// An index of -1 gives NoSelection without calling the importer. Restore(1) imports the older
// backup, Name(1), and resets topics once. A failing import gives RestoreFailed and no further
// reset.
TEST_F(RestoreCenterTest, RestoreImportsTheRowsFileAndResetsTopicsOnlyOnSuccess) {
  MakeBackups(2, [](int) { return 1; });
  auto center = Center(20);
  ASSERT_TRUE(center.Load());

  EXPECT_EQ(center.Restore(-1), TRestoreOutcome::NoSelection);
  EXPECT_EQ(center.DeleteBackup(-1), TRestoreOutcome::NoSelection);
  EXPECT_TRUE(imported.empty());
  EXPECT_EQ(resets, 0);

  EXPECT_EQ(center.Restore(1), TRestoreOutcome::Restored);
  EXPECT_EQ(imported, (std::vector<std::u16string>{Path(Name(1))}));
  EXPECT_EQ(resets, 1);

  importResult = false;
  EXPECT_EQ(center.Restore(0), TRestoreOutcome::RestoreFailed);
  EXPECT_EQ(resets, 1);
  // The backup and its line remain after a restore.
  EXPECT_TRUE(files.FileExists(Path(Name(1))));
  EXPECT_EQ(IndexOnDisk().size(), 2u);
  EXPECT_EQ(RestoreMessageKey(TRestoreOutcome::Restored), u"MSGBox.RestoreSuccessed");
  EXPECT_EQ(RestoreMessageKey(TRestoreOutcome::RestoreFailed), u"MSGBox.RestoreFailed");
  EXPECT_EQ(RestoreMessageKey(TRestoreOutcome::NoSelection), u"MSGBox.NoRestoreSelected");
}

// Records each call and hands out sequence 42, so the "end 42" entry shows that End receives the
// sequence Begin returned.
class FakeRestorePoints final : public RestorePointApi {
 public:
  bool beginResult = true, endResult = true;
  std::vector<std::u16string> calls;
  bool Begin(const std::u16string& description, int64_t& sequence) override {
    calls.push_back(u"begin " + description);
    sequence = 42;
    return beginResult;
  }
  bool End(int64_t sequence) override {
    calls.push_back(u"end " + IntToText(sequence));
    return endResult;
  }
};

// If Begin fails, End is never called (one call). If End fails, the outcome is still
// RestorePointFailed after two calls. The description passed to Begin is the given name with "
// Restore point" appended.
TEST_F(RestoreCenterTest, RestorePointBeginsAndEndsWithTheSequenceNumber) {
  auto center = Center(20);
  struct Case {
    bool begin, end;
    TRestoreOutcome outcome;
    size_t calls;
  } cases[] = {{true, true, TRestoreOutcome::RestorePointCreated, 2},
               {false, true, TRestoreOutcome::RestorePointFailed, 1},
               {true, false, TRestoreOutcome::RestorePointFailed, 2}};
  for (const auto& c : cases) {
    FakeRestorePoints api;
    api.beginResult = c.begin;
    api.endResult = c.end;
    EXPECT_EQ(center.CreateRestorePoint(api, u"Quellon"), c.outcome);
    ASSERT_EQ(api.calls.size(), c.calls);
    EXPECT_EQ(api.calls[0], u"begin Quellon Restore point");
    if (c.calls > 1) {
      EXPECT_EQ(api.calls[1], u"end 42");
    }
  }
  EXPECT_EQ(RestoreMessageKey(TRestoreOutcome::RestorePointFailed), u"Cannot create restore point.");
}

// Records each start as program|command line|folder and always succeeds; the OS major version is
// fixed at 6.
class FakePrograms final : public ProgramStarter {
 public:
  std::vector<std::u16string> started;
  bool RunProgram(const std::u16string& program, const std::u16string& commandLine,
                  const std::u16string& folder) override {
    started.push_back(program + u"|" + commandLine + u"|" + folder);
    return true;
  }
  bool RunElevated(const std::u16string& program, const std::u16string& parameters) override {
    started.push_back(u"elevated " + program + u"|" + parameters);
    return true;
  }
  int OSMajorVersion() override { return 6; }
};

// The scratch folder serves as the system folder. Without an rstrui.exe nothing starts. Once a
// file of that name exists, it is run with an empty command line and that folder as its working
// folder.
TEST_F(RestoreCenterTest, SystemRestoreToolIsLookedForInRestoreThenInTheSystemFolder) {
  auto center = Center(20);
  FakePrograms programs;
  EXPECT_EQ(center.ViewSystemRestore(programs, folder), TRestoreOutcome::NoRestoreTool);
  EXPECT_TRUE(programs.started.empty());

  ASSERT_TRUE(files.WriteAllReplace(Path(u"rstrui.exe"), "MZ"));
  EXPECT_EQ(center.ViewSystemRestore(programs, folder), TRestoreOutcome::RestoreToolStarted);
  ASSERT_EQ(programs.started.size(), 1u);
  EXPECT_EQ(programs.started[0], Path(u"rstrui.exe") + u"||" + folder);
}

// Each missing piece of the restore-point library has its own text, and a successful bind gives an
// empty text.
TEST(SystemRestoreBinding, FailureTextsNameWhatIsMissing) {
  EXPECT_EQ(SrBindFailureText(SrBindResult::LibraryMissing), u"System Restore Interface Not Present.");
  EXPECT_EQ(SrBindFailureText(SrBindResult::NoSetRestorePoint), u"Did not find SRSetRestorePointW");
  EXPECT_EQ(SrBindFailureText(SrBindResult::NoRemoveRestorePoint), u"Did not find SRRemoveRestorePoint");
  EXPECT_EQ(SrBindFailureText(SrBindResult::Bound), u"");
}

}  // namespace
