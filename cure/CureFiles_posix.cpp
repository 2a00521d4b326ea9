// Native stand-in of the cure's disk access, on POSIX calls; used by the native tests on scratch folders.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "cure/CureFiles.h"
#include "sys/Text.h"

namespace {

std::string Native(const std::u16string& path) { return Utf16ToUtf8(path); }

// Loops because write may take only part of the bytes; EINTR is retried and any other error gives
// false.
bool WriteAllFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

class PosixAppendFile final : public AppendOnlyFile {
 public:
  explicit PosixAppendFile(int fd) : fd_(fd) {}
  ~PosixAppendFile() override { ::close(fd_); }
  // Each Append is flushed with fsync before it reports success.
  bool Append(std::string_view bytes) override { return WriteAllFd(fd_, bytes) && ::fsync(fd_) == 0; }

 private:
  int fd_;
};

class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }  // closing lets go of the lock

 private:
  int fd_;
};

// Owns one descriptor. A negative value means none, so a failed open stored here is never closed.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes the current descriptor before taking the new one; the folder walk uses this to step
  // from one folder to the next.
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Only the separators and NUL are refused here; ':' is an ordinary character on POSIX.
bool IsPlainEntryName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c == 0) return false;
  return true;
}

class PosixCureFiles final : public CureFiles {
 public:
  bool FileExists(const std::u16string& path) override {
    struct stat st {};
    // stat follows links, so a link to a regular file counts; folders and other kinds of entry do
    // not.
    return ::stat(Native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::optional<std::string> ReadAll(const std::u16string& path) override {
    Fd fd(::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    std::string data;
    char buf[65536];
    // Reads 64 KiB at a time until read returns 0. An error other than EINTR drops everything read
    // so far.
    while (true) {
      ssize_t n = ::read(fd.get(), buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      if (n == 0) break;
      data.append(buf, size_t(n));
    }
    return data;
  }

  bool WriteAllReplace(const std::u16string& path, std::string_view bytes) override {
    std::string target = Native(path);
    // The new bytes go to a ".new" sibling first, so the target holds either the old or the new
    // content and never a half-written mix.
    std::string temp = target + ".new";
    {
      Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
      if (fd.get() < 0) return false;
      if (!WriteAllFd(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
        ::unlink(temp.c_str());
        return false;
      }
    }
    // rename replaces the target in one step when both paths are on the same file system.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      ::unlink(temp.c_str());
      return false;
    }
    return true;
  }

  bool RemoveFile(const std::u16string& path) override {
    // ENOENT counts as success, so removing a missing file is not an error.
    return ::unlink(Native(path).c_str()) == 0 || errno == ENOENT;
  }

  bool CreateFolders(const std::u16string& path) override {
    std::error_code ec;
    // The error from creation is not checked; the is_directory test decides, so an already
    // existing folder counts as success.
    std::filesystem::create_directories(Native(path), ec);
    return std::filesystem::is_directory(Native(path), ec);
  }

  std::unique_ptr<AppendOnlyFile> CreateAppendOnly(const std::u16string& path) override {
    // O_EXCL makes the open fail when any entry already exists at the path, a symbolic link
    // included.
    int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixAppendFile>(fd);
  }

  std::unique_ptr<FileLock> LockFile(const std::u16string& path) override {
    // Creates the lock file when it is missing; the file stays after the lock ends.
    int fd = ::open(Native(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    // flock locks belong to the open file, so two opens conflict within one process too.
    for (int attempt = 0; attempt < 500; ++attempt) {
      // A non-blocking attempt is retried 500 times, 20 ms apart (about ten seconds). Any error
      // other than contention or EINTR gives up at once.
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<PosixFileLock>(fd);
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      ::usleep(20000);
    }
    ::close(fd);
    return nullptr;
  }

  // Walks the folder one component at a time with O_NOFOLLOW, so no link on the way is followed, then
  // removes the entry relative to the folder it was checked in.
  EntryDeleteResult DeletePlainFileNoFollow(const std::u16string& folder, const std::u16string& name) override {
    if (!IsPlainEntryName(name)) return EntryDeleteResult::Refused;
    std::string dir = Native(folder);
    // Only absolute paths are taken, because the walk starts at "/".
    if (dir.empty() || dir[0] != '/') return EntryDeleteResult::Refused;
    Fd current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    size_t pos = 1;
    while (pos < dir.size()) {
      size_t end = dir.find('/', pos);
      if (end == std::string::npos) end = dir.size();
      std::string part = dir.substr(pos, end - pos);
      pos = end + 1;
      // Empty parts from doubled or trailing slashes, and ".", add nothing: "/tmp//a/" opens "tmp"
      // and then "a".
      if (part.empty() || part == ".") continue;
      if (part == "..") return EntryDeleteResult::Refused;
      int next = ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) {
        if (errno == ENOENT) return EntryDeleteResult::Missing;
        // With O_NOFOLLOW, ELOOP means the component is a symbolic link; ENOTDIR means it is not a
        // folder.
        if (errno == ELOOP || errno == ENOTDIR) return EntryDeleteResult::Refused;
        return EntryDeleteResult::Failed;
      }
      current.reset(next);
    }
    std::string entry = Native(name);
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW stats the entry itself, so a link shows as a link and fails the S_ISREG
    // test below.
    if (::fstatat(current.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? EntryDeleteResult::Missing : EntryDeleteResult::Failed;
    if (!S_ISREG(st.st_mode)) return EntryDeleteResult::Refused;
    // unlinkat works relative to the same folder descriptor that was walked and checked, so
    // renaming a folder on the path afterwards does not redirect the removal.
    if (::unlinkat(current.get(), entry.c_str(), 0) != 0)
      return errno == ENOENT ? EntryDeleteResult::Missing : EntryDeleteResult::Failed;
    return EntryDeleteResult::Deleted;
  }
};

}  // namespace

CureFiles& SystemCureFiles() {
  static PosixCureFiles files;
  return files;
}

std::u16string SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // Uses TMPDIR when it is set and not empty, otherwise /tmp, and always ends the result with a
  // slash so that callers can append a name.
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  if (dir.back() != '/') dir += '/';
  return Utf8ToUtf16(dir);
}
