/*
 * Adapts a FileSystem to the CureFiles interface so that the cure's file work can run over that
 * seam. Reads, writes and removals pass straight through. An append-only file keeps every appended
 * byte in memory and rewrites the whole file on each Append. Locks are a process-wide set of held
 * path strings, polled until the path is free. Plain-file deletion checks each folder on the way,
 * and then the entry itself, through FileSystem::Entry before removing it. The adapter keeps a
 * reference to the FileSystem, so that object must outlive it.
 */
#include "cure/CureFilesOver.h"

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Refuses an empty name, "." and "..", and any name holding a separator, ':' or NUL, so the name
// can only stand for one entry inside the given folder.
bool IsPlainEntryName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (IsSeparator(c) || c == u':' || c == 0) return false;
  return true;
}

// Length of the drive or share part ("C:\", "\\server\share\", "/").
size_t RootLength(std::u16string_view path) {
  if (path.size() >= 3 && path[1] == u':' && IsSeparator(path[2])) return 3;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t server = path.find_first_of(u"\\/", 2);
    // A server-only path such as "\\srv" has no share, so the whole path counts as the root.
    if (server == std::u16string_view::npos) return path.size();
    size_t share = path.find_first_of(u"\\/", server + 1);
    return share == std::u16string_view::npos ? path.size() : share + 1;
  }
  if (!path.empty() && path[0] == u'/') return 1;
  return 0;
}

std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Locks among the users of this process: a file system seam has no locks of its own.
class ProcessLocks {
 public:
  static ProcessLocks& Instance() {
    static ProcessLocks locks;
    return locks;
  }
  bool TryTake(const std::u16string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // insert().second is false when the path is already in the set, that is, held by another user.
    // Paths are compared as exact strings, so two spellings of one file are two separate locks.
    return held_.insert(path).second;
  }
  void Release(const std::u16string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.erase(path);
  }

 private:
  std::mutex mutex_;
  std::set<std::u16string> held_;
};

class ProcessFileLock final : public FileLock {
 public:
  explicit ProcessFileLock(std::u16string path) : path_(std::move(path)) {}
  // Destroying the lock object is the only way a path leaves the set.
  ~ProcessFileLock() override { ProcessLocks::Instance().Release(path_); }

 private:
  std::u16string path_;
};

class RewriteAppendFile final : public AppendOnlyFile {
 public:
  RewriteAppendFile(FileSystem& fs, std::u16string path) : fs_(fs), path_(std::move(path)) {}
  // content_ mirrors the file, which CreateAppendOnly created empty, so each call writes every
  // byte appended so far. The bytes stay in content_ even when WriteAll fails.
  bool Append(std::string_view bytes) override {
    content_.insert(content_.end(), bytes.begin(), bytes.end());
    return fs_.WriteAll(path_, content_);
  }

 private:
  FileSystem& fs_;
  std::u16string path_;
  std::vector<uint8_t> content_;
};

class CureFilesOverFs final : public CureFiles {
 public:
  explicit CureFilesOverFs(FileSystem& fs) : fs_(fs) {}

  bool FileExists(const std::u16string& path) override { return fs_.FileExists(path); }
  std::optional<std::string> ReadAll(const std::u16string& path) override {
    auto bytes = fs_.ReadAll(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }
  bool WriteAllReplace(const std::u16string& path, std::string_view bytes) override {
    return fs_.WriteAll(path, Bytes(bytes));
  }
  // Also true when nothing is left at the path, so removing a missing file counts as done.
  bool RemoveFile(const std::u16string& path) override { return fs_.RemoveFile(path) || !fs_.Entry(path); }
  bool CreateFolders(const std::u16string& path) override { return fs_.CreateFolder(path); }
  std::unique_ptr<AppendOnlyFile> CreateAppendOnly(const std::u16string& path) override {
    // Any existing entry makes this fail, so an append-only file always starts from nothing.
    if (fs_.Entry(path)) return nullptr;
    if (!fs_.WriteAll(path, {})) return nullptr;
    return std::make_unique<RewriteAppendFile>(fs_, path);
  }

  std::unique_ptr<FileLock> LockFile(const std::u16string& path) override {
    // 500 tries, 20 ms apart, give about ten seconds of waiting before nullptr is returned.
    for (int attempt = 0; attempt < 500; ++attempt) {
      if (ProcessLocks::Instance().TryTake(path)) return std::make_unique<ProcessFileLock>(path);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
  }

  EntryDeleteResult DeletePlainFileNoFollow(const std::u16string& folder, const std::u16string& name) override {
    if (!IsPlainEntryName(name)) return EntryDeleteResult::Refused;
    size_t root = RootLength(folder);
    if (root == 0) return EntryDeleteResult::Refused;
    // Checks every prefix that ends a component. For example, "C:/a//b/" checks "C:/a" and then
    // "C:/a//b"; the empty parts between the doubled separators and after the trailing one are
    // skipped.
    for (size_t pos = root; pos < folder.size();) {
      size_t end = folder.find_first_of(u"\\/", pos);
      if (end == std::u16string::npos) end = folder.size();
      std::u16string_view part(folder.data() + pos, end - pos);
      if (part == u"." || part == u"..") return EntryDeleteResult::Refused;
      if (!part.empty()) {
        auto entry = fs_.Entry(folder.substr(0, end));
        if (!entry) return EntryDeleteResult::Missing;
        if (entry->IsReparsePoint() || !entry->IsFolder()) return EntryDeleteResult::Refused;
      }
      pos = end + 1;
    }
    std::u16string path = JoinFolderName(folder, name);
    auto entry = fs_.Entry(path);
    if (!entry) return EntryDeleteResult::Missing;
    // The final entry must be a plain file: a folder or a link is refused, not removed.
    if (entry->IsReparsePoint() || entry->IsFolder()) return EntryDeleteResult::Refused;
    return fs_.RemoveFile(path) ? EntryDeleteResult::Deleted : EntryDeleteResult::Failed;
  }

 private:
  FileSystem& fs_;
};

}  // namespace

std::unique_ptr<CureFiles> CreateCureFilesOver(FileSystem& fs) { return std::make_unique<CureFilesOverFs>(fs); }
