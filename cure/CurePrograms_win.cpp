/*
 * Implements ProgramStarter on Win32. It uses CreateProcessW for ordinary starts, ShellExecuteExW
 * with the runas verb for elevated ones, and RtlGetVersion for the system's major version.
 * SystemProgramStarter returns one static instance.
 */
#include "cure/CurePrograms.h"
#include "platform/Win32.h"

#include <shellapi.h>

namespace {

class Win32Programs final : public ProgramStarter {
 public:
  bool RunProgram(const std::u16string& program, const std::u16string& commandLine,
                  const std::u16string& folder) override {
    std::wstring app = WStr(program);
    // With an empty command line, the quoted program path becomes the whole line, so the started
    // program still sees its own name as the first argument.
    std::wstring line = WStr(commandLine.empty() ? QuoteArgument(program) : commandLine);
    std::wstring dir = WStr(folder);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    // line.data() is passed because CreateProcessW may write into the command-line buffer.
    if (!CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi))
      return false;
    // Both handles are closed at once, since nothing waits for the program.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
  }

  bool RunElevated(const std::u16string& program, const std::u16string& parameters) override {
    std::wstring file = WStr(program);
    std::wstring params = WStr(parameters);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // SEE_MASK_NOASYNC makes ShellExecuteExW finish its work before it returns.
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = params.empty() ? nullptr : params.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
  }

  int OSMajorVersion() override {
    // GetVersionEx lies to programs without a manifest; RtlGetVersion does not.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
      auto fn = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
      if (fn && fn(&info) == 0) return int(info.dwMajorVersion);
    }
    // Returns 0 when ntdll or RtlGetVersion cannot be found, or when the call fails.
    return 0;
  }
};

}  // namespace

ProgramStarter& SystemProgramStarter() {
  static Win32Programs programs;
  return programs;
}
