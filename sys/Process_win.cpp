/*
 * Implements the process routines on Windows. StartProcess and RunProgram resolve a relative
 * program against the executable's folder and pass a command line to Launch, which wraps
 * CreateProcessW. They differ in whether the quoted path is prefixed, whether handles are
 * inherited, and in priority flags. RunElevated uses ShellExecuteExW with the runas verb and turns
 * a refusal into an OSError whose text comes from ErrorText. FirstInstance keeps each mutex it
 * creates open in a static list, so the name stays held until the process ends.
 */
#include <mutex>
#include <vector>

#include "platform/Win32.h"
// after windows.h
#include <shellapi.h>
#include "sys/Files.h"
#include "sys/PathUtils.h"
#include "sys/Process.h"
#include "sys/Text.h"

namespace {

STARTUPINFOW StartupInfo(bool hide) {
  STARTUPINFOW info{};
  // cb must hold the structure size. When not hiding, dwFlags stays 0, so wShowWindow is ignored.
  info.cb = sizeof info;
  if (hide) {
    info.dwFlags = STARTF_USESHOWWINDOW;
    info.wShowWindow = SW_HIDE;
  }
  return info;
}

std::u16string ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
  // through the buffer argument, hence the cast of &buffer. That allocation is released with
  // LocalFree below.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // n is the number of characters written. A zero count leaves the text empty, so the numeric
  // fallback applies.
  std::u16string text = n ? Trim(U16(std::wstring_view(buffer, n))) : std::u16string();
  if (buffer) LocalFree(buffer);
  if (text.empty()) text = u"System error " + IntToText(code);
  return text;
}

// Starts the process, waits when asked and closes its handles.
bool Launch(const std::wstring* application, std::wstring commandLine, const std::wstring* folder, bool inherit,
            DWORD flags, bool hide, bool wait, uint32_t timeoutMs) {
  STARTUPINFOW startup = StartupInfo(hide);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets its own buffer.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  if (!CreateProcessW(application ? application->c_str() : nullptr, line.data(), nullptr, nullptr, inherit, flags,
                      nullptr, folder && !folder->empty() ? folder->c_str() : nullptr, &startup, &process)) {
    return false;
  }
  UniqueKernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
  // The wait is alertable (TRUE), so a queued APC can end it early. Its outcome, including a
  // timeout, is ignored, and true is returned anyway.
  if (wait) WaitForSingleObjectEx(process.hProcess, timeoutMs, TRUE);
  return true;
}

}  // namespace

bool StartProcess(std::u16string_view program, std::u16string_view parameters, bool hide, uint32_t timeoutMs,
                  bool wait) {
  // Without a program, the parameters are the whole command line, and a null folder makes the
  // child inherit this process's working folder.
  if (program.empty()) return Launch(nullptr, WStr(parameters), nullptr, false, 0, hide, wait, timeoutMs);
  std::u16string path = JoinToFolderOf(ExeFolder(), program);
  std::wstring application = WStr(path), folder = WStr(FolderPart(path));
  // For a resolved path P the command line is "P", a space, then the parameters, so the child sees
  // P as its first argument. Empty parameters leave a trailing space.
  std::wstring commandLine = L"\"" + application + L"\" " + WStr(parameters);
  return Launch(&application, commandLine, &folder, false, 0, hide, wait, timeoutMs);
}

bool RunProgram(std::u16string_view program, std::u16string_view commandLine, std::u16string_view workingFolder,
                bool hide, bool wait, uint32_t timeoutMs) {
  if (program.empty())
    return Launch(nullptr, WStr(commandLine), nullptr, true, NORMAL_PRIORITY_CLASS, hide, wait, timeoutMs);
  std::u16string path = JoinToFolderOf(ExeFolder(), program);
  std::wstring application = WStr(path);
  // A working folder given by the caller wins; otherwise the resolved program's folder is used.
  std::wstring folder = WStr(workingFolder.empty() ? FolderPart(path) : std::u16string(workingFolder));
  return Launch(&application, WStr(commandLine), &folder, true, NORMAL_PRIORITY_CLASS, hide, wait, timeoutMs);
}

void RunElevated(TWindowHandle parent, std::u16string_view program, std::u16string_view parameters) {
  // These strings must outlive the ShellExecuteExW call, because info holds only pointers into
  // them.
  std::wstring file = WStr(program), params = WStr(parameters);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NOASYNC makes the call finish its work before returning. NO_UI stops the shell from showing
  // its own error dialogs, so a failure reaches the caller only as the OSError below.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.hwnd = static_cast<HWND>(parent);
  info.lpVerb = L"runas";
  info.lpFile = file.c_str();
  // Empty parameters are passed as null rather than as an empty string.
  info.lpParameters = params.empty() ? nullptr : params.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    DWORD code = GetLastError();
    throw OSError(code, ErrorText(code));
  }
}

int OSMajorVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return 0;
  return int(info.dwMajorVersion);
}

bool FirstInstance(std::u16string_view mutexName) {
  static std::mutex mutex;
  static std::vector<HANDLE> held;  // deliberately open until the process ends
  HANDLE handle = CreateMutexW(nullptr, FALSE, WStr(mutexName).c_str());
  // The code is read at once because CreateMutexW reports an existing mutex through
  // ERROR_ALREADY_EXISTS while still returning a valid handle.
  DWORD error = GetLastError();
  if (!handle) return error != ERROR_ACCESS_DENIED;  // denied: another user's instance holds it
  if (error == ERROR_ALREADY_EXISTS) {
    // Only this process's handle to the existing mutex is closed; the earlier holder keeps the
    // name alive.
    CloseHandle(handle);
    return false;
  }
  // The lock guards only the vector; the mutex calls above run without it.
  std::lock_guard<std::mutex> lock(mutex);
  held.push_back(handle);
  return true;
}
