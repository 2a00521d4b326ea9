/*
 * Implements FileSystem on Win32. ListFolder enumerates with FindFirstFileW and FindNextFileW,
 * Entry uses GetFileAttributesExW, and the other operations map onto Win32 delete, create, read
 * and write calls. Attributes and FILETIME values are passed through unchanged. SystemFileSystem
 * returns one static instance.
 */
#include "platform/FileSystem.h"
#include "platform/Win32.h"

namespace {

// Joins the two 32-bit halves into one 100-ns count.
int64_t FileTimeValue(const FILETIME& t) { return int64_t(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime); }

class Win32FileSystem final : public FileSystem {
 public:
  std::optional<std::vector<FileEntry>> ListFolder(std::u16string_view folder) override {
    if (folder.empty()) return std::nullopt;
    std::wstring pattern = WStr(folder);
    // For example, "C:\x" becomes the pattern "C:\x\*", and "C:\x\" only gains the "*".
    if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW(pattern.c_str(), &data));
    // A missing folder, and a folder that cannot be opened, both give nullopt.
    if (!find) return std::nullopt;
    std::vector<FileEntry> entries;
    do {
      std::wstring_view name(data.cFileName);
      if (name == L"." || name == L"..") continue;
      FileEntry e;
      e.name = U16(name);
      e.attributes = data.dwFileAttributes;
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        e.size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
      e.creationTime = FileTimeValue(data.ftCreationTime);
      e.lastAccessTime = FileTimeValue(data.ftLastAccessTime);
      e.lastWriteTime = FileTimeValue(data.ftLastWriteTime);
      entries.push_back(std::move(e));
    } while (FindNextFileW(find.get(), &data));
    return entries;
  }

  std::optional<FileEntry> Entry(std::u16string_view path) override {
    if (path.empty()) return std::nullopt;
    std::wstring p = WStr(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    FileEntry e;
    e.name = std::u16string(path);
    e.attributes = data.dwFileAttributes;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      e.size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    e.creationTime = FileTimeValue(data.ftCreationTime);
    e.lastAccessTime = FileTimeValue(data.ftLastAccessTime);
    e.lastWriteTime = FileTimeValue(data.ftLastWriteTime);
    return e;
  }

  bool RemoveFile(std::u16string_view path) override {
    auto attr = Attributes(path);
    // Checks the attributes first so that a folder gives false instead of a DeleteFileW error.
    if (!attr || (*attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
    std::wstring p = WStr(path);
    return DeleteFileW(p.c_str()) != 0;
  }

  bool RemoveFolder(std::u16string_view path) override {
    std::wstring p = WStr(path);
    // RemoveDirectoryW fails on a non-empty folder.
    return !p.empty() && RemoveDirectoryW(p.c_str()) != 0;
  }

  bool CreateFolder(std::u16string_view path) override {
    std::wstring p = WStr(path);
    while (!p.empty() && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
    if (p.empty()) return false;
    // An existing folder succeeds at once, without creating anything.
    if (FolderExists(path)) return true;
    // Parents first: every separator after the first name ends a folder to create.
    for (size_t i = 1; i < p.size(); ++i) {
      if (p[i] != L'\\' && p[i] != L'/') continue;
      // For "C:\a\b" the separator after "C:" is skipped, and "C:\a" is created. The second
      // backslash of a "\\" prefix is also skipped.
      if (p[i - 1] == L':' || p[i - 1] == L'\\') continue;  // drive or network prefix
      std::wstring parent = p.substr(0, i);
      // Failures, including an existing parent, are ignored; only the final FolderExists decides
      // the result.
      CreateDirectoryW(parent.c_str(), nullptr);
    }
    CreateDirectoryW(p.c_str(), nullptr);
    return FolderExists(path);
  }

  std::optional<std::vector<uint8_t>> ReadAll(std::u16string_view path) override {
    std::wstring p = WStr(path);
    if (p.empty()) return std::nullopt;
    UniqueFileHandle file(CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size;
    // Files over 2^31 bytes, or whose size cannot be read, are refused before any allocation.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > (int64_t(1) << 31))
      return std::nullopt;
    std::vector<uint8_t> bytes(size_t(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD got = 0;
      // Each ReadFile asks for at most 16 MiB, which keeps the count within a DWORD.
      DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1u << 24));
      if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr)) return std::nullopt;
      // A read returning 0 bytes means the file shrank after the size was taken. The result is
      // then cut to what was read.
      if (got == 0) break;
      done += got;
    }
    bytes.resize(done);
    return bytes;
  }

  bool WriteAll(std::u16string_view path, const std::vector<uint8_t>& bytes) override {
    std::wstring p = WStr(path);
    if (p.empty()) return false;
    UniqueFileHandle file(
        CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD put = 0;
      DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1u << 24));
      // A write that makes no progress fails the call rather than looping forever.
      if (!WriteFile(file.get(), bytes.data() + done, want, &put, nullptr) || put == 0) return false;
      done += put;
    }
    return true;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem fs;
  return fs;
}
