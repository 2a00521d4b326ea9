/*
 * Tests of the path helpers: how JoinPath combines a base folder and a name, how slashes become
 * backslashes, folder and file name parts, and how UniqueFileName searches for a name that its
 * callback does not report as taken. The final test runs the file-system form of UniqueFileName
 * against real files and folders in Windows builds.
 */
#include <set>

#include "support/TestSupport.h"
#include "sys/Files.h"
#include "sys/PathUtils.h"

#ifdef _WIN32
#include "platform/Win32.h"
#endif

namespace {

struct JoinCase {
  const char16_t* base;
  const char16_t* name;
  const char16_t* expected;
};

TEST(PathUtils, JoinPath) {
  for (const JoinCase& c : {
           // Forward slashes in the name become backslashes, and a trailing backslash on the base
           // is not doubled.
           JoinCase{u"C:\\Prog\\", u"data/topic.db", u"C:\\Prog\\data\\topic.db"},
           JoinCase{u"C:\\Prog", u"\\x.txt", u"C:\\x.txt"},
           JoinCase{u"C:\\Prog", u"D:\\y", u"D:\\y"},
           JoinCase{u"C:\\Prog", u"http://host/a", u"http:\\\\host\\a"},  // any ":" makes the name stand alone
           JoinCase{u"\\\\srv\\share", u"x", u"x"},
           JoinCase{u"\\\\srv\\share", u"a/b", u"a\\b"},
           JoinCase{u"Prog", u"x", u"x"},
           JoinCase{u"/usr/lib", u"a/b", u"a/b"},  // no drive: the name unchanged
           JoinCase{u"C:", u"x", u"C:\\x"},
           JoinCase{u"C:/Prog", u"sub/x", u"C:\\Prog\\sub\\x"},
           JoinCase{u"C:\\Prog\\", u"\\", u"C:\\Prog\\\\"},  // a lone "\" is not a root-relative name
           JoinCase{u"C:\\Prog", u"", u"C:\\Prog\\"},
           JoinCase{u"", u"x", u"x"},
       }) {
    EXPECT_EQ(JoinPath(c.base, c.name), c.expected) << Utf16ToUtf8(c.base) << " + " << Utf16ToUtf8(c.name);
  }
}

TEST(PathUtils, SlashesAndBackslashes) {
  // Runs of slashes are not collapsed: "//" becomes two backslashes.
  EXPECT_EQ(SlashesToBackslashes(u"a/b//c\\"), u"a\\b\\\\c\\");
  EXPECT_EQ(IncludeBackslash(u""), u"");
  EXPECT_EQ(IncludeBackslash(u"C:/a"), u"C:\\a\\");
  EXPECT_EQ(IncludeBackslash(u"C:\\a\\"), u"C:\\a\\");
  EXPECT_EQ(IncludeBackslash(u"a/"), u"a\\");
}

TEST(PathUtils, FolderAndFileNameParts) {
  EXPECT_EQ(FolderPart(u"C:\\a\\b.txt"), u"C:\\a\\");
  // A drive-relative name keeps "C:" as its folder, even though there is no backslash.
  EXPECT_EQ(FolderPart(u"C:b.txt"), u"C:");
  EXPECT_EQ(FolderPart(u"b.txt"), u"");
  EXPECT_EQ(JoinToFolderOf(u"C:\\Prog\\quellon.exe", u"childproc.exe"), u"C:\\Prog\\childproc.exe");
  EXPECT_EQ(JoinToFolderOf(u"C:\\Prog\\quellon.exe", u"D:\\other.exe"), u"D:\\other.exe");
  EXPECT_EQ(FileNameWithoutExt(u"C:\\skins\\Blue.nsf.skn"), u"Blue.nsf");
  EXPECT_EQ(FileNameWithoutExt(FileNameWithoutExt(u"C:\\skins\\Blue.nsf.skn")), u"Blue");
  EXPECT_EQ(FileNameWithoutExt(u"C:\\a.dir\\noext"), u"noext");
  EXPECT_EQ(FileNameWithoutExt(u"readme"), u"readme");
  // A name that starts with a dot is all extension, so nothing is left.
  EXPECT_EQ(FileNameWithoutExt(u"C:\\x\\.hidden"), u"");
}

TEST(PathUtils, UniqueFileNameFormAndFreeNames) {
  std::set<std::u16string> taken;
  for (int i = 0; i < 50; ++i) {
    // Each name that is returned is added to taken, so the callback makes every earlier answer
    // unavailable to later calls.
    std::u16string name = UniqueFileName(u"C:\\Temp\\", u"regcure", u"reg", [&](const std::u16string& p) {
      return taken.count(p) != 0;
    });
    ASSERT_TRUE(StartsWithText(name, u"C:\\Temp\\regcure")) << Utf16ToUtf8(name);
    ASSERT_TRUE(EndsWithText(name, u".reg"));
    // 15 is the length of "C:\Temp\regcure" and 4 is the length of ".reg"; what remains is the hex
    // part.
    std::u16string hex = name.substr(15, name.size() - 15 - 4);
    ASSERT_FALSE(hex.empty());
    // One to five uppercase hex digits with no leading zero, so at most 0xFFFFF + 1 distinct
    // names.
    ASSERT_LE(hex.size(), 5u);
    EXPECT_TRUE(hex.size() == 1 || hex[0] != u'0') << "no leading zeros: " << Utf16ToUtf8(hex);
    for (char16_t c : hex) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
    // insert fails on a duplicate, so each of the 50 names must be new.
    EXPECT_TRUE(taken.insert(name).second);
  }
}

TEST(PathUtils, UniqueFileNameNeverReturnsATakenName) {
  // Only one name of the whole range is free: the search must still find it.
  const std::u16string freeName = u"C:\\T\\sgABC12.tmp";
  size_t asked = 0;
  auto allButOne = [&](const std::u16string& p) {
    ++asked;
    return p != freeName;
  };
  EXPECT_EQ(UniqueFileName(u"C:\\T", u"sg", u"tmp", allButOne), freeName);
  // More than one query shows the search went beyond its first candidate to reach the single free
  // name.
  EXPECT_GT(asked, 1u);
  // Every name taken: no answer rather than a taken name or an endless search.
  EXPECT_EQ(UniqueFileName(u"C:\\T", u"sg", u"tmp", [](const std::u16string&) { return true; }), u"");
}

#ifdef _WIN32
TEST(PathUtils, UniqueFileNameAgainstTheFileSystemSkipsFilesAndFolders) {
  ScratchDir dir;
  // Fill the folder with many entries of the same prefix, files and folders both; the answer is never one of them.
  std::u16string folder = dir.Text();
  for (int i = 0; i < 64; ++i) {
    // The two-argument form checks the real folder, so each answer must not exist yet.
    std::u16string file = UniqueFileName(folder, u"x", u"tmp");
    ASSERT_FALSE(PathExists(file));
    // Odd rounds leave a file and even rounds a folder, so both kinds of entry must be skipped.
    if (i % 2)
      CreatePlaceholderFile(file);
    else
      ASSERT_TRUE(CreateDirectoryW(reinterpret_cast<const wchar_t*>(file.c_str()), nullptr));
    ASSERT_TRUE(PathExists(file));
  }
}
#endif

}  // namespace
