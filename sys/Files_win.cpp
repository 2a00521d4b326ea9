/*
 * Windows answers to the file queries declared in Files.h, made through wide-character Win32 calls
 * with the core's UTF-16 text converted by WStr and U16. Handles opened here are held by the
 * UniqueHandle owners, so every early return closes them.
 */
#include "platform/Win32.h"
#include "sys/Files.h"
#include "sys/PathUtils.h"

#include <vector>

std::u16string ExeFileName() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the name was cut short, so the buffer doubles until
    // it reaches 32768 characters.
    if (n < buf.size()) return U16(std::wstring_view(buf.data(), n));
    if (buf.size() >= 32768) return {};
    buf.resize(buf.size() * 2);  // a longer path than MAX_PATH must not come back cut short
  }
}

std::u16string ExeFolder() { return LongPathName(FolderPart(ExeFileName())); }

std::u16string LongPathName(std::u16string_view path) {
  wchar_t buf[MAX_PATH];
  std::wstring in = WStr(path);
  DWORD n = GetLongPathNameW(in.c_str(), buf, MAX_PATH);
  // A result of MAX_PATH or more is the size a larger buffer would need, not a length, so the
  // input is returned as it came.
  if (n == 0 || n >= MAX_PATH) return std::u16string(path);
  return U16(std::wstring_view(buf, n));
}

std::u16string WindowsFolder() {
  wchar_t buf[MAX_PATH];
  UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return IncludeBackslash(U16(std::wstring_view(buf, n)));
}

std::u16string TempFolder() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  // A result over MAX_PATH is the size needed, so it counts as failure and gives an empty folder.
  if (n == 0 || n > MAX_PATH) return {};
  return U16(std::wstring_view(buf, n));
}

bool PathExists(std::u16string_view path) {
  return GetFileAttributesW(WStr(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int64_t FileSizeOf(std::u16string_view path) {
  // Only FILE_SHARE_READ is granted, so the open fails, giving -1, when another handle already has
  // the file open for writing.
  UniqueFileHandle file(CreateFileW(WStr(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return -1;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return -1;
  return size.QuadPart;
}

bool FileCreationTime(std::u16string_view path, TFileTime& time) {
  std::wstring name = WStr(path);
  UniqueFileHandle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  if (!file) {
    // Folders open only with backup semantics.
    file.reset(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  }
  if (!file) return false;
  FILETIME created;
  if (!GetFileTime(file.get(), &created, nullptr, nullptr)) return false;
  // Joins the two 32-bit halves into the count of 100-ns intervals that TFileTime holds.
  time = (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return true;
}

void ListFiles(std::u16string_view mask, TextList& list, bool withFolder) {
  WIN32_FIND_DATAW data;
  UniqueFindHandle find(FindFirstFileW(WStr(mask).c_str(), &data));
  if (!find) return;
  std::u16string folder = withFolder ? FolderPart(mask) : std::u16string();
  // FindFirstFileW has already filled data with the first match, hence the do-while; continue
  // still goes on to FindNextFileW.
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    list.push_back(folder + U16(data.cFileName));
  } while (FindNextFileW(find.get(), &data));
}

bool HasFileAccess(uint32_t access, std::u16string_view path) {
  std::wstring name = WStr(path);
  const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                    DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  // The first call has no buffer and only reports the needed size; zero means the path or its
  // security could not be read.
  GetFileSecurityW(name.c_str(), what, nullptr, 0, &needed);
  if (needed == 0) return false;
  // The extra 4096 bytes leave room if the descriptor grows before the second call.
  std::vector<uint8_t> buffer(needed + 4096);
  auto* descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(buffer.data());
  if (!GetFileSecurityW(name.c_str(), what, descriptor, DWORD(buffer.size()), &needed)) return false;

  // The check needs an impersonation token: impersonate ourselves on this thread for its duration.
  if (!ImpersonateSelf(SecurityImpersonation)) return false;
  bool granted = false;
  UniqueKernelHandle token;
  // TRUE opens the token with the process's own security context rather than the impersonated one.
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE, TRUE, token.put())) {
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD desired = access;
    // Turns generic bits into file-specific rights, so kGenericRead becomes FILE_GENERIC_READ,
    // before AccessCheck compares them with the descriptor.
    MapGenericMask(&desired, &mapping);
    PRIVILEGE_SET privileges;
    DWORD privilegesSize = sizeof privileges;
    DWORD grantedAccess = 0;
    BOOL status = FALSE;
    if (AccessCheck(descriptor, token.get(), desired, &mapping, &privileges, &privilegesSize, &grantedAccess,
                    &status))
      granted = status != FALSE;
  }
  // Reached on every path once ImpersonateSelf has succeeded, so the thread does not keep
  // impersonating.
  RevertToSelf();
  return granted;
}

void CreatePlaceholderFile(std::u16string_view path) {
  // CREATE_ALWAYS truncates an existing file; the handle closes on return.
  UniqueFileHandle file(CreateFileW(WStr(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), " ", 1, &written, nullptr);
}
