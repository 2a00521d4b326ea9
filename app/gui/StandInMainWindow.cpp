/*
 * Registers a window class under the main window's class name and creates one top-level window of
 * it. Its window procedure offers every message to a TInstanceReceiver before any default
 * handling. A heap StandInWindow that owns the receiver is stored in the window's GWLP_USERDATA
 * and freed at WM_NCDESTROY. After creation the window posts its init message, and the InitPost
 * handler then hands over the process's command file, if there is one, and finishes initialising.
 */
#include "app/gui/StandInMainWindow.h"

#include <memory>

#include "app/InstanceProtocol.h"
#include "app/StartCommandLine.h"
#include "app/TarnDebug.h"
#include "app/TarnSettings.h"

namespace {

constexpr wchar_t kClassName[] = L"TfrmMain";
constexpr char16_t kTag[] = u"TfrmMain";

struct StandInWindow {
  std::unique_ptr<TInstanceReceiver> receiver;
};

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages sent before the user data is set, such as those sent during CreateWindowExW, find
  // null here and go straight to the switch and default handling.
  auto* self = reinterpret_cast<StandInWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && self->receiver) {
    LRESULT result = 0;
    if (self->receiver->Handle(msg, wp, lp, result)) return result;
  }
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // The user data is cleared before the delete so that no later message can reach the freed
      // object.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete self;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, msg, wp, lp);
}

HWND CreateStandInWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  std::wstring title = WStr(GlobalSettings().GetSettingString(u"App.Name"));
  HWND window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                640, 480, nullptr, nullptr, instance, nullptr);
  if (!window) return nullptr;

  auto* self = new StandInWindow;
  TInstanceReceiver::Handlers handlers;
  handlers.AppId = [] { return GlobalSettings().GetSettingInteger(u"App.ID"); };
  handlers.OnCmdFile = [](const std::u16string& file) { TarnDebugLog(kTag, u"Command file: " + file); };
  // The lambda captures the raw pointer. The receiver is assigned below before PostInitPost is
  // called, so self->receiver is set by the time this handler can run.
  handlers.InitPost = [self] {
    std::u16string file = TStartCommandLine::OfProcess().CommandFile();
    if (!file.empty()) self->receiver->HandOverCommandFile(file);
    self->receiver->FinishInitialising();
    TarnDebugLog(kTag, u"Initialised");
  };
  self->receiver = std::make_unique<TInstanceReceiver>(window, std::move(handlers));
  // This is stored only after the receiver exists, so WindowProc never sees a half-built
  // StandInWindow.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  self->receiver->PostInitPost();
  return window;
}

}  // namespace

TMainWindowClass StandInMainWindowClass() {
  TMainWindowClass mainClass;
  // This must match kClassName, the name the window class is registered under.
  mainClass.ClassName = u"TfrmMain";
  mainClass.Create = &CreateStandInWindow;
  return mainClass;
}
