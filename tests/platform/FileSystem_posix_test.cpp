// The native stand-in's mapping of Windows paths onto POSIX folders, and links.
#include <fstream>

#include "platform/FileSystem.h"
#include "support/TestSupport.h"

namespace {

namespace fsys = std::filesystem;

// The fake root holds one folder per drive letter, and the second argument is the current folder.
// Lookups match each path component to the real names, such as "Windows", without regard to case,
// and both "/" and "\\" separate components.
TEST(PosixFileSystem, DrivePathsLiveBelowTheDriveRootAndIgnoreCase) {
  ScratchDir root;
  fsys::create_directories(root.Path() / "C" / "Windows" / "System32");
  std::ofstream(root.Path() / "C" / "Windows" / "System32" / "drv.sys") << "x";
  fsys::create_directories(root.Path() / "cwd");
  std::ofstream(root.Path() / "cwd" / "rel.dll") << "y";
  auto fs = CreatePosixFileSystem(root.Path().string(), (root.Path() / "cwd").string());

  EXPECT_TRUE(fs->FileExists(u"C:\\Windows\\System32\\drv.sys"));
  EXPECT_TRUE(fs->FileExists(u"c:\\WINDOWS\\SYSTEM32\\DRV.SYS"));
  EXPECT_TRUE(fs->FileExists(u"C:/windows/system32/drv.sys"));
  EXPECT_TRUE(fs->FolderExists(u"C:\\"));
  // No "D" folder exists below the root, so nothing on that drive is found.
  EXPECT_FALSE(fs->FileExists(u"D:\\Windows\\System32\\drv.sys"));
  EXPECT_TRUE(fs->FileExists(u"REL.DLL"));  // relative to the current folder
  // ".." steps out of the current folder and then back into it.
  EXPECT_TRUE(fs->FileExists(u"..\\cwd\\rel.dll"));
  EXPECT_TRUE(fs->FileExists(Utf8ToUtf16((root.Path() / "cwd" / "REL.dll").string())));  // a POSIX path

  // Existing folders are matched without regard to case, so "New" lands inside the real "Windows"
  // and not in a second "WINDOWS" beside it.
  ASSERT_TRUE(fs->CreateFolder(u"C:\\WINDOWS\\Temp\\New"));
  EXPECT_TRUE(fsys::is_directory(root.Path() / "C" / "Windows" / "Temp" / "New"));
  ASSERT_TRUE(fs->WriteAll(u"C:\\windows\\temp\\new\\Made.txt", {1}));
  EXPECT_TRUE(fsys::exists(root.Path() / "C" / "Windows" / "Temp" / "New" / "Made.txt"));
}

// Uses the process file system on real links inside "scan", whose targets lie outside it.
TEST(PosixFileSystem, LinksAreReportedAndNeverFollowed) {
  ScratchDir dir;
  fsys::create_directories(dir.Path() / "outside");
  std::ofstream(dir.Path() / "outside" / "keep.tmp") << "keep";
  fsys::create_directories(dir.Path() / "scan");
  fsys::create_directory_symlink(dir.Path() / "outside", dir.Path() / "scan" / "dirlink");
  fsys::create_symlink(dir.Path() / "outside" / "keep.tmp", dir.Path() / "scan" / "filelink.tmp");
  std::ofstream(dir.Path() / "scan" / ".hidden") << "";
  FileSystem& fs = SystemFileSystem();
  std::u16string scan = dir.Text() + u"scan/";

  auto entries = fs.ListFolder(scan);
  ASSERT_TRUE(entries);
  // Three entries means neither link was followed to list keep.tmp.
  ASSERT_EQ(entries->size(), 3u);
  for (const FileEntry& e : *entries) {
    if (e.name == u"dirlink") {
      EXPECT_EQ(e.attributes & (FileAttr::Directory | FileAttr::ReparsePoint),
                FileAttr::Directory | FileAttr::ReparsePoint);
    } else if (e.name == u"filelink.tmp") {
      EXPECT_TRUE(e.IsReparsePoint());
      EXPECT_FALSE(e.IsFolder());
    } else {
      EXPECT_EQ(e.name, u".hidden");
      // A leading dot counts as hidden.
      EXPECT_TRUE(e.attributes & FileAttr::Hidden);
    }
  }
  // RemoveFile refuses the folder link. RemoveFolder removes only the link, as keep.tmp still
  // exists afterwards.
  EXPECT_FALSE(fs.RemoveFile(scan + u"dirlink"));
  EXPECT_TRUE(fs.RemoveFile(scan + u"filelink.tmp"));
  EXPECT_TRUE(fs.RemoveFolder(scan + u"dirlink"));
  EXPECT_TRUE(fsys::exists(dir.Path() / "outside" / "keep.tmp"));
  // symlink_status checks the link itself, not its target.
  EXPECT_FALSE(fsys::exists(fsys::symlink_status(dir.Path() / "scan" / "dirlink")));
}

}  // namespace
