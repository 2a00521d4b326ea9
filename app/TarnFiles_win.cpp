#include <system_error>

#include "app/TarnFiles.h"
#include "platform/Win32.h"
#include "sys/Text.h"

namespace tarnio {

bool ReadFileBytes(std::u16string_view path, std::string& bytes) {
  UniqueFileHandle file(CreateFileW(WStr(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > (1ll << 30)) return false;
  bytes.assign(size_t(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, DWORD(bytes.size() - done), &got, nullptr)) return false;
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
  if (folder.empty() || FolderExists(folder)) return !folder.empty();
  size_t cut = folder.find_last_of(u"\\/");
  if (cut != std::u16string::npos && cut > 0 && folder[cut - 1] != u':') ForceFolder(folder.substr(0, cut));
  CreateDirectoryW(WStr(folder).c_str(), nullptr);
  return FolderExists(folder);
}

std::u16string LongPathName(std::u16string_view path) {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetLongPathNameW(WStr(path).c_str(), buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::u16string(path);
  return U16(std::wstring_view(buffer, n));
}

void CreatePlaceholderFile(std::u16string_view path) {
  UniqueFileHandle file(CreateFileW(WStr(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), " ", 1, &written, nullptr);
}

bool HasWriteAccess(std::u16string_view path) {
  std::wstring wide = WStr(path);
  const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                    DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityW(wide.c_str(), what, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::string buffer(needed + 4096, '\0');
  auto* descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(buffer.data());
  if (!GetFileSecurityW(wide.c_str(), what, descriptor, DWORD(buffer.size()), &needed)) return false;
  if (!ImpersonateSelf(SecurityImpersonation)) return false;
  HANDLE raw = nullptr;
  BOOL opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE, TRUE, &raw);
  UniqueKernelHandle token(opened ? raw : nullptr);
  bool allowed = false;
  if (token) {
    GENERIC_MAPPING mapping{};
    mapping.GenericRead = FILE_GENERIC_READ;
    mapping.GenericWrite = FILE_GENERIC_WRITE;
    mapping.GenericExecute = FILE_GENERIC_EXECUTE;
    mapping.GenericAll = FILE_ALL_ACCESS;
    DWORD access = GENERIC_WRITE;
    MapGenericMask(&access, &mapping);
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL status = FALSE;
    if (AccessCheck(descriptor, token.get(), access, &mapping, &privileges, &privilegesSize, &granted, &status))
      allowed = status != FALSE;
  }
  RevertToSelf();
  return allowed;
}

std::optional<int64_t> CreationTime(std::u16string_view path) {
  std::wstring wide = WStr(path);
  UniqueFileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    file = UniqueFileHandle(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return std::nullopt;
  FILETIME created{}, accessed{}, written{};
  if (!GetFileTime(file.get(), &created, &accessed, &written)) return std::nullopt;
  uint64_t ticks = (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  if (ticks == 0) return std::nullopt;
  return int64_t(ticks / 10000000ull) - 11644473600ll;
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
  if (!mask.empty() && mask.back() != u'\\') mask += u'\\';
  mask += u"*";
  WIN32_FIND_DATAW data{};
  UniqueFindHandle find(FindFirstFileW(WStr(mask).c_str(), &data));
  if (!find) return names;
  do {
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
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 1) return char16_t(buffer[0]);
  return u'.';
}
}  // namespace tarnio
