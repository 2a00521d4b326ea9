#pragma once
// Links made from the Linux side for tests under Wine: Wine's CreateSymbolicLinkW creates nothing, but a
// Linux symbolic link to a folder shows in Wine as a folder with the reparse-point attribute.
#include <string>

#include "platform/Win32.h"

// The Linux path of a Windows path (Wine's kernel32 export); empty when not running under Wine.
inline std::string UnixPathOf(const std::wstring& path) {
  using Fn = char*(__cdecl*)(const wchar_t*);
  auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!fn) return {};
  char* unix = fn(path.c_str());
  if (!unix) return {};
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Starts a Linux program through Wine's start.exe. start.exe hands the arguments on as written, quotes
// included: the arguments must not need any.
inline bool StartLinuxProgram(const std::string& commandLine) {
  std::wstring cmd = L"start.exe /wait /unix " + std::wstring(commandLine.begin(), commandLine.end());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return false;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// A Linux symbolic link at `link` to `target`; true when the link is visible afterwards.
inline bool MakeLinuxSymlink(const std::wstring& target, const std::wstring& link) {
  std::string t = UnixPathOf(target), l = UnixPathOf(link);
  if (t.empty() || l.empty() || t.find(' ') != std::string::npos || l.find(' ') != std::string::npos) return false;
  if (!StartLinuxProgram("/bin/ln -s " + t + " " + l)) return false;
  // start.exe may return before the Linux program has run: poll for the link (at most about 20 s).
  for (int i = 0; i < 400; ++i) {
    if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(50);
  }
  return false;
}

// Removes a Linux symbolic link (Wine cannot: RemoveDirectoryW fails on it); true when it is gone.
inline bool RemoveLinuxSymlink(const std::wstring& link) {
  std::string l = UnixPathOf(link);
  if (l.empty() || l.find(' ') != std::string::npos || !StartLinuxProgram("/bin/rm -f " + l)) return false;
  for (int i = 0; i < 400; ++i) {
    if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    Sleep(50);
  }
  return false;
}
