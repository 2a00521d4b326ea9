// Plays a running instance of the program for the start-up tests: holds the single-instance lock, owns
// a top-level window of the main window's class and answers the instance protocol, writing every
// protocol message it receives as a UTF-8 line to a record file.
// Usage: instance_peer RECORD_FILE APP_ID GUID busy|idle|hang
//   busy: stays "initialising" (answers Tarn IfBusy with 1); idle: initialised; hang: stops answering.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/InstanceProtocol.h"
#include "platform/Win32.h"
#include "sys/Process.h"
#include "sys/Text.h"

namespace {

std::wstring g_record;
std::unique_ptr<TInstanceReceiver> g_receiver;

void Record(const std::u16string& line) {
  std::ofstream out(std::filesystem::path(g_record), std::ios::binary | std::ios::app);
  out << Utf16ToUtf8(line) << "\n";
}

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  const auto& m = TInstanceMessages::Registered();
  if (msg == m.GetAppID) Record(u"GetAppID");
  if (msg == m.IfBusy) Record(u"IfBusy");
  if (msg == m.CloseApp) Record(u"CloseApp");
  if (g_receiver) {
    LRESULT result = 0;
    if (g_receiver->Handle(msg, wp, lp, result)) return result;
  }
  return DefWindowProcW(window, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  g_record = argv[1];
  int appId = _wtoi(argv[2]);
  std::wstring mode = argv[4];
  if (!FirstInstance(u"Global\\" + U16(argv[3]))) return 3;

  WNDCLASSW wc{};
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TfrmMain";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, L"TfrmMain", L"peer", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
  if (!window) return 4;
  TInstanceReceiver::Handlers handlers;
  handlers.AppId = [appId] { return appId; };
  handlers.RestoreFromTray = [] {
    Record(u"BringtoFront");
    return false;
  };
  handlers.OnCmdFile = [](const std::u16string& file) { Record(u"CmdFile " + file); };
  g_receiver = std::make_unique<TInstanceReceiver>(window, std::move(handlers));
  if (mode != L"busy") g_receiver->FinishInitialising();
  Record(u"ready");
  if (mode == L"hang") {
    Sleep(INFINITE);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Record(u"ended");
  return 0;
}
