// The file-system seam against real folders: natively the POSIX stand-in, under Wine the Win32 one.
#include <algorithm>
#include <fstream>

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

namespace {

namespace fsys = std::filesystem;

// Binary mode keeps the byte count equal to the content, so "12345" gives a size of 5.
void MakeFile(const fsys::path& p, std::string_view content) {
  std::ofstream(p, std::ios::binary) << content;
}

// Each test gets a fresh scratch folder and the process file system. P appends a name to the
// folder's text, which ends in a separator.
class FileSystemTest : public testing::Test {
 protected:
  ScratchDir dir;
  FileSystem& fs = SystemFileSystem();
  std::u16string P(std::u16string_view name) { return dir.Text() + std::u16string(name); }
};

TEST_F(FileSystemTest, ListsEntriesWithAttributesAndSizes) {
  MakeFile(dir.Path() / "a.tmp", "12345");
  MakeFile(dir.Path() / "empty", "");
  fsys::create_directory(dir.Path() / "sub");
  MakeFile(dir.Path() / "sub" / "inner.txt", "x");

  auto entries = fs.ListFolder(dir.Text());
  ASSERT_TRUE(entries);
  // Listing order is not part of the contract, so the entries are sorted by name before their
  // positions are checked.
  std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries->size(), 3u);  // no "." or "..", nothing of the subfolder
  EXPECT_EQ((*entries)[0].name, u"a.tmp");
  EXPECT_EQ((*entries)[0].size, 5u);
  EXPECT_FALSE((*entries)[0].IsFolder());
  EXPECT_GT((*entries)[0].lastWriteTime, 116444736000000000LL);  // after 1970
  EXPECT_EQ((*entries)[1].name, u"empty");
  EXPECT_EQ((*entries)[1].size, 0u);
  EXPECT_EQ((*entries)[2].name, u"sub");
  EXPECT_TRUE((*entries)[2].IsFolder());
  EXPECT_FALSE((*entries)[2].IsReparsePoint());

  // Without a trailing separator too; a missing folder or a file cannot be listed.
  std::u16string noSlash = dir.Text();
  // Drops the trailing separator that Text() ends with.
  noSlash.pop_back();
  EXPECT_EQ(fs.ListFolder(noSlash)->size(), 3u);
  EXPECT_FALSE(fs.ListFolder(P(u"missing")));
  // An empty path fails as well.
  EXPECT_FALSE(fs.ListFolder(u""));
}

TEST_F(FileSystemTest, ExistenceIgnoresCaseAndTellsFilesFromFolders) {
  MakeFile(dir.Path() / "File.Txt", "abc");
  fsys::create_directory(dir.Path() / "Folder");
  EXPECT_TRUE(fs.FileExists(P(u"File.Txt")));
  EXPECT_TRUE(fs.FileExists(P(u"FILE.TXT")));
  EXPECT_FALSE(fs.FileExists(P(u"Folder")));
  EXPECT_TRUE(fs.FolderExists(P(u"FOLDER")));
  // A trailing backslash is accepted on a folder name.
  EXPECT_TRUE(fs.FolderExists(P(u"folder\\")));
  EXPECT_FALSE(fs.FolderExists(P(u"File.Txt")));
  EXPECT_FALSE(fs.FileExists(P(u"nothing")));
  EXPECT_FALSE(fs.FileExists(u""));
  EXPECT_EQ(fs.FileSize(P(u"file.txt")), 3u);
  // FileSize gives no value for a folder, so a folder can be told apart from a zero-length file.
  EXPECT_FALSE(fs.FileSize(P(u"Folder")));
}

