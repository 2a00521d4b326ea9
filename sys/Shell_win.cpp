/*
 * Starts a browser for a web address and composes mail through Simple MAPI, and also raises
 * windows. OpenURLInBrowser runs the registered HTTP open command, or hands the address to the
 * shell when none is registered. SendMailByMapi gets the MAPI calls from SystemSimpleMapi and
 * passes them to SendMailWith, so a test can pass its own calls and notice instead.
 * SystemSimpleMapi loads MAPI32.DLL once and keeps it loaded for the rest of the run.
 * SetWindowTopMost and ForceForeground change only a window's z-order and foreground state.
 */
#include <memory>
#include <mutex>
#include <vector>

#include "sys/PathUtils.h"
#include "sys/RegStrings.h"
#include "sys/Windowing.h"
// after windows.h
#include <shellapi.h>

bool OpenURLInBrowser(Registry& reg, TWindowHandle parent, std::u16string_view address) {
  // An empty result means no command is registered for HTTP; the fallback below hands the address
  // to the shell and reports true without checking what ShellExecuteW returns.
  std::u16string command = ReadRegString(reg, RegRoot::ClassesRoot, u"HTTP\\shell\\open\\command", u"", u"");
  if (command.empty()) {
    ShellExecuteW(static_cast<HWND>(parent), L"open", WStr(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
  }
  std::optional<std::u16string> line = BrowserCommandLine(command, address);
  if (!line) return false;
  // CreateProcessW may write into its command-line argument, so the line is copied into a
  // writable, NUL-terminated buffer instead of passing the string's own storage.
  std::vector<wchar_t> buffer(line->begin(), line->end());
  buffer.push_back(0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_RUNFULLSCREEN;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  // Both handles are closed at once: the browser keeps running on its own and is never waited for.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

namespace {

ULONG WINAPI FailLogon(ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPLHANDLE) { return 1; }
ULONG WINAPI FailSendMail(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG) { return 1; }
ULONG WINAPI FailLogoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) { return 1; }

// Converts to the system ANSI code page (CP_ACP) for the ANSI Simple MAPI calls. The first call
// measures and the second converts; a failed measure (n <= 0) gives an empty string.
std::string Ansi(std::u16string_view text) {
  if (text.empty()) return {};
  std::wstring wide = WStr(text);
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The enabled, visible top-level windows of this thread are disabled while the mail program's dialog is
// up, and enabled again afterwards.
class DisabledThreadWindows {
 public:
  // All windows are collected before any is disabled. Only windows that were visible and enabled
  // are listed, so the destructor never enables a window that was already disabled.
  DisabledThreadWindows() {
    EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&windows_));
    for (HWND window : windows_) EnableWindow(window, FALSE);
  }
  ~DisabledThreadWindows() {
    for (HWND window : windows_) EnableWindow(window, TRUE);
  }

 private:
  // Returning TRUE continues the enumeration over every top-level window of the thread.
  static BOOL CALLBACK Collect(HWND window, LPARAM param) {
    if (IsWindowVisible(window) && IsWindowEnabled(window))
      reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
  }
  std::vector<HWND> windows_;
};

void ShowNoMailProgram(HWND parent) {
  MessageBoxW(parent, WStr(kNoEmailProgramText).c_str(), L"Email", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

const TSimpleMapi& SystemSimpleMapi() {
  static TSimpleMapi mapi;
  static UniqueModule library;  // released when the program ends
  static std::once_flag once;
  std::call_once(once, [] {
    mapi = TSimpleMapi{&FailLogon, &FailSendMail, &FailLogoff};
    if (!SimpleMapiEnabled(SystemRegistry())) return;
    library.reset(LoadLibraryW(L"MAPI32.DLL"));
    if (!library) return;
    auto logon = reinterpret_cast<LPMAPILOGON>(reinterpret_cast<void*>(GetProcAddress(library.get(), "MAPILogon")));
    auto send =
        reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(library.get(), "MAPISendMail")));
    auto logoff =
        reinterpret_cast<LPMAPILOGOFF>(reinterpret_cast<void*>(GetProcAddress(library.get(), "MAPILogoff")));
    if (logon) mapi.Logon = logon;
    if (send) mapi.SendMail = send;
    if (logoff) mapi.Logoff = logoff;
  });
  return mapi;
}

// Logs on with MAPI_LOGON_UI and a new session. On failure it shows the notice and returns the
// logon code; otherwise it builds one message from the "name=value" fields, shows the mail
// program's dialog and returns SendMail's result. The Logoff result is not returned.
int SendMailWith(const TSimpleMapi& mapi, HWND parent, const TextList& lines,
                 const std::function<void(HWND parent)>& showNoMailProgram) {
  LHANDLE session = 0;
  ULONG logon = mapi.Logon(ULONG_PTR(parent), nullptr, nullptr, MAPI_LOGON_UI | MAPI_NEW_SESSION, 0, &session);
  if (logon != SUCCESS_SUCCESS) {
    showNoMailProgram(parent);
    return int(logon);
  }
  TMailFields fields = MailFieldsFromLines(lines);
  // Every text handed to MAPI lives here until the call is over.
  std::vector<std::unique_ptr<std::string>> texts;
  // Each ANSI copy sits behind a unique_ptr, so its character data keeps its address when the
  // vector grows. A moved std::string can carry a short text in its own inline buffer, which would
  // leave earlier pointers dangling.
  auto keep = [&](std::u16string_view text) -> LPSTR {
    texts.push_back(std::make_unique<std::string>(Ansi(text)));
    return texts.back()->data();
  };

  MapiMessage message{};
  MapiRecipDesc recipient{};
  if (!fields.To.empty()) {
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = keep(fields.To);
    // The address gets the "SMTP:" address-type prefix, while the display name is the bare text;
    // only one recipient is ever set.
    recipient.lpszAddress = keep(u"SMTP:" + fields.To);
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
  }
  std::vector<MapiFileDesc> files(fields.Attachments.size());
  for (size_t i = 0; i < files.size(); ++i) {
    // ULONG(-1) tells MAPI not to place the attachment at any position in the body text.
    files[i].nPosition = ULONG(-1);
    files[i].lpszPathName = keep(fields.Attachments[i]);
    files[i].lpszFileName = keep(FileNamePart(fields.Attachments[i]));
  }
  if (!files.empty()) {
    message.nFileCount = ULONG(files.size());
    message.lpFiles = files.data();
  }
  if (!fields.Subject.empty()) message.lpszSubject = keep(fields.Subject);
  if (!fields.Body.empty()) message.lpszNoteText = keep(fields.Body);

  ULONG result;
  {
    // The scope ends before Logoff, so the program's windows are enabled again as soon as the mail
    // dialog returns, whatever its result.
    DisabledThreadWindows disabled;
    result = mapi.SendMail(session, ULONG_PTR(parent), &message, MAPI_DIALOG, 0);
  }
  mapi.Logoff(session, ULONG_PTR(parent), 0, 0);
  return int(result);
}

int SendMailByMapi(TWindowHandle parent, const TextList& lines) {
  return SendMailWith(SystemSimpleMapi(), static_cast<HWND>(parent), lines, &ShowNoMailProgram);
}

// SWP_NOMOVE and SWP_NOSIZE make the zero coordinates and size be ignored, so only the z-order
// changes.
void SetWindowTopMost(HWND window, bool topMost) {
  SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOOWNERZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

namespace {
void BringForward(HWND window) {
  BringWindowToTop(window);
  SetForegroundWindow(window);
}
}  // namespace

bool ForceForeground(HWND window) {
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  ShowWindow(window, SW_SHOW);
  if (GetForegroundWindow() == window) return true;
  // Windows refuses the foreground to a process that does not own the input; joining the input of the
  // foreground window's thread, and failing that lifting the lock time-out, gets past that.
  DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  DWORD ownThread = GetWindowThreadProcessId(window, nullptr);
  // Input is joined only when there is a foreground window on another thread; a thread cannot
  // attach to itself, and `attached` records success so the detach below runs only after a
  // successful attach.
  bool attached = foregroundThread && foregroundThread != ownThread && AttachThreadInput(ownThread, foregroundThread, TRUE);
  BringForward(window);
  if (attached) AttachThreadInput(ownThread, foregroundThread, FALSE);
  if (GetForegroundWindow() != window) {
    // The current lock time-out is read first, set to zero for the second attempt, and then put
    // back to the saved value.
    DWORD timeout = 0;
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
    BringForward(window);
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(uintptr_t(timeout)),
                          SPIF_SENDCHANGE);
  }
  return GetForegroundWindow() == window;
}
