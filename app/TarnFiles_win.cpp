/*
 * Implements the file calls with Win32, passing UTF-16 paths through WStr and holding handles in
 * UniqueFileHandle and UniqueFindHandle. Reads load the whole file, writes replace it and throw
 * std::system_error with the Win32 error code, and times are converted from FILETIME's
 * 100-nanosecond ticks to Unix seconds.
 */
#include <system_error>

#include "app/TarnFiles.h"
#include "platform/Win32.h"
#include "sys/Files.h"
#include "sys/Text.h"

namespace tarnio {

bool ReadFileBytes(std::u16string_view path, std::string& bytes) {
  // Sharing for writing lets a file be read while another process has it open for writing.
  UniqueFileHandle file(CreateFileW(WStr(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  // Files larger than 1 GiB (1 << 30 bytes) answer false rather than being allocated.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > (1ll << 30)) return false;
  bytes.assign(size_t(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, DWORD(bytes.size() - done), &got, nullptr)) return false;
    // A zero-byte read marks the end of the file, for example when it shrank after being sized;
    // the resize below keeps only the bytes actually read.
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return true;
}

void WriteFileBytes(std::u16string_view path, std::string_view bytes) {
  UniqueFileHandle file(CreateFileW(WStr(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD error = 0;
  if (!file) {
    error = GetLastError();
  } else {
    DWORD written = 0;
    // A short write counts as a failure; when GetLastError reports nothing, ERROR_WRITE_FAULT
    // gives the exception a nonzero code.
    if (!WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) || written != bytes.size())
      error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
  }
  if (error) throw std::system_error(int(error), std::system_category(), "write " + Utf16ToUtf8(path));
}

bool FileExists(std::u16string_view path) {
  DWORD attributes = GetFileAttributesW(WStr(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(std::u16string_view path) {
  DWORD attributes = GetFileAttributesW(WStr(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceFolder(std::u16string_view path) {
  std::u16string folder(path);
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  // Trailing separators are stripped first, so "C:\a\b\" is handled as "C:\a\b"; a path made only
  // of separators, or an empty one, answers false.
  if (folder.empty() || FolderExists(folder)) return !folder.empty();
  size_t cut = folder.find_last_of(u"\\/");
  // Parents are created first by recursion, which stops at a drive root or a leading separator:
  // for "C:\a\b" it recurses on "C:\a", whose cut follows "C:" and goes no further.
  if (cut != std::u16string::npos && cut > 0 && folder[cut - 1] != u':') ForceFolder(folder.substr(0, cut));
  // The result of CreateDirectoryW is not checked; the existence test afterwards gives the answer.
  CreateDirectoryW(WStr(folder).c_str(), nullptr);
  return FolderExists(folder);
}

std::u16string LongPathName(std::u16string_view path) { return ::LongPathName(path); }

void CreatePlaceholderFile(std::u16string_view path) { ::CreatePlaceholderFile(path); }

bool HasWriteAccess(std::u16string_view path) { return HasFileAccess(kGenericWrite, path); }

std::optional<int64_t> CreationTime(std::u16string_view path) {
  TFileTime created = 0;
  if (!FileCreationTime(path, created) || created == 0) return std::nullopt;
  // 11644473600 is the number of seconds between the FILETIME epoch and the Unix epoch; a creation
  // time of zero counts as unknown.
  return int64_t(created / 10000000ull) - 11644473600ll;
}

int64_t NowSeconds() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return int64_t(ticks / 10000000ull) - 11644473600ll;
}

std::vector<std::u16string> ListFilesWithSuffix(std::u16string_view folder, std::u16string_view suffix) {
  std::vector<std::u16string> names;
  std::u16string mask(folder);
  // A backslash is appended only when it is missing, which gives a mask such as "skins\*".
  if (!mask.empty() && mask.back() != u'\\') mask += u'\\';
  mask += u"*";
  WIN32_FIND_DATAW data{};
  UniqueFindHandle find(FindFirstFileW(WStr(mask).c_str(), &data));
  if (!find) return names;
  do {
    // Only folders are skipped, so hidden and system files that FindFirstFileW lists stay in the
    // result.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::u16string name = U16(data.cFileName);
    if (EndsWithText(name, suffix)) names.push_back(name);
  } while (FindNextFileW(find.get(), &data));
  return names;
}

}  // namespace tarnio

namespace tarnio {
char16_t LocaleDecimalSeparator() {
  wchar_t buffer[8] = {};
  // The returned count includes the terminating null, so a count above 1 means there is at least
  // one character; only the first character is used.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 1) return char16_t(buffer[0]);
  return u'.';
}
}  // namespace tarnio
