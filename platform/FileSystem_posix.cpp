// Native stand-in for the file system: Windows paths mapped onto POSIX folders (see FileSystem.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/FileSystem.h"
#include "sys/Text.h"

namespace {

// Seconds and nanoseconds since 1970 as a FILETIME value.
int64_t FileTimeOf(const timespec& t) {
  // kEpochDelta is the 1601-to-1970 gap in 100-ns units. For example, tv_sec 1 and tv_nsec 250
  // give kEpochDelta + 10000000 + 2; sub-100-ns parts are truncated.
  constexpr int64_t kEpochDelta = 116444736000000000LL;  // 1601 -> 1970 in 100 ns units
  return kEpochDelta + int64_t(t.tv_sec) * 10000000 + t.tv_nsec / 100;
}

// Each operation turns the Windows path into a POSIX one with Map. ResolveMapped then finds every
// level on disk, exactly or without regard to case. The resulting real spelling is what the system
// calls receive.
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem(std::string driveRoot, std::string currentFolder)
      : driveRoot_(std::move(driveRoot)), current_(std::move(currentFolder)) {}

  std::optional<std::vector<FileEntry>> ListFolder(std::u16string_view folder) override {
    auto dir = Resolve(folder);
    if (!dir) return std::nullopt;
    // Opens the resolved spelling, so a folder asked for in another case still lists.
    DIR* d = opendir(dir->c_str());
    if (!d) return std::nullopt;
    std::vector<FileEntry> entries;
    while (dirent* de = readdir(d)) {
      std::string name = de->d_name;
      if (name == "." || name == "..") continue;
      // An entry that vanishes between readdir and lstat is skipped, not reported as an error.
      // Entries come in readdir order, which is unsorted.
      if (auto e = Describe(*dir + "/" + name, name)) entries.push_back(std::move(*e));
    }
    closedir(d);
    return entries;
  }

  std::optional<FileEntry> Entry(std::u16string_view path) override {
    auto p = Resolve(path);
    if (!p) return std::nullopt;
    // Describe takes the on-disk last name, but the entry's name is then replaced by the path as
    // asked, as the header requires for Entry.
    auto e = Describe(*p, LastName(*p));
    if (e) e->name = std::u16string(path);
    return e;
  }

