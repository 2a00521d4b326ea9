/*
 * Tests of the file helpers: converting file times to day-count date values, locating the program
 * and temporary folders, file sizes, creation times, placeholder files, wildcard listing and
 * access checks. Each test that touches the disk works in its own ScratchDir, writing through
 * Native and WriteFile, which turn UTF-16 paths into filesystem paths for the platform. Tests that
 * need Windows attributes or access lists run only in Windows builds.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/TestSupport.h"
#include "sys/Files.h"
#include "sys/PathUtils.h"

#ifdef _WIN32
#include "platform/Win32.h"
#endif

namespace {

std::filesystem::path Native(const std::u16string& path) {
#ifdef _WIN32
  return std::filesystem::path(WStr(path));
#else
  return std::filesystem::path(Utf16ToUtf8(path));
#endif
}

void WriteFile(const std::u16string& path, const std::string& bytes) {
  std::ofstream(Native(path), std::ios::binary) << bytes;
}

TEST(Files, FileTimeToDateTime) {
  struct Case {
    TFileTime time;
    double expected;
  };
  // 86400 seconds × 10,000,000 hundred-nanosecond units.
  const TFileTime day = 864000000000ull;  // 100-ns units per day
  // 109205 days separate the FILETIME origin from day 0.0 of the date value, so 109205 × day maps
  // to exactly 0.0.
  for (const Case& c : {Case{109205 * day, 0.0},                           // 1899-12-30
                        Case{109205 * day + day / 4, 0.25},                // 06:00 the same day
                        Case{0, -109205.0},                                // 1601-01-01
                        Case{132223104000000000ull, 43831.0},              // 2020-01-01 00:00 UTC
                        Case{132223104000000000ull + 12345678, 43831.0 + 1234.0 / 86400000.0}}) {  // whole ms
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(c.time), c.expected) << c.time;
  }
}

TEST(Files, ProgramAndTemporaryFolders) {
  std::u16string exe = ExeFileName();
  std::u16string folder = ExeFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(StartsWithText(exe, folder));
  // The support library's own lookup and ExeFolderNoBackslash must name the same folder.
  EXPECT_EQ(TestProgramDir(), Native(ExeFolderNoBackslash()));
  EXPECT_TRUE(PathExists(TempFolder()));
#ifdef _WIN32
  EXPECT_EQ(folder.back(), u'\\');
  EXPECT_EQ(TempFolder().back(), u'\\');
  EXPECT_TRUE(SameText(WindowsFolder(), u"C:\\windows\\"));
  EXPECT_TRUE(PathExists(WindowsFolder() + u"regedit.exe"));
#endif
}

TEST(Files, SizesTimesAndPlaceholders) {
  ScratchDir dir;
  std::u16string file = dir.Text() + u"data.bin";
  WriteFile(file, std::string(1234, 'x'));
  EXPECT_EQ(FileSizeOf(file), 1234);
  // -1 marks a missing file, so a real size of 0 stays distinguishable from missing.
  EXPECT_EQ(FileSizeOf(dir.Text() + u"missing"), -1);

  TFileTime created = 0;
  ASSERT_TRUE(FileCreationTime(file, created));
  ASSERT_TRUE(FileCreationTime(dir.Text(), created));  // folders too
  TDateTime when = FileTimeToDateTime(created);
  EXPECT_GT(when, 45000.0);  // after 2023
  EXPECT_LT(when, 80000.0);
  EXPECT_FALSE(FileCreationTime(dir.Text() + u"missing", created));

  std::u16string placeholder = dir.Text() + u"setting.dat";
  CreatePlaceholderFile(placeholder);
  // A placeholder holds exactly one byte, the single space checked below.
  EXPECT_EQ(FileSizeOf(placeholder), 1);
  WriteFile(placeholder, "long content");
  CreatePlaceholderFile(placeholder);  // truncates
  std::ifstream in(Native(placeholder), std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, " ");
  // The separator is taken from the last character of dir.Text(), so the path is native on either
  // platform; the parent folder is missing, and the call must return without an exception.
  CreatePlaceholderFile(dir.Text() + u"no-such-folder" + dir.Text().substr(dir.Text().size() - 1) + u"x");
}

TEST(Files, ListFilesAppendsFilesOnly) {
  ScratchDir dir;
  for (const char16_t* name : {u"Blue.skn", u"Red.nsf.skn", u"other.txt"}) WriteFile(dir.Text() + name, "x");
  std::filesystem::create_directory(Native(dir.Text() + u"Folder.skn"));
#ifdef _WIN32
  std::u16string hidden = dir.Text() + u"Hidden.skn";
  WriteFile(hidden, "x");
  SetFileAttributesW(WStr(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
#endif
  // The list starts non-empty to show that ListFiles appends; only the appended part is sorted
  // because listing order is not fixed.
  TextList list{u"kept"};
  ListFiles(dir.Text() + u"*.skn", list, false);
  std::sort(list.begin() + 1, list.end());
#ifdef _WIN32
  // A hidden, system, read-only file is still listed, while the folder Folder.skn is not.
  EXPECT_EQ(list, (TextList{u"kept", u"Blue.skn", u"Hidden.skn", u"Red.nsf.skn"}));
  SetFileAttributesW(WStr(hidden).c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  EXPECT_EQ(list, (TextList{u"kept", u"Blue.skn", u"Red.nsf.skn"}));
#endif
  TextList full;
  // With the last argument true the full path is appended instead of the bare name.
  ListFiles(dir.Text() + u"*.txt", full, true);
  EXPECT_EQ(full, (TextList{dir.Text() + u"other.txt"}));
  TextList none;
  // A pattern in a folder that does not exist lists nothing and does not fail.
  ListFiles(dir.Text() + u"missing\\*.skn", none, true);
  EXPECT_TRUE(none.empty());
}

TEST(Files, HasFileAccess) {
  ScratchDir dir;
  EXPECT_TRUE(HasFileAccess(kGenericWrite, dir.Text()));
  EXPECT_TRUE(HasFileAccess(kGenericRead | kGenericWrite, dir.Text()));
  // A missing path has no access at all, so the check is false rather than an error.
  EXPECT_FALSE(HasFileAccess(kGenericWrite, dir.Text() + u"missing"));
}

}  // namespace

#ifdef _WIN32
namespace {
// A file whose access list grants everyone reading only: writing must be refused by the check.
TEST(Files, HasFileAccessFollowsTheAccessList) {
  ScratchDir dir;
  std::u16string file = dir.Text() + u"readonly-acl.txt";
  CreatePlaceholderFile(file);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  // An ACL must be suitably aligned; 256 bytes hold its header and one allowed entry.
  alignas(8) uint8_t aclBuffer[256];
  PACL acl = reinterpret_cast<PACL>(aclBuffer);
  ASSERT_TRUE(InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, everyone));
  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  // TRUE with a non-null ACL makes the list explicit: only FILE_GENERIC_READ for Everyone, nothing
  // else.
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE));
  ASSERT_TRUE(SetFileSecurityW(WStr(file).c_str(), DACL_SECURITY_INFORMATION, &sd));
  // The SID is needed only while the ACL is written to the file, so it is freed once the
  // descriptor has been applied.
  FreeSid(everyone);
  EXPECT_TRUE(HasFileAccess(kGenericRead, file));
  EXPECT_FALSE(HasFileAccess(kGenericWrite, file));
  // kGenericAll includes writing, so it is refused like kGenericWrite.
  EXPECT_FALSE(HasFileAccess(kGenericAll, file));
  // A null access list grants everything again, so the scratch folder can be removed.
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
  EXPECT_TRUE(SetFileSecurityW(WStr(file).c_str(), DACL_SECURITY_INFORMATION, &sd));
  EXPECT_TRUE(HasFileAccess(kGenericWrite, file));
}
}  // namespace
#endif
