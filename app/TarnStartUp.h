#pragma once
// From process start to the main window's message loop: the elevated relaunch, the switches, debug
// mode, one instance per machine and the hand-over of a command file to the running instance.
// Windows only.
#ifdef _WIN32
#include <functional>
#include <string>

#include "platform/Win32.h"

// The main window as the start routine needs it. The window hooks the instance protocol itself (its
// engine answers through a TInstanceReceiver and posts "Tarn InitPost" when loaded).
struct TMainWindowClass {
  std::u16string ClassName = u"TfrmMain";  // what the instance lookup searches for
  // Creates the main window without showing it; null when it cannot be created.
  std::function<HWND()> Create;
  // Shows the splash window when the setting App.Splash asks for it; optional.
  std::function<void()> ShowSplash;
};

// The start routine. `mainWindow` receives the created main window (null until then). Returns the
// process's exit code when the application has ended.
int TarnStartApplication(const TMainWindowClass& mainClass, HWND* mainWindow,
                         const std::function<bool()>& startPermission = {});

// The program's entry point after the System Restore binding: from Windows Vista on, a process that is
// not the elevated copy starts that copy (through "runas") with its first parameter and ends; otherwise
// runs the start routine.
int TarnRunProgram(const TMainWindowClass& mainClass);
#endif
