// The cure's disk access against real scratch folders: whole-file replacement, write-ahead appends, and
// deletion that never acts through a link.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "cure/CureFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Gives the path as the UTF-16 text the cure calls take: on Windows the 16-bit wide string is
// reused unit for unit, elsewhere the narrow path is read as UTF-8.
std::u16string Text(const fs::path& p) {
#ifdef _WIN32
  return std::u16string(reinterpret_cast<const char16_t*>(p.wstring().c_str()));
#else
  return Utf8ToUtf16(p.string());
#endif
}

TEST(CureFiles, ALockFileHasOneHolderAtATime) {
  ScratchDir dir;
  CureFiles& files = SystemCureFiles();
  std::u16string path = JoinFolderName(dir.Text(), u"index.lock");
  auto first = files.LockFile(path);
  ASSERT_TRUE(first);
  std::atomic<bool> released{false}, taken{false}, takenAfterRelease{false};
  // The second LockFile waits instead of failing while the first holder lives: it must come back
  // non-null and see released already true, which is set before the first lock is dropped.
  std::thread other([&] {
    auto second = files.LockFile(path);
    taken = second != nullptr;
    takenAfterRelease = released.load();
  });
  // Gives the other holder time to try while the lock is held; it must wait, not take it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  released = true;
  first.reset();
  other.join();
  EXPECT_TRUE(taken);
  EXPECT_TRUE(takenAfterRelease);
  EXPECT_TRUE(files.LockFile(path));  // free again once dropped
  // A lock file in a missing folder cannot be made and gives null.
  EXPECT_FALSE(files.LockFile(JoinFolderName(JoinFolderName(dir.Text(), u"missing-folder"), u"x.lock")));
}

TEST(CureFiles, ReplaceAppendReadAndDelete) {
  ScratchDir dir;
  CureFiles& files = SystemCureFiles();
  std::u16string path = JoinFolderName(dir.Text(), u"a.txt");
  EXPECT_FALSE(files.FileExists(path));
  // ReadAll gives an empty result for a missing file.
  EXPECT_FALSE(files.ReadAll(path));
  ASSERT_TRUE(files.WriteAllReplace(path, "one"));
  // The whole content is replaced, an embedded NUL included, and no ".new" side file remains
  // afterwards.
  ASSERT_TRUE(files.WriteAllReplace(path, std::string("two\0x", 5)));
  EXPECT_EQ(files.ReadAll(path), std::string("two\0x", 5));
  EXPECT_FALSE(files.FileExists(path + u".new"));

  std::u16string log = JoinFolderName(dir.Text(), u"b.reg");
  ASSERT_TRUE(files.WriteAllReplace(log, "old content"));
  EXPECT_FALSE(files.CreateAppendOnly(log));  // never emptied
  EXPECT_EQ(files.ReadAll(log), "old content");
  // Only after the file is removed does CreateAppendOnly succeed, starting it empty.
  ASSERT_TRUE(files.RemoveFile(log));
  auto append = files.CreateAppendOnly(log);
  ASSERT_TRUE(append);
  EXPECT_EQ(files.ReadAll(log), "");
  ASSERT_TRUE(append->Append("ab"));
  EXPECT_EQ(files.ReadAll(log), "ab");  // on disk while still open
  ASSERT_TRUE(append->Append("cd"));
  EXPECT_EQ(files.ReadAll(log), "abcd");
  append.reset();

  EXPECT_TRUE(files.RemoveFile(path));
  EXPECT_FALSE(files.FileExists(path));
  EXPECT_TRUE(files.RemoveFile(path));  // already gone
  std::u16string missing = JoinFolderName(JoinFolderName(dir.Text(), u"missing-folder"), u"x");
  // Both writers fail in a folder that does not exist.
  EXPECT_FALSE(files.WriteAllReplace(missing, "x"));
  EXPECT_FALSE(files.CreateAppendOnly(missing));

  std::u16string deep = JoinFolderName(dir.Text(), u"d1");
  deep = JoinFolderName(deep, u"d2");
  // CreateFolders makes both levels in one call.
  EXPECT_TRUE(files.CreateFolders(deep));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "d1" / "d2"));
}

TEST(CureFiles, DeletesOnlyPlainFilesInThePlaceNamed) {
  ScratchDir dir;
  CureFiles& files = SystemCureFiles();
  fs::create_directories(dir.Path() / "place" / "sub");
  // The place ends in the separator used by dir.Text(), and names are given bare.
  std::u16string place = Text(dir.Path() / "place") + (dir.Text().back() == u'/' ? u"/" : u"\\");
  ASSERT_TRUE(files.WriteAllReplace(JoinFolderName(place, u"junk.tmp"), "x"));
  ASSERT_TRUE(files.WriteAllReplace(Text(dir.Path() / "outside.tmp"), "x"));

  EXPECT_EQ(files.DeletePlainFileNoFollow(place, u"junk.tmp"), EntryDeleteResult::Deleted);
  EXPECT_FALSE(fs::exists(dir.Path() / "place" / "junk.tmp"));
  EXPECT_EQ(files.DeletePlainFileNoFollow(place, u"junk.tmp"), EntryDeleteResult::Missing);
  EXPECT_EQ(files.DeletePlainFileNoFollow(place, u"sub"), EntryDeleteResult::Refused);  // folders are never junk
  // Dot names, an empty name and any name holding either separator are refused, so nothing outside
  // place or inside sub can be reached.
  for (const char16_t* name : {u"..", u".", u"", u"..\\outside.tmp", u"../outside.tmp", u"sub\\x", u"sub/x"})
    EXPECT_EQ(files.DeletePlainFileNoFollow(place, name), EntryDeleteResult::Refused) << Utf16ToUtf8(name);
  EXPECT_TRUE(fs::exists(dir.Path() / "outside.tmp"));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "place" / "sub"));
  // A place that does not exist reports Missing.
  EXPECT_EQ(files.DeletePlainFileNoFollow(JoinFolderName(place, u"gone"), u"x"), EntryDeleteResult::Missing);
}

}  // namespace
