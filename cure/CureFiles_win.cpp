// The cure's disk access on Win32. Deletion opens the entry itself (never a link's target), checks what it
// is through the open handle and deletes through that handle, so nothing can be swapped in between.
#include "cure/CureFiles.h"
#include "platform/Win32.h"

namespace {

// Writes in chunks of at most 0x10000000 bytes, so that each size fits the DWORD that WriteFile
// takes. A call that writes nothing counts as a failure, which keeps the loop from spinning.
bool WriteAllHandle(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : DWORD(bytes.size());
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

class Win32AppendFile final : public AppendOnlyFile {
 public:
  explicit Win32AppendFile(UniqueFileHandle file) : file_(std::move(file)) {}
  bool Append(std::string_view bytes) override {
    // Each Append is flushed with FlushFileBuffers before it reports success.
    return WriteAllHandle(file_.get(), bytes) && FlushFileBuffers(file_.get());
  }

 private:
  UniqueFileHandle file_;
};

class Win32FileLock final : public FileLock {
 public:
  // Holding the open handle is the lock; destroying the object closes the handle and releases it.
  explicit Win32FileLock(UniqueFileHandle file) : file_(std::move(file)) {}

 private:
  UniqueFileHandle file_;
};

// Refuses both separators, ':' and NUL, so the name can only be one entry in the folder.
bool IsPlainEntryName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
  return true;
}

// Length of the part of `path` that is the drive or share itself ("C:\", "\\server\share\").
size_t RootLength(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
  if (path.rfind(L"\\\\", 0) == 0) {
    size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return path.size();
    size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path.size() : share + 1;
  }
  return 0;
}

// Every folder on the way from the root to `folder` must be a real folder, not a link or junction.
EntryDeleteResult CheckFolderChain(const std::wstring& folder) {
  size_t root = RootLength(folder);
  if (root == 0) return EntryDeleteResult::Refused;
  size_t pos = root;
  while (pos < folder.size()) {
    size_t end = folder.find(L'\\', pos);
    if (end == std::wstring::npos) end = folder.size();
    std::wstring part = folder.substr(pos, end - pos);
    if (part == L"." || part == L"..") return EntryDeleteResult::Refused;
    if (!part.empty()) {
      DWORD attrs = GetFileAttributesW(folder.substr(0, end).c_str());
      if (attrs == INVALID_FILE_ATTRIBUTES) {
        DWORD err = GetLastError();
        // A missing folder on the way gives Missing; any other lookup error gives Failed.
        return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? EntryDeleteResult::Missing
                                                                          : EntryDeleteResult::Failed;
      }
      if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) return EntryDeleteResult::Refused;
      if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) return EntryDeleteResult::Refused;
    }
    pos = end + 1;
  }
  return EntryDeleteResult::Deleted;  // meaning: the way is clear
}