TEST_F(FileSystemTest, DeletesFilesAndEmptyFoldersOnly) {
  MakeFile(dir.Path() / "f", "1");
  fsys::create_directories(dir.Path() / "full" / "x");
  fsys::create_directory(dir.Path() / "emptydir");
  // RemoveFile refuses a folder. RemoveFolder refuses a non-empty folder and also a plain file.
  EXPECT_FALSE(fs.RemoveFile(P(u"full")));
  EXPECT_FALSE(fs.RemoveFolder(P(u"full")));
  EXPECT_FALSE(fs.RemoveFolder(P(u"f")));
  // Removal matches names without regard to case, so "F" removes "f". The second attempt then
  // fails because the file is gone.
  EXPECT_TRUE(fs.RemoveFile(P(u"F")));
  EXPECT_FALSE(fs.RemoveFile(P(u"f")));
  EXPECT_TRUE(fs.RemoveFolder(P(u"emptydir")));
  EXPECT_FALSE(fsys::exists(dir.Path() / "f"));
  EXPECT_FALSE(fsys::exists(dir.Path() / "emptydir"));
  EXPECT_TRUE(fsys::exists(dir.Path() / "full" / "x"));
}

TEST_F(FileSystemTest, WritesReadsAndCreatesFolders) {
  ASSERT_TRUE(fs.CreateFolder(P(u"a\\b\\c")));
  EXPECT_TRUE(fsys::is_directory(dir.Path() / "a" / "b" / "c"));
  // Creating a folder that already exists, under any case, still reports success.
  EXPECT_TRUE(fs.CreateFolder(P(u"A\\B")));  // exists already, in another case
  std::vector<uint8_t> bytes{0, 1, 2, 0xFF};
  ASSERT_TRUE(fs.WriteAll(P(u"a\\b\\c\\data.bin"), bytes));
  EXPECT_EQ(fs.ReadAll(P(u"A\\B\\C\\DATA.BIN")), bytes);
  ASSERT_TRUE(fs.WriteAll(P(u"a\\b\\c\\data.bin"), {7}));  // replaced, not appended
  EXPECT_EQ(fs.ReadAll(P(u"a\\b\\c\\data.bin")), std::vector<uint8_t>{7});
  // A zero-length write creates an empty file, and reading it back gives an empty vector rather
  // than no value.
  ASSERT_TRUE(fs.WriteAll(P(u"zero"), {}));
  EXPECT_EQ(fs.ReadAll(P(u"zero")), std::vector<uint8_t>{});
  // WriteAll does not create missing parent folders.
  EXPECT_FALSE(fs.WriteAll(P(u"no\\such\\folder\\x"), bytes));
  EXPECT_FALSE(fs.WriteAll(P(u"a"), bytes));  // a folder
  EXPECT_FALSE(fs.ReadAll(P(u"missing")));
}

// Variable names match without regard to case. Expand replaces each %name% pair whose name is
// known, and an empty value removes the pair entirely.
TEST(EnvironmentTest, ExpandsKnownVariablesOnly) {
  MapEnvironment env{{u"SystemRoot", u"C:\\Windows"}, {u"Empty", u""}};
  EXPECT_EQ(env.Variable(u"SYSTEMROOT"), u"C:\\Windows");
  EXPECT_FALSE(env.Variable(u"nope"));
  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
  // For "%nope%SystemRoot%", the pair "%nope%" is unknown, so "%nope" is kept as written. Its
  // closing percent then opens the next name, "SystemRoot", which expands. A lone "%" and "%%"
  // stay unchanged.
  for (const Case& c : {Case{u"%systemroot%\\x", u"C:\\Windows\\x"}, Case{u"%nope%\\x", u"%nope%\\x"},
                        Case{u"a%empty%b", u"ab"}, Case{u"100%", u"100%"},
                        Case{u"%nope%SystemRoot%", u"%nopeC:\\Windows"}, Case{u"%%", u"%%"}})
    EXPECT_EQ(env.Expand(c.in), c.out) << Utf16ToUtf8(c.in);
  // The process environment: PATH is set in every environment the tests run in.
  EXPECT_TRUE(SystemEnvironment().Variable(u"PATH"));
  EXPECT_FALSE(SystemEnvironment().Variable(u"QUELLON_SURELY_NOT_SET_" + UniqueToken()));
}

}  // namespace
