// The simplest possible walk over the data a scan visits, for comparison with quellon-cli scan:
//   barewalk reg <key below HKEY_CURRENT_USER>   every key, reading the first value of each
//   barewalk dir <folder>                        every entry of every folder
// Prints the number of places and the elapsed milliseconds.
#include <windows.h>

#include <cstdio>
#include <string>

static long long WalkKey(HKEY parent, const std::wstring& path) {
  HKEY key;
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  long long count = 1;
  wchar_t name[16384];
  BYTE data[4096];
  DWORD nameLen = 16384, dataLen = sizeof data, type = 0;
  RegEnumValueW(key, 0, name, &nameLen, nullptr, &type, data, &dataLen);
  for (DWORD i = 0;; ++i) {
    nameLen = 256;
    if (RegEnumKeyExW(key, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    count += WalkKey(key, name);
  }
  RegCloseKey(key);
  return count;
}

static long long WalkDir(const std::wstring& folder) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  long long count = 0;
  do {
    if (!wcscmp(fd.cFileName, L".") || !wcscmp(fd.cFileName, L"..")) continue;
    ++count;
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      count += WalkDir(folder + L"\\" + fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return count;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    fwprintf(stderr, L"usage: barewalk reg|dir PATH\n");
    return 2;
  }
  ULONGLONG start = GetTickCount64();
  long long count = wcscmp(argv[1], L"reg") == 0 ? WalkKey(HKEY_CURRENT_USER, argv[2]) : WalkDir(argv[2]);
  printf("places %lld ms %llu\n", count, GetTickCount64() - start);
  return 0;
}
