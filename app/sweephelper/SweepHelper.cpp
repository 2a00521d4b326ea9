// sweephelper.exe: does one sweep that the registry and file cures cannot express, for the cure engine.
// It shows no window and asks nothing.
//
// Usage: sweephelper.exe SWEEP   (the name is compared without regard to case)
//   EmptyRecycleBin      empties the Recycle Bin of every drive, without confirmation, progress or sound
//   ClearRecentDocs      clears the shell's list of recently used documents (and any shortcut the shell left
//                        at the top of the Recent Items folder)
//   ClearThumbnailCache  deletes the thumbnail and icon cache files (thumbcache_*.db, iconcache_*.db) in
//                        %LOCALAPPDATA%\Microsoft\Windows\Explorer; nothing else is touched
//
// Exit codes:
//   0  done, also when there was nothing to remove
//   1  no sweep named, more than one argument or an unknown name: nothing was changed
//   2  the sweep failed
//   3  partly done: some files were in use (Explorer holds its caches open) and stay until they are let go

#include <string>
#include <string_view>

#include "platform/Win32.h"
// After windows.h:
#include <shellapi.h>
#include <shlobj.h>

#include "sys/Text.h"

namespace {

enum ExitCode : int { kDone = 0, kUsage = 1, kFailed = 2, kPartly = 3 };

int EmptyRecycleBin() {
  SHQUERYRBINFO info{};
  info.cbSize = sizeof(info);
  // An empty bin makes SHEmptyRecycleBinW fail on some systems; there is nothing to do then.
  if (SUCCEEDED(SHQueryRecycleBinW(nullptr, &info)) && info.i64NumItems == 0) return kDone;
  HRESULT hr = SHEmptyRecycleBinW(nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
  if (SUCCEEDED(hr)) return kDone;
  // The query may have failed or been stale: only an emptied bin counts as done.
  info = SHQUERYRBINFO{};
  info.cbSize = sizeof(info);
  if (SUCCEEDED(SHQueryRecycleBinW(nullptr, &info)) && info.i64NumItems == 0) return kDone;
  return kFailed;
}

// Plain files only: a folder or a link carrying a matching name is never followed.
bool IsPlainFile(const WIN32_FIND_DATAW& entry) {
  return !(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Deletes one file, also when it is read-only; false when it stays (in use, denied).
bool DeleteOneFile(const std::wstring& path, DWORD attributes) {
  if (DeleteFileW(path.c_str())) return true;
  return GetLastError() == ERROR_ACCESS_DENIED && (attributes & FILE_ATTRIBUTE_READONLY) &&
         SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) && DeleteFileW(path.c_str());
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

// Deletes the plain files matching `pattern` in `folder` (ending in a backslash) that `wanted` accepts.
int DeleteFilesIn(const std::wstring& folder, const wchar_t* pattern, bool (*wanted)(std::u16string_view)) {
  WIN32_FIND_DATAW entry;
  UniqueFindHandle find(FindFirstFileW((folder + pattern).c_str(), &entry));
  if (!find) {
    DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? kDone : kFailed;
  }
  bool leftOver = false;
  do {
    if (!IsPlainFile(entry) || !wanted(U16(entry.cFileName))) continue;
    if (!DeleteOneFile(folder + entry.cFileName, entry.dwFileAttributes)) leftOver = true;
  } while (FindNextFileW(find.get(), &entry));
  return leftOver ? kPartly : kDone;
}

bool IsShortcutFile(std::u16string_view name) { return EndsWithText(name, u".lnk"); }

int ClearRecentDocs() {
  // The documented way to clear the list; some shells leave the folder's shortcuts behind.
  SHAddToRecentDocs(SHARD_PIDL, nullptr);
  std::wstring recent = KnownFolder(FOLDERID_Recent);
  if (recent.empty()) return kFailed;
  return DeleteFilesIn(recent + L"\\", L"*.lnk", IsShortcutFile);
}

// thumbcache_<anything>.db and iconcache_<anything>.db, in any letter case.
bool IsExplorerCacheFile(std::u16string_view name) {
  if (!EndsWithText(name, u".db")) return false;
  for (std::u16string_view prefix : {std::u16string_view(u"thumbcache_"), std::u16string_view(u"iconcache_")}) {
    if (name.size() >= prefix.size() + 3 && StartsWithText(name, prefix)) return true;
  }
  return false;
}

int ClearThumbnailCache() {
  std::wstring local = KnownFolder(FOLDERID_LocalAppData);
  if (local.empty()) return kFailed;
  return DeleteFilesIn(local + L"\\Microsoft\\Windows\\Explorer\\", L"*.db", IsExplorerCacheFile);
}

struct Sweep {
  std::u16string_view name;
  int (*run)();
};

constexpr Sweep kSweeps[] = {
    {u"EmptyRecycleBin", EmptyRecycleBin},
    {u"ClearRecentDocs", ClearRecentDocs},
    {u"ClearThumbnailCache", ClearThumbnailCache},
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return kUsage;
  std::u16string name = argc == 2 ? Trim(U16(argv[1])) : std::u16string();
  LocalFree(argv);
  if (name.empty()) return kUsage;

  for (const Sweep& sweep : kSweeps) {
    if (!SameText(name, sweep.name)) continue;
    // The shell calls need COM on this thread.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int code = sweep.run();
    if (SUCCEEDED(com)) CoUninitialize();
    return code;
  }
  return kUsage;
}