  bool RemoveFile(std::u16string_view path) override {
    auto p = Resolve(path);
    if (!p) return false;
    struct stat st;
    // lstat looks at the link itself, so a link to a folder is not mistaken for a folder here.
    if (lstat(p->c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return false;
    if (S_ISLNK(st.st_mode)) {
      struct stat target;
      // stat follows the link. A dangling link fails stat and is still unlinked as a file link.
      if (stat(p->c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return false;  // a folder link
    }
    return unlink(p->c_str()) == 0;  // a link goes, its target stays
  }

  bool RemoveFolder(std::u16string_view path) override {
    auto p = Resolve(path);
    if (!p) return false;
    struct stat st;
    if (lstat(p->c_str(), &st) != 0) return false;
    // A link is removed only when it points to a folder. A dangling link or a link to a file gives
    // false here, and RemoveFile handles those.
    if (S_ISLNK(st.st_mode)) {
      struct stat target;
      if (stat(p->c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return false;
      return unlink(p->c_str()) == 0;
    }
    // rmdir fails on a non-empty folder, so only empty folders go.
    return S_ISDIR(st.st_mode) && rmdir(p->c_str()) == 0;
  }

  bool CreateFolder(std::u16string_view path) override {
    // Map rather than Resolve, because the levels to be created do not exist yet.
    auto p = Map(path);
    if (p.empty()) return false;
    // Create each missing level; existing levels are found without regard to case.
    std::string built = p[0] == '/' ? "" : ".";
    // An absolute path starts after its leading "/", with built empty. A relative one builds on
    // ".".
    size_t pos = p[0] == '/' ? 1 : 0;
    while (pos <= p.size()) {
      size_t end = p.find('/', pos);
      if (end == std::string::npos) end = p.size();
      std::string name = p.substr(pos, end - pos);
      pos = end + 1;
      if (name.empty() || name == ".") continue;
      std::string next = built + "/" + name;
      // An existing level in another case is reused. For example, "/C/temp" on disk with
      // "/C/TEMP/x" asked creates "/C/temp/x", not a second folder.
      if (auto found = FindName(built.empty() ? "/" : built, name)) {
        next = built + "/" + *found;
      } else if (mkdir(next.c_str(), 0777) != 0 && errno != EEXIST) {
        return false;
      }
      built = next;
    }
    struct stat st;
    // stat follows links, so a link to a folder at the last level also counts as created.
    return stat(built.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::optional<std::vector<uint8_t>> ReadAll(std::u16string_view path) override {
    auto p = Resolve(path);
    if (!p) return std::nullopt;
    FILE* f = std::fopen(p->c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return bytes;
  }

  bool WriteAll(std::u16string_view path, const std::vector<uint8_t>& bytes) override {
    std::string target;
    if (auto existing = Resolve(path)) {
      // An existing file keeps its on-disk spelling, so a write in another case replaces it rather
      // than adding a second file.
      target = *existing;
    } else {
      // A new file: its folder must exist (found without regard to case); the name is kept as given.
      std::string mapped = Map(path);
      size_t slash = mapped.rfind('/');
      // For example, "/C/tmp/x.bin" gives parent "/C/tmp" and name "x.bin", "/x" gives parent "/",
      // and a bare "x" gives parent ".".
      std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : mapped.substr(0, slash));
      std::string name = slash == std::string::npos ? mapped : mapped.substr(slash + 1);
      auto dir = ResolveMapped(parent);
      if (!dir || name.empty()) return false;
      target = (*dir == "/" ? "" : *dir) + "/" + name;
    }
    struct stat st;
    // stat follows links, so a folder or a link to a folder is refused before fopen.
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) return false;
    // An empty vector skips fwrite; the "wb" open has already truncated the file to zero bytes.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A failing fclose, where buffered data is flushed, also makes the write fail.
    ok = std::fclose(f) == 0 && ok;
    return ok;
  }

 private:
  // A Windows path as a POSIX path, without resolving case.
  std::string Map(std::u16string_view path) const {
    // WTF-8 keeps unpaired surrogates, so any UTF-16 name round-trips through Wtf8ToUtf16.
    std::string p = Utf16ToWtf8(path);
    for (char& c : p)
      if (c == '\\') c = '/';
    if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
      // Clearing bit 0x20 upper-cases the ASCII letter, so "c:" and "C:" share one folder.
      char drive = char(p[0] & ~0x20);
      std::string rest = p.substr(2);
      if (!rest.empty() && rest[0] != '/') rest = "/" + rest;  // "C:x" is taken as "C:\x"
      // With drive root "/tmp/s", "c:\Win\x" maps to "/tmp/s/C/Win/x". With root "/", it maps to
      // "/C/Win/x".
      return driveRoot_ + (driveRoot_.empty() || driveRoot_.back() != '/' ? "/" : "") + std::string(1, drive) + rest;
    }
    if (!p.empty() && p[0] == '/') return p;
    // An empty path stays empty, so the resolvers and CreateFolder reject it instead of using the
    // current folder.
    if (p.empty()) return p;
    return current_ + "/" + p;
  }

  std::optional<std::string> Resolve(std::u16string_view path) const {
    // An empty path is refused here, so it never means the current folder.
    if (path.empty()) return std::nullopt;
    return ResolveMapped(Map(path));
  }

  // Walks the path level by level and finds each name, exactly or without regard to case.
  static std::optional<std::string> ResolveMapped(const std::string& p) {
    if (p.empty()) return std::nullopt;
    // An absolute path builds from "", with "/" added before each name; a relative one builds from
    // ".".
    std::string built = p[0] == '/' ? "" : ".";
    size_t pos = 0;
    while (pos <= p.size()) {
      size_t end = p.find('/', pos);
      if (end == std::string::npos) end = p.size();
      std::string name = p.substr(pos, end - pos);
      pos = end + 1;
      if (name.empty() || name == ".") continue;
      // ".." drops the last built name as text, without following links. At the root it stays
      // there. For example, "/C/a/../b" becomes "/C/b".
      if (name == "..") {
        size_t slash = built.rfind('/');
        built = slash == std::string::npos || slash == 0 ? (built.empty() || built[0] == '/' ? "" : ".")
                                                          : built.substr(0, slash);
        continue;
      }
      auto found = FindName(built.empty() ? "/" : built, name);
      // A missing level ends the walk, so a path resolves only when every level exists.
      if (!found) return std::nullopt;
      built += "/" + *found;
    }
    // An empty result means every name was skipped or popped, which is the root.
    return built.empty() ? std::string("/") : built;
  }

  static std::optional<std::string> FindName(const std::string& dir, const std::string& name) {
    struct stat st;
    std::string exact = (dir == "/" ? "" : dir) + "/" + name;
    // The exact spelling is tried first with lstat, so a dangling link or an exact name is found
    // without a scan.
    if (lstat(exact.c_str(), &st) == 0) return name;
    DIR* d = opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::u16string wanted = Wtf8ToUtf16(name);
    std::optional<std::string> found;
    while (dirent* de = readdir(d)) {
      // Otherwise, the first directory entry equal by SameText wins. When several names differ
      // only by case, readdir order decides.
      if (SameText(Wtf8ToUtf16(de->d_name), wanted)) {
        found = de->d_name;
        break;
      }
    }
    closedir(d);
    return found;
  }

  static std::string LastName(const std::string& p) {
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
  }

  static std::optional<FileEntry> Describe(const std::string& full, const std::string& name) {
    struct stat st;
    if (lstat(full.c_str(), &st) != 0) return std::nullopt;
    FileEntry e;
    e.name = Wtf8ToUtf16(name);
    if (S_ISLNK(st.st_mode)) {
      e.attributes = FileAttr::ReparsePoint;
      struct stat target;
      // A link is a reparse point and takes Directory when its target is a folder, Archive
      // otherwise. It has no size, and a dangling link counts as a file.
      if (stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) e.attributes |= FileAttr::Directory;
      else e.attributes |= FileAttr::Archive;
    } else if (S_ISDIR(st.st_mode)) {
      e.attributes = FileAttr::Directory;
    } else {
      e.attributes = FileAttr::Archive;
      e.size = uint64_t(st.st_size);
    }
    // Dot names are hidden, in addition to the type attributes above.
    if (!name.empty() && name[0] == '.') e.attributes |= FileAttr::Hidden;
    // ReadOnly comes from the owner write bit only. Links are excluded because their own mode bits
    // say nothing.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) e.attributes |= FileAttr::ReadOnly;
    // st_ctim is the status-change time, the closest POSIX field, used as the creation time.
    e.creationTime = FileTimeOf(st.st_ctim);
    e.lastAccessTime = FileTimeOf(st.st_atim);
    e.lastWriteTime = FileTimeOf(st.st_mtim);
    return e;
  }

  // Prefix for drive paths; the drive letter becomes a folder below it.
  std::string driveRoot_;
  // Base for relative paths; it is never changed after construction.
  std::string current_;
};

std::string ProcessCurrentFolder() {
  char buf[4096];
  // A getcwd failure, such as a path longer than the buffer, falls back to ".".
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

}  // namespace

std::unique_ptr<FileSystem> CreatePosixFileSystem(const std::string& driveRoot, const std::string& currentFolder) {
  return std::make_unique<PosixFileSystem>(driveRoot, currentFolder);
}

FileSystem& SystemFileSystem() {
  // The machine's drive root is "/", so "C:\x" is "/C/x". It is built once, on first use.
  static PosixFileSystem fs("/", ProcessCurrentFolder());
  return fs;
}
