#pragma once
// Window placement and the Simple MAPI plumbing: Windows only, for the user-interface code and its tests.
#ifdef _WIN32
#include <functional>

#include "platform/Win32.h"
// after windows.h
#include <mapi.h>
#include "sys/Shell.h"

// Keeps the window above all others, or puts it back among them.
void SetWindowTopMost(HWND window, bool topMost);
// Restores and shows the window and brings it to the foreground, also when another program's window has
// the focus. True when it is the foreground window afterwards.
bool ForceForeground(HWND window);

// The three Simple MAPI calls the composer needs, so that a test can stand in for a mail program.
struct TSimpleMapi {
  LPMAPILOGON Logon = nullptr;
  LPMAPISENDMAIL SendMail = nullptr;
  LPMAPILOGOFF Logoff = nullptr;
};
// The system's MAPI32.DLL, loaded on first use when the registry enables it; calls fail with 1 otherwise.
const TSimpleMapi& SystemSimpleMapi();
// SendMailByMapi with the MAPI calls and the "no mail program" notice given.
int SendMailWith(const TSimpleMapi& mapi, HWND parent, const TextList& lines,
                 const std::function<void(HWND parent)>& showNoMailProgram);
#endif
