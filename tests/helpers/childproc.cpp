// A small program that the tests start as a real child process. It reports how it was started to a
// file and can wait, hold a named lock and exit with a chosen code.
//   --out FILE      write the report to FILE when done (written whole, then renamed into place)
//   --sleep MS      sleep before finishing
//   --wait-for FILE finish only once FILE exists (at most one minute)
//   --mutex NAME    ask FirstInstance(NAME) and report the answer
//   --exit CODE     exit code
// Every argument, these included, is reported as CommandLineToArgvW splits the command line.
#include <string>

#include "platform/Win32.h"
// after windows.h
#include <shellapi.h>
#include "sys/Process.h"
#include "sys/Text.h"

namespace {

void Line(std::string& out, const char* name, std::u16string_view value) {
  out += name;
  out += '=';
  out += Utf16ToWtf8(value);
  out += '\n';
}

}  // namespace

int wmain() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring out, waitFor, mutexName;
  DWORD sleepMs = 0;
  int exitCode = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    std::wstring option = argv[i];
    if (option == L"--out") out = argv[++i];
    else if (option == L"--sleep") sleepMs = DWORD(_wtoi(argv[++i]));
    else if (option == L"--wait-for") waitFor = argv[++i];
    else if (option == L"--mutex") mutexName = argv[++i];
    else if (option == L"--exit") exitCode = _wtoi(argv[++i]);
  }

  std::string report;
  Line(report, "cmdline", U16(GetCommandLineW()));
  wchar_t cwd[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
  Line(report, "cwd", U16(std::wstring_view(cwd, n)));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  Line(report, "show", (startup.dwFlags & STARTF_USESHOWWINDOW) ? IntToText(startup.wShowWindow) : u"none");
  Line(report, "argc", IntToText(argc));
  for (int i = 0; i < argc; ++i) Line(report, ("arg" + std::to_string(i)).c_str(), U16(argv[i]));
  if (!mutexName.empty()) Line(report, "first", FirstInstance(U16(mutexName)) ? u"1" : u"0");

  if (sleepMs) Sleep(sleepMs);
  for (int i = 0; !waitFor.empty() && i < 6000 && GetFileAttributesW(waitFor.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
    Sleep(10);

  if (!out.empty()) {
    std::wstring temp = out + L".part";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, report.data(), DWORD(report.size()), &written, nullptr);
      CloseHandle(file);
      MoveFileExW(temp.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
  }
  LocalFree(argv);
  return exitCode;
}
