#pragma once
// What the cure and the restore center need of the disk. Paths are UTF-16 in the platform's form; the
// native build accepts POSIX paths so that tests run against real scratch folders there too.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A file that only grows, written for a crash: each Append is one write followed by a flush to disk, so a
// kill at any moment leaves the file holding exactly the appends that returned true.
class AppendOnlyFile {
 public:
  virtual ~AppendOnlyFile() = default;
  virtual bool Append(std::string_view bytes) = 0;
};

// Held while it lives; see CureFiles::LockFile.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// Outcome of deleting one directory entry without following links.
enum class EntryDeleteResult : uint8_t {
  Deleted,
  Missing,   // nothing there (any more)
  Refused,   // a link, a folder, or a path through a link: left alone
  Failed,    // the delete itself failed (in use, access denied)
};

class CureFiles {
 public:
  virtual ~CureFiles() = default;
  virtual bool FileExists(const std::u16string& path) = 0;  // a file, not a folder
  virtual std::optional<std::string> ReadAll(const std::u16string& path) = 0;
  // Writes a temporary file beside `path`, flushes it and renames it over `path`: readers see the old
  // or the new content, never a mix.
  virtual bool WriteAllReplace(const std::u16string& path, std::string_view bytes) = 0;
  virtual bool RemoveFile(const std::u16string& path) = 0;  // true also when nothing was there
  virtual bool CreateFolders(const std::u16string& path) = 0;
  // Creates `path` and keeps it open for appending. Never empties a file: nullptr when anything is already
  // there, as when it cannot be made.
  virtual std::unique_ptr<AppendOnlyFile> CreateAppendOnly(const std::u16string& path) = 0;
  // Waits, a few seconds at most, until no other process holds the lock file `path`, then holds it until
  // the result is dropped; a process that ends lets go of it. nullptr when it cannot be had.
  virtual std::unique_ptr<FileLock> LockFile(const std::u16string& path) = 0;
  // Deletes the plain file `name` in `folder`. Refuses when `name` is not a single plain entry name, when
  // the entry is a link or a folder, or when a folder on the way (below the drive) is a link.
  virtual EntryDeleteResult DeletePlainFileNoFollow(const std::u16string& folder, const std::u16string& name) = 0;
};

// The real disk.
CureFiles& SystemCureFiles();

// `folder` and `name` joined with one separator (the folder's own kind when it has one).
std::u16string JoinFolderName(std::u16string_view folder, std::u16string_view name);
// Everything after the last separator.
std::u16string NameOfPath(std::u16string_view path);

// The user's temporary folder with a trailing separator.
std::u16string SystemTempFolder();
