/*
 * Runs the settings store's folder checks against real Windows security instead of a hook. A
 * helper gives a folder an access list that allows reading only; the tests then confirm that the
 * write-access check sees it and that the store falls back from a locked common folder to the user
 * folder. They also check the system folder lookup and the creation time of a real folder.
 */
#include <gtest/gtest.h>

#include "platform/Win32.h"
// after windows.h
#include <sddl.h>

#include "tests/app/SettingsFixture.h"

namespace {

// Gives the folder a protected access list that lets everybody read and nobody write. (Wine keeps it and
// mirrors it into the folder's Unix mode.)
bool MakeFolderReadOnlyForEveryone(const std::u16string& folder) {
  // The API allocates the descriptor, and it is released with LocalFree after SetFileSecurityW
  // whether or not that call succeeded.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;GRGX;;;WD)", SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return false;
  // Only DACL_SECURITY_INFORMATION is passed, so owner and group of the folder stay as they were.
  BOOL ok = SetFileSecurityW(WStr(folder).c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  return ok != FALSE;
}

TEST(TarnSettingsWin, AccessCheckSeesAReadOnlyAccessList) {
  ScratchDir dir;
  std::u16string open = dir.Text() + u"open";
  std::u16string locked = dir.Text() + u"locked";
  ASSERT_TRUE(tarnio::ForceFolder(open));
  ASSERT_TRUE(tarnio::ForceFolder(locked));
  EXPECT_TRUE(tarnio::HasWriteAccess(open));
  ASSERT_TRUE(MakeFolderReadOnlyForEveryone(locked));
  EXPECT_FALSE(tarnio::HasWriteAccess(locked));
  // A folder that does not exist counts as not writable.
  EXPECT_FALSE(tarnio::HasWriteAccess(dir.Text() + u"missing"));
}

TEST(TarnSettingsWin, ReadOnlyCommonFolderFallsBackToCurrentUser) {
  SettingsFolders f;
  {
    auto first = f.Open();  // the real access check: the scratch common folder is writable
    EXPECT_TRUE(first->AllUser());
  }
  // After the first open recorded AllUsers=1, locking the common folder makes the next open fall
  // back, create setting.dat in the user folder and rewrite the flag to 0.
  ASSERT_TRUE(MakeFolderReadOnlyForEveryone(f.CommonFolder()));
  auto s = f.Open();
  EXPECT_FALSE(s->AllUser());
  EXPECT_EQ(s->UserDataPath(), f.UserFolder());
  EXPECT_TRUE(tarnio::FileExists(f.UserFolder() + u"setting.dat"));
  EXPECT_NE(SettingsFolders::Read(f.UserFolder() + u"UserFlag.ini").find("AllUsers=0"), std::string::npos);
}

TEST(TarnSettingsWin, ProgramPlacesComeFromTheSystem) {
  TSettingsPlaces places = ProgramSettingsPlaces();
  std::u16string exeFolder = U16(TestProgramDir().wstring()) + u"\\";
  // The program folder comes back in long form, so the test folder is widened with LongPathName
  // and compared without regard to case.
  EXPECT_TRUE(SameText(places.ProgramFolder, tarnio::LongPathName(exeFolder))) << Utf16ToUtf8(places.ProgramFolder);
  EXPECT_TRUE(EndsWithText(places.ExeFileName, u"quellon_tests.exe"));
  EXPECT_TRUE(tarnio::FolderExists(places.UserAppData)) << Utf16ToUtf8(places.UserAppData);
  EXPECT_TRUE(tarnio::FolderExists(places.CommonAppData)) << Utf16ToUtf8(places.CommonAppData);
  EXPECT_NE(places.UserAppData, places.CommonAppData);
}

TEST(TarnSettingsWin, CreationTimeOfARealFolder) {
  ScratchDir dir;
  auto created = tarnio::CreationTime(dir.Text());
  ASSERT_TRUE(created.has_value());
  // The creation time is counted in the same seconds as NowSeconds and must lie within an hour of
  // it.
  EXPECT_LE(std::llabs(*created - tarnio::NowSeconds()), 3600);
  EXPECT_FALSE(tarnio::CreationTime(dir.Text() + u"missing").has_value());
}

}  // namespace
