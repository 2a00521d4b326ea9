// The crash-test switch: the process stops hard after N cured items, and the backup on disk then holds
// exactly the changes made so far.
#include "cure/BackupIndex.h"
#include "cure/CureFiles.h"
#include "cure/ZovCure.h"
#include "platform/Clock.h"
#include "platform/MemoryRegistry.h"
#include "platform/UiDispatcher.h"
#include "support/TestSupport.h"

namespace {

// Runs in the death-test child process: five registry items and a switch set to stop after 2. If
// StartCure fails the child exits with 1, and if the run ends normally it exits with 0. Both
// differ from the expected 86, so any path other than the kill switch fails the check; _Exit also
// skips destructors and exit handlers.
void CureUntilKilled(const std::u16string& backupFolder, const std::u16string& temp) {
  MemoryRegistry reg;
  ManualClock clock;
  QueueDispatcher ui;
  TZovCureServices s;
  s.Reg = &reg;
  s.Files = &SystemCureFiles();
  s.Timing = &clock;
  s.Ui = &ui;
  // The fixed time names the backup 01022024030405.reg (month, day, year, hours, minutes,
  // seconds), which the parent process reads after the child exits.
  s.Now = [] { return TCureDateTime{2024, 1, 2, 3, 4, 5}; };
  s.TempFolder = temp;
  s.KillAfterItems = 2;
  TZovCure cure(s);
  cure.SetBackupPath(backupFolder);
  for (int i = 0; i < 5; ++i) {
    reg.OpenOrCreate(RegRoot::CurrentUser, u"S\\A")->WriteString(u"v" + IntToText(i), u"x");
    TZovScanedItem item;
    item.LocationStyle = lsRegistry;
    item.ScanedRoot = u"HKEY_CURRENT_USER";
    item.ScanedPath = u"S\\A";
    item.ScanedSection = u"v" + IntToText(i);
    item.ValueCheck = true;
    item.Checked = true;
    cure.AddMatchedItem(item);
  }
  if (!cure.StartCure()) std::_Exit(1);
  ui.RunUntil([&] { return !cure.IsRunning(); });
  std::_Exit(0);  // not reached when the switch works
}

TEST(ZovCureKillSwitch, StopsHardAfterTheGivenNumberOfItemsWithTheirBackupsOnDisk) {
  ScratchDir dir;
  std::u16string backup = JoinFolderName(dir.Text(), u"backup");
  // After the hard stop the backup holds exactly two changes and the index holds one line, so both
  // blocks and the line were already on disk before the process ended.
  EXPECT_EXIT(CureUntilKilled(backup, dir.Text()), testing::ExitedWithCode(86), "");
  auto bytes = SystemCureFiles().ReadAll(JoinFolderName(backup, u"01022024030405.reg"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(CountBackupChanges(*bytes), 2);
  EXPECT_EQ(ParseInfoRec(SystemCureFiles().ReadAll(JoinFolderName(backup, kInfoRecName)).value_or("")).size(), 1u);
}

}  // namespace