class Win32CureFiles final : public CureFiles {
 public:
  bool FileExists(const std::u16string& path) override {
    DWORD attrs = GetFileAttributesW(WStr(path).c_str());
    // Any entry that is not a folder counts as a file.
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::optional<std::string> ReadAll(const std::u16string& path) override {
    // Read and write sharing let the file be read while another handle writes it.
    UniqueFileHandle file(CreateFileW(WStr(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string data;
    char buf[65536];
    while (true) {
      DWORD read = 0;
      // Reads 64 KiB at a time; a failed read drops everything read so far.
      if (!ReadFile(file.get(), buf, sizeof buf, &read, nullptr)) return std::nullopt;
      if (read == 0) break;
      data.append(buf, read);
    }
    return data;
  }

  bool WriteAllReplace(const std::u16string& path, std::string_view bytes) override {
    std::wstring target = WStr(path);
    std::wstring temp = target + L".new";
    {
      // The temp file is opened without sharing, and CREATE_ALWAYS truncates any leftover ".new".
      UniqueFileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file) return false;
      if (!WriteAllHandle(file.get(), bytes) || !FlushFileBuffers(file.get())) {
        // The handle is closed first, because an open handle without delete sharing would make
        // DeleteFileW fail.
        file.reset();
        DeleteFileW(temp.c_str());
        return false;
      }
    }
    // REPLACE_EXISTING lets the move overwrite the target; WRITE_THROUGH makes the call return
    // only after the move has been flushed.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DeleteFileW(temp.c_str());
      return false;
    }
    return true;
  }

  bool RemoveFile(const std::u16string& path) override {
    if (DeleteFileW(WStr(path).c_str())) return true;
    DWORD err = GetLastError();
    // A missing file or a missing folder on the way counts as removed.
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
  }

  bool CreateFolders(const std::u16string& path) override {
    std::wstring full = WStr(path);
    while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    // A path made only of separators leaves nothing to create.
    if (full.empty()) return false;
    // Appending "\" lets a bare drive such as "C:" reach the three-character root. Starting after
    // the root means a drive or share is never created. For "C:\a\b", "C:\a" is handled at index 4
    // and "C:\a\b" at the end.
    for (size_t pos = RootLength(full + L"\\"); pos <= full.size(); ++pos) {
      if (pos == full.size() || full[pos] == L'\\' || full[pos] == L'/') {
        // CreateDirectoryW errors are not checked; the attribute test at the end decides the
        // result.
        std::wstring part = full.substr(0, pos);
        if (!part.empty() && GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES)
          CreateDirectoryW(part.c_str(), nullptr);
      }
    }
    DWORD attrs = GetFileAttributesW(full.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::unique_ptr<AppendOnlyFile> CreateAppendOnly(const std::u16string& path) override {
    // CREATE_NEW fails when anything already exists at the path. Others may read the file while it
    // is open, but not write it.
    UniqueFileHandle file(CreateFileW(WStr(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return nullptr;
    return std::make_unique<Win32AppendFile>(std::move(file));
  }

  std::unique_ptr<FileLock> LockFile(const std::u16string& path) override {
    // An open without sharing is the lock: the system ends it with the process, so it cannot go stale. The
    // file itself stays (empty, hidden): deleting it on close would leave moments in which it can be
    // neither opened nor removed.
    for (int attempt = 0; attempt < 500; ++attempt) {
      // OPEN_ALWAYS creates the lock file when it is missing. There are 500 tries 20 ms apart,
      // about ten seconds in all.
      UniqueFileHandle file(CreateFileW(WStr(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN, nullptr));
      if (file) return std::make_unique<Win32FileLock>(std::move(file));
      if (GetLastError() != ERROR_SHARING_VIOLATION) return nullptr;  // anything but "held by another"
      Sleep(20);
    }
    return nullptr;
  }

  EntryDeleteResult DeletePlainFileNoFollow(const std::u16string& folder, const std::u16string& name) override {
    if (!IsPlainEntryName(name)) return EntryDeleteResult::Refused;
    // Next, '/' becomes '\' and trailing backslashes are dropped, except the one of a drive root:
    // "C:/a/" becomes "C:\a", while "C:\" stays as it is.
    std::wstring dir = WStr(folder);
    for (auto& c : dir)
      if (c == L'/') c = L'\\';
    while (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
    EntryDeleteResult way = CheckFolderChain(dir);
    // Deleted from CheckFolderChain only means the way is clear; Missing, Refused and Failed are
    // passed back unchanged.
    if (way != EntryDeleteResult::Deleted) return way;
    // Avoids a doubled separator after a root such as "C:\".
    std::wstring path = dir + (dir.back() == L'\\' ? L"" : L"\\") + WStr(name);
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target. BACKUP_SEMANTICS
    // lets a folder be opened, so that it can be seen and refused below.
    UniqueFileHandle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
      DWORD err = GetLastError();
      return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? EntryDeleteResult::Missing
                                                                        : EntryDeleteResult::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return EntryDeleteResult::Failed;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
      return EntryDeleteResult::Refused;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return EntryDeleteResult::Failed;  // as DeleteFile does
    // Marks the handle that was just checked for deletion, so the entry that passed the checks is
    // the one removed.
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose, sizeof dispose))
      return EntryDeleteResult::Failed;
    return EntryDeleteResult::Deleted;
  }
};

}  // namespace

CureFiles& SystemCureFiles() {
  static Win32CureFiles files;
  return files;
}

std::u16string SystemTempFolder() {
  wchar_t buf[MAX_PATH + 2];
  // On success n is the length without the NUL. When the buffer is too small, n is the size
  // needed, hence the test against MAX_PATH + 1. The fallback is "C:\".
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH + 1) return u"C:\\";
  std::u16string dir = U16(std::wstring_view(buf, n));
  // Ensures a trailing backslash so that callers can append a name.
  if (dir.back() != u'\\') dir += u'\\';
  return dir;
}
