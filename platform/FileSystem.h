#pragma once
// What the scan and the cure need of the file system, behind an interface so that the core runs natively.
// Paths are Windows paths in UTF-16 ("C:\Users\x\file.tmp"); relative paths are taken against the current
// folder.
//
// Windows (FileSystem_win.cpp): the Win32 file functions, unchanged.
//
// Native stand-in (FileSystem_posix.cpp), so that native tests run the same paths through real folders:
//  - "X:\a\b" (a drive path) is <drive root>/X/a/b; the drive root is given when the object is made
//    (tests pass a ScratchDir, so "C:\Windows" lives below it); the default object uses "/".
//  - a path that begins with "/" is a POSIX path and is used as it is (ScratchDir::Text() natively);
//  - any other path is relative to the object's current folder (default: the process's one);
//  - "\" and "/" both separate names; names are matched without regard to case by the registry's case rule,
//    as on Windows (an exact match first, then a search of the folder);
//  - a symbolic link is reported with the reparse-point attribute (and the folder attribute when it points
//    to a folder), like a junction or symbolic link on Windows; it is never followed by listing, deletion or
//    folder removal; names beginning with "." are hidden, as Wine shows them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// FILE_ATTRIBUTE_* values of Windows.
namespace FileAttr {
constexpr uint32_t ReadOnly = 0x1;
constexpr uint32_t Hidden = 0x2;
constexpr uint32_t System = 0x4;
constexpr uint32_t Directory = 0x10;
constexpr uint32_t Archive = 0x20;
constexpr uint32_t Normal = 0x80;
constexpr uint32_t ReparsePoint = 0x400;
}  // namespace FileAttr

struct FileEntry {
  std::u16string name;      // the entry's own name (ListFolder) or the path asked for (Entry)
  uint32_t attributes = 0;  // FileAttr bits
  uint64_t size = 0;        // bytes; 0 for folders
  // FILETIME values: 100-nanosecond units since 1601-01-01 UTC.
  int64_t creationTime = 0;
  int64_t lastAccessTime = 0;
  int64_t lastWriteTime = 0;

  bool IsFolder() const { return (attributes & FileAttr::Directory) != 0; }
  bool IsReparsePoint() const { return (attributes & FileAttr::ReparsePoint) != 0; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The entries of a folder except "." and ".."; nullopt when the folder cannot be listed. Links are listed
  // as entries with the reparse-point attribute and never followed.
  virtual std::optional<std::vector<FileEntry>> ListFolder(std::u16string_view folder) = 0;
  // Attributes, size and times of the entry itself (a link is not followed); nullopt when nothing is there.
  virtual std::optional<FileEntry> Entry(std::u16string_view path) = 0;
  // Deletes a file (a link to a file: the link). False when it fails or the path is a folder.
  virtual bool RemoveFile(std::u16string_view path) = 0;
  // Removes an empty folder, or a folder link without touching what it points to.
  virtual bool RemoveFolder(std::u16string_view path) = 0;
  // Creates the folder and its missing parents; true when it exists afterwards.
  virtual bool CreateFolder(std::u16string_view path) = 0;
  // Whole-file read and write (created or replaced). nullopt / false on any error.
  virtual std::optional<std::vector<uint8_t>> ReadAll(std::u16string_view path) = 0;
  virtual bool WriteAll(std::u16string_view path, const std::vector<uint8_t>& bytes) = 0;

  std::optional<uint32_t> Attributes(std::u16string_view path);
  // A file that is not a folder is there.
  bool FileExists(std::u16string_view path);
  bool FolderExists(std::u16string_view path);
  // Size of a file; nullopt for folders and missing paths.
  std::optional<uint64_t> FileSize(std::u16string_view path);
};

// The machine's file system: Win32 on Windows; natively the POSIX stand-in with drive root "/".
FileSystem& SystemFileSystem();

// The native stand-in with a chosen drive root and current folder (POSIX paths). Only in native builds.
std::unique_ptr<FileSystem> CreatePosixFileSystem(const std::string& driveRoot, const std::string& currentFolder);
