// The cure's disk access over the FileSystem seam with a mapped drive: Windows paths reach real scratch
// folders, and links made there are never followed.
#include <fstream>

#include "cure/CureFilesOver.h"
#include "cure/ZovCure.h"
#include "platform/Clock.h"
#include "platform/MemoryRegistry.h"
#include "platform/UiDispatcher.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The mapped file system puts drive C: under root/C, so each Windows path here maps to a real
// folder under the scratch root; linkdir is a directory link from place to target, which holds
// victim.tmp.
TEST(CureFilesOver, WindowsPathsOnAMappedDriveAndNoLinksFollowed) {
  ScratchDir root;
  auto mapped = CreatePosixFileSystem(root.Path().string(), root.Path().string());
  auto files = CreateCureFilesOver(*mapped);
  fs::create_directories(root.Path() / "C" / "place" / "sub");
  fs::create_directories(root.Path() / "C" / "target");
  std::ofstream(root.Path() / "C" / "place" / "junk.tmp") << "junk";
  std::ofstream(root.Path() / "C" / "target" / "victim.tmp") << "keep";
  fs::create_directory_symlink(root.Path() / "C" / "target", root.Path() / "C" / "place" / "linkdir");

  // Deletion is refused through a linked folder, on a link itself, on a folder and on a name that
  // climbs out with "..", so victim.tmp and the link both survive.
  EXPECT_EQ(files->DeletePlainFileNoFollow(u"C:\\place\\linkdir\\", u"victim.tmp"), EntryDeleteResult::Refused);
  EXPECT_EQ(files->DeletePlainFileNoFollow(u"C:\\place\\", u"linkdir"), EntryDeleteResult::Refused);
  EXPECT_EQ(files->DeletePlainFileNoFollow(u"C:\\place\\", u"sub"), EntryDeleteResult::Refused);
  EXPECT_EQ(files->DeletePlainFileNoFollow(u"C:\\place\\", u"..\\target\\victim.tmp"), EntryDeleteResult::Refused);
  // A missing file and a missing folder both give Missing, not Refused.
  EXPECT_EQ(files->DeletePlainFileNoFollow(u"C:\\place\\", u"none.tmp"), EntryDeleteResult::Missing);
  EXPECT_EQ(files->DeletePlainFileNoFollow(u"C:\\gone\\", u"x"), EntryDeleteResult::Missing);
  EXPECT_EQ(files->DeletePlainFileNoFollow(u"C:\\place\\", u"junk.tmp"), EntryDeleteResult::Deleted);
  EXPECT_TRUE(fs::exists(root.Path() / "C" / "target" / "victim.tmp"));
  EXPECT_TRUE(fs::is_symlink(root.Path() / "C" / "place" / "linkdir"));
  EXPECT_FALSE(fs::exists(root.Path() / "C" / "place" / "junk.tmp"));

  // CreateFolders makes each missing level; CreateAppendOnly opens a new file only, each Append
  // lands at its end, and a later open of the existing file or of a folder fails without touching
  // it.
  ASSERT_TRUE(files->CreateFolders(u"C:\\backup\\deep"));
  auto append = files->CreateAppendOnly(u"C:\\backup\\deep\\b.reg");
  ASSERT_TRUE(append);
  ASSERT_TRUE(append->Append("ab"));
  ASSERT_TRUE(append->Append("cd"));
  EXPECT_EQ(files->ReadAll(u"C:\\backup\\deep\\b.reg"), "abcd");
  append.reset();
  EXPECT_FALSE(files->CreateAppendOnly(u"C:\\backup\\deep\\b.reg"));  // never emptied
  EXPECT_EQ(files->ReadAll(u"C:\\backup\\deep\\b.reg"), "abcd");
  EXPECT_FALSE(files->CreateAppendOnly(u"C:\\backup\\deep"));  // a folder
  ASSERT_TRUE(files->WriteAllReplace(u"C:\\backup\\i.rec", "x"));
  EXPECT_TRUE(files->FileExists(u"C:\\backup\\i.rec"));
  EXPECT_TRUE(files->RemoveFile(u"C:\\backup\\i.rec"));
  // Removing a file that is already gone still succeeds.
  EXPECT_TRUE(files->RemoveFile(u"C:\\backup\\i.rec"));
  EXPECT_FALSE(files->FileExists(u"C:\\backup\\i.rec"));
}

TEST(CureFilesOver, ACureRunWorksOnDrivePaths) {
  ScratchDir root;
  auto mapped = CreatePosixFileSystem(root.Path().string(), root.Path().string());
  auto files = CreateCureFilesOver(*mapped);
  fs::create_directories(root.Path() / "C" / "Temp");
  std::ofstream(root.Path() / "C" / "Temp" / "a.tmp") << "junk";
  MemoryRegistry reg;
  reg.OpenOrCreate(RegRoot::CurrentUser, u"S")->WriteString(u"v", u"x");
  ManualClock clock;
  QueueDispatcher ui;
  TZovCureServices s;
  s.Reg = &reg;
  s.Files = files.get();
  s.Timing = &clock;
  s.Ui = &ui;
  s.TempFolder = u"C:\\Temp\\";
  // The fixed time 2024-05-06 07:08:09 makes the backup name predictable: 05062024070809.reg.
  s.Now = [] { return TCureDateTime{2024, 5, 6, 7, 8, 9}; };
  TZovCure cure(s);
  cure.SetBackupPath(u"C:\\Data\\backup");
  TZovScanedItem junk;
  junk.LocationStyle = lsDisk;
  junk.RuleStyle = rsJunkFile;
  junk.ScanedRoot = junk.ScanedPath = u"C:\\Temp\\";
  junk.ScanedName = u"a.tmp";
  junk.Checked = true;
  TZovScanedItem value;
  value.LocationStyle = lsRegistry;
  value.ScanedRoot = u"HKEY_CURRENT_USER";
  value.ScanedPath = u"S";
  value.ScanedSection = u"v";
  value.ValueCheck = true;
  value.Checked = true;
  cure.AddMatchedItem(junk);
  cure.AddMatchedItem(value);
  std::vector<TZovCureStatus> statuses;
  cure.OnCured = [&](const TZovScanedItem&, TZovCureStatus st, int, int) { statuses.push_back(st); };
  // The cure reports through the queued dispatcher, so its queue is pumped until IsRunning turns
  // false; each item reports one status.
  ASSERT_TRUE(cure.StartCure());
  ui.RunUntil([&] { return !cure.IsRunning(); });
  EXPECT_EQ(statuses, (std::vector<TZovCureStatus>{csCured, csCured}));
  EXPECT_FALSE(fs::exists(root.Path() / "C" / "Temp" / "a.tmp"));
  EXPECT_TRUE(fs::exists(root.Path() / "C" / "Data" / "backup" / "05062024070809.reg"));
  EXPECT_TRUE(fs::exists(root.Path() / "C" / "Data" / "backup" / "info.rec"));
}

}  // namespace
