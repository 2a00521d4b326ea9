/*
 * Runs the start sequence for the main window: switches that end the run early, the optional debug
 * log, the single-instance check with hand-over of a command file, then window creation and the
 * message loop. Every path that opened the global settings frees them before returning, through
 * `finish` or directly; the i and u switches return before they are opened. TarnRunProgram decides
 * beforehand whether this process runs the sequence or relaunches an elevated copy.
 */
#include "app/TarnStartUp.h"

#include <float.h>

#include "app/DebugLogFile.h"
#include "app/InstanceProtocol.h"
#include "app/StartCommandLine.h"
#include "app/TarnDebug.h"
#include "app/TarnSettings.h"
#include "platform/Clock.h"
#include "sys/Files.h"
#include "sys/Process.h"

namespace {

constexpr char16_t kTag[] = u"TarnStartUp";

// Both keys must be down at the moment of the call, tested by the high bit of each async state.
bool CtrlAndShiftHeld() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) && (GetAsyncKeyState(VK_SHIFT) & 0x8000); }

void ShowOSError(const OSError& error) {
  std::wstring text = L"Error " + std::to_wstring(error.Code()) + L": " + WStr(error.Message());
  MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

int RunMessageLoop() {
  MSG msg;
  // GetMessageW returns 0 on WM_QUIT and -1 on error; both end the loop, and the result is always
  // 0.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int TarnStartApplication(const TMainWindowClass& mainClass, HWND* mainWindow,
                         const std::function<bool()>& startPermission) {
  // Floating-point faults give special values, never exceptions.
  _controlfp(_MCW_EM, _MCW_EM);
  SetTarnDebugActive(false);
  if (mainWindow) *mainWindow = nullptr;

  const TStartCommandLine commandLine = TStartCommandLine::OfProcess();
  if (commandLine.HasSwitch(u'i') || commandLine.HasSwitch(u'u')) return 0;

  TTarnSettings& settings = GlobalSettings();
  const int appId = settings.GetSettingInteger(u"App.ID");
  if (commandLine.HasSwitch(u's')) {
    CloseRunningInstance(mainClass.ClassName, appId);
    FreeGlobalSettings();
    return 0;
  }
  // Unlike the s switch, r closes the running instance, waits 2 s and then carries on starting.
  if (commandLine.HasSwitch(u'r')) {
    CloseRunningInstance(mainClass.ClassName, appId);
    SystemClock().SleepMs(2000);
  }

  bool debug = DecideDebugMode(commandLine.HasSwitch(u'd'), settings.GetSettingBool(u"Debug.Enabled"),
                               CtrlAndShiftHeld(), settings.GetSettingBool(u"Debug.Disabled"));
  if (debug) {
    // The log goes into the active user data folder, so it follows the all-users choice.
    SetTarnDebugSink(DebugLogFileSink(settings.UserDataPath() + std::u16string(kDebugLogFileName)));
    SetTarnDebugActive(true);
    TarnDebugLog(kTag, u"Enter Debug Mode...");
  }

  auto finish = [](int code) {
    FreeGlobalSettings();
    return code;
  };
  if (commandLine.HasSwitch(u'a') && !settings.GetSettingBool(u"App.Autorun")) return finish(0);
  if (startPermission && !startPermission()) return finish(0);

  if (!settings.GetSettingBool(u"App.Multiple")) {
    // The App.GUID setting in the Global namespace names the lock, so the check spans all sessions
    // of the machine.
    std::u16string lockName = u"Global\\" + settings.GetSettingString(u"App.GUID");
    if (!FirstInstance(lockName)) {
      TarnDebugLog(kTag, u"Another instance runs");
      BringRunningInstanceToFront(mainClass.ClassName, appId);
      // A second instance forwards its command file, if any, to the running one and exits with 0.
      std::u16string file = commandLine.CommandFile();
      if (!file.empty()) SendCommandFile(mainClass.ClassName, appId, file);
      return finish(0);
    }
  }

  if (mainClass.ShowSplash && settings.GetSettingBool(u"App.Splash")) mainClass.ShowSplash();

  // A missing Create callback is treated like a failed creation and ends with exit code 1.
  HWND window = mainClass.Create ? mainClass.Create() : nullptr;
  if (mainWindow) *mainWindow = window;
  if (!window) {
    TarnDebugLog(kTag, u"The main window could not be created");
    return finish(1);
  }
  // With the h switch the window is created but never shown.
  if (!commandLine.HasSwitch(u'h')) ShowWindow(window, SW_SHOWNORMAL);

  RunMessageLoop();
  // The window may already be destroyed after the loop, hence the IsWindow check.
  if (IsWindow(window)) DestroyWindow(window);
  if (mainWindow) *mainWindow = nullptr;
  TarnDebugLog(kTag, u"Application ended");
  return finish(0);
}

int TarnRunProgram(const TMainWindowClass& mainClass) {
  const TStartCommandLine commandLine = TStartCommandLine::OfProcess();
  int major = OSMajorVersion();
  // Before major version 6 and in the elevated copy the sequence runs here; otherwise this process
  // only launches the elevated copy and returns 0, or shows the error and returns 1 when launching
  // throws.
  if (major < 6 || commandLine.IsElevatedCopy()) return TarnStartApplication(mainClass, nullptr);
  try {
    RunElevated(nullptr, ExeFileName(), ElevatedRelaunchParameters(commandLine.FirstParam()));
  } catch (const OSError& error) {
    ShowOSError(error);
    return 1;
  }
  return 0;
}
