/*
 * Tests of the registry string helpers. CheckStringHelpers runs the same read, write and delete
 * sequence against any Registry, so the in-memory registry and, in Windows builds, the system
 * registry below a ScratchKey must behave alike. The shell-folder tests check that ShellFolderPath
 * prefers the current user's value over the machine's and that CommonShellFolderPath reads the
 * machine's value only.
 */
#include "platform/MemoryRegistry.h"
#include "support/TestSupport.h"
#include "sys/RegStrings.h"

namespace {

// The same cases against the in-memory registry and, under Wine, against the real one below a scratch key.
void CheckStringHelpers(Registry& reg, const std::u16string& base) {
  const std::u16string key = base + u"\\Strings";
  // The key does not exist yet, so the default comes back.
  EXPECT_EQ(ReadRegString(reg, RegRoot::CurrentUser, key, u"v", u"dflt"), u"dflt");  // missing key
  WriteRegString(reg, RegRoot::CurrentUser, key, u"v", u"text");                    // creates the key
  EXPECT_EQ(ReadRegString(reg, RegRoot::CurrentUser, key, u"v", u"dflt"), u"text");
  EXPECT_EQ(ReadRegString(reg, RegRoot::CurrentUser, key, u"missing", u"dflt"), u"dflt");
  WriteRegString(reg, RegRoot::CurrentUser, key, u"empty", u"");
  EXPECT_EQ(ReadRegString(reg, RegRoot::CurrentUser, key, u"empty", u"dflt"), u"");  // exists: its text
  // OpenExisting succeeds because the write above created the key; the DWORD is written raw so
  // that ReadRegString meets a value that is not a string.
  reg.OpenExisting(RegRoot::CurrentUser, key)->WriteRaw(u"num", RegRawValue{kRegDword, {1, 0, 0, 0}});
  EXPECT_EQ(ReadRegString(reg, RegRoot::CurrentUser, key, u"num", u"dflt"), u"dflt");  // not a string
  // RegRoot::None names no root, so only the default can come back.
  EXPECT_EQ(ReadRegString(reg, RegRoot::None, key, u"v", u"dflt"), u"dflt");

  EXPECT_TRUE(DeleteRegValue(reg, RegRoot::CurrentUser, key, u"v"));
  EXPECT_EQ(ReadRegString(reg, RegRoot::CurrentUser, key, u"v", u"dflt"), u"dflt");
  // Deleting a value that is already gone, or one under a missing key, still counts as success.
  EXPECT_TRUE(DeleteRegValue(reg, RegRoot::CurrentUser, key, u"v"));  // already gone
  EXPECT_TRUE(DeleteRegValue(reg, RegRoot::CurrentUser, key + u"\\nokey", u"v"));
  // The deletes removed only "v"; other values in the key stay.
  EXPECT_TRUE(reg.OpenRead(RegRoot::CurrentUser, key)->ValueExists(u"empty"));
}

TEST(RegStrings, ReadWriteDeleteInMemory) {
  MemoryRegistry reg;
  CheckStringHelpers(reg, u"Software\\QuellonTest\\mem");
}

TEST(RegStrings, ShellFoldersPreferTheUserThenTheMachine) {
  MemoryRegistry reg;
  // With no value set under either root the result is empty.
  EXPECT_EQ(ShellFolderPath(reg, u"AppData"), u"");
  WriteRegString(reg, RegRoot::LocalMachine, kShellFoldersKey, u"AppData", u"C:\\ProgramData\\Machine");
  WriteRegString(reg, RegRoot::LocalMachine, kShellFoldersKey, u"Common AppData", u"C:\\ProgramData");
  EXPECT_EQ(ShellFolderPath(reg, u"AppData"), u"C:\\ProgramData\\Machine");
  WriteRegString(reg, RegRoot::CurrentUser, kShellFoldersKey, u"AppData", u"");
  // An empty user value does not hide the machine value.
  EXPECT_EQ(ShellFolderPath(reg, u"AppData"), u"C:\\ProgramData\\Machine");  // empty counts as missing
  WriteRegString(reg, RegRoot::CurrentUser, kShellFoldersKey, u"AppData", u"C:\\Users\\u\\AppData\\Roaming");
  // The lower-case name still finds the "AppData" value.
  EXPECT_EQ(ShellFolderPath(reg, u"appdata"), u"C:\\Users\\u\\AppData\\Roaming");
  // The user value is set, yet the common lookup still returns the machine value.
  EXPECT_EQ(CommonShellFolderPath(reg, u"AppData"), u"C:\\ProgramData\\Machine");
  EXPECT_EQ(CommonShellFolderPath(reg, u"Common AppData"), u"C:\\ProgramData");
  EXPECT_EQ(CommonShellFolderPath(reg, u"Cache"), u"");
}

#ifdef _WIN32
TEST(RegStrings, ReadWriteDeleteInTheSystemRegistry) {
  // The scratch key is removed when the test ends, together with the Strings key made below it.
  ScratchKey scratch(SystemRegistry());
  CheckStringHelpers(SystemRegistry(), scratch.Path());
}

TEST(RegStrings, SystemShellFoldersUnderWine) {
  for (const char16_t* name : {u"AppData", u"Local AppData", u"Cache", u"Cookies", u"History", u"Recent", u"Fonts"}) {
    std::u16string path = ShellFolderPath(name);
    // substr(1, 2) is the ":\" after the drive letter, so each folder must be an absolute path
    // with a drive.
    EXPECT_EQ(path.substr(1, 2), u":\\") << Utf16ToUtf8(name) << " = " << Utf16ToUtf8(path);
  }
  EXPECT_TRUE(SameText(CommonShellFolderPath(u"Common AppData"), u"C:\\ProgramData"));
  // For Common AppData, the user lookup falls back to the machine value, so both lookups agree.
  EXPECT_EQ(ShellFolderPath(u"Common AppData"), CommonShellFolderPath(u"Common AppData"));
}
#endif

}  // namespace
