/*
 * Implements both sides of the instance protocol on Win32. A starting instance lists top-level
 * windows by class, asks each one "Tarn GetAppID" through SendToInstance, and sends close,
 * bring-to-front or a WM_COPYDATA command file to the first window that answers with its ID. The
 * running instance passes its window messages to TInstanceReceiver::Handle, which answers queries
 * from its handlers or its own state and defers command files by posting "Tarn CmdParam" to
 * itself. Both sides depend on Registered() giving the same message numbers in every process.
 */
#include "app/InstanceProtocol.h"

#include <vector>

#include "sys/Windowing.h"

const TInstanceMessages& TInstanceMessages::Registered() {
  // Registered once, on the first call. RegisterWindowMessageW returns the same number for the
  // same string in every process, which is what lets two instances understand each other.
  static const TInstanceMessages messages{
      RegisterWindowMessageW(L"Tarn GetAppID"),     RegisterWindowMessageW(L"Tarn CloseApp"),
      RegisterWindowMessageW(L"Tarn IfBusy"),       RegisterWindowMessageW(L"Tarn BringtoFront"),
      RegisterWindowMessageW(L"Tarn CmdParam"),     RegisterWindowMessageW(L"Tarn InitPost"),
  };
  return messages;
}

LRESULT SendToInstance(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR answer = 0;
  // SMTO_ABORTIFHUNG gives up at once on a window the system considers hung, instead of waiting
  // out the timeout. A failure or a timeout reads as 0, so callers cannot tell it apart from a
  // real answer of 0.
  if (!SendMessageTimeoutW(window, msg, wp, lp, SMTO_ABORTIFHUNG | SMTO_NORMAL, kInstanceSendTimeoutMs, &answer)) {
    return 0;
  }
  return LRESULT(answer);
}

namespace {

struct WindowSearch {
  std::wstring className;
  std::vector<HWND> found;
};

// Enumeration callback that keeps every top-level window whose class name matches exactly.
// Returning TRUE keeps EnumWindows going over all windows. A class name longer than the
// 256-character buffer is cut off before the comparison.
BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  wchar_t name[256];
  int length = GetClassNameW(window, name, 256);
  if (length > 0 && search->className == std::wstring_view(name, size_t(length))) search->found.push_back(window);
  return TRUE;
}

}  // namespace

HWND FindRunningInstance(std::u16string_view className, int appId) {
  WindowSearch search{WStr(className), {}};
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
  const UINT getAppId = TInstanceMessages::Registered().GetAppID;
  // Windows are queried only after the enumeration has finished, so the blocking sends do not run
  // inside the EnumWindows callback. Each candidate can take up to kInstanceSendTimeoutMs.
  for (HWND window : search.found) {
    // The answer is the receiver's App.ID as a 32-bit integer.
    if (int(SendToInstance(window, getAppId)) == appId) return window;
  }
  return nullptr;
}

bool CloseRunningInstance(std::u16string_view className, int appId) {
  HWND window = FindRunningInstance(className, appId);
  if (!window) return false;
  SendToInstance(window, TInstanceMessages::Registered().CloseApp);
  return true;
}

bool BringRunningInstanceToFront(std::u16string_view className, int appId) {
  HWND window = FindRunningInstance(className, appId);
  if (!window) return false;
  const auto& messages = TInstanceMessages::Registered();
  // Still starting: it comes to the front by itself.
  if (SendToInstance(window, messages.IfBusy) == 1) return true;
  // An answer of 1 means the receiver restored itself from the tray. Otherwise the window is
  // forced to the foreground from here.
  if (SendToInstance(window, messages.BringtoFront) == 1) return true;
  ForceForeground(window);
  return true;
}

bool SendCommandFile(std::u16string_view className, int appId, std::u16string_view fileName) {
  HWND window = FindRunningInstance(className, appId);
  if (!window) return false;
  COPYDATASTRUCT data{};
  data.dwData = 0;
  // Byte count with no terminating zero: "a.txt" is 5 units, so 10 bytes.
  data.cbData = DWORD(fileName.size() * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(fileName.data());
  // WM_COPYDATA has to be sent, not posted, because the block points into fileName and stays valid
  // only until this call returns.
  SendToInstance(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  return true;
}

std::u16string CommandFileFromCopyData(const COPYDATASTRUCT& data) {
  if (!data.lpData) return {};
  const auto* chars = static_cast<const char16_t*>(data.lpData);
  // An odd byte count is rounded down: 11 bytes give 5 characters.
  return std::u16string(chars, data.cbData / 2);
}

TInstanceReceiver::TInstanceReceiver(HWND window, Handlers handlers)
    : window_(window), handlers_(std::move(handlers)) {}

void TInstanceReceiver::HandOverCommandFile(std::u16string file) {
  pending_ = std::move(file);
  // The file is stored first and processed when the posted message arrives, so the WM_COPYDATA
  // sender is released before OnCmdFile runs. A second file that arrives before the post is
  // handled replaces the first, and both posts then see the newest file.
  PostMessageW(window_, TInstanceMessages::Registered().CmdParam, 0, 0);
}

void TInstanceReceiver::PostInitPost() { PostMessageW(window_, TInstanceMessages::Registered().InitPost, 0, 0); }

bool TInstanceReceiver::SessionEnding() const {
  // 300000 ms is five minutes. The DWORD subtraction still gives the right difference when
  // GetTickCount wraps around.
  return queriedEndSession_ && GetTickCount() - endSessionTick_ < 300000;
}

bool TInstanceReceiver::Handle(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
  const auto& messages = TInstanceMessages::Registered();
  // Reset first, so every handled message that sets no explicit answer returns 0.
  result = 0;
  if (msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (!data) return false;
    HandOverCommandFile(CommandFileFromCopyData(*data));
    return true;
  }
  if (msg == WM_QUERYENDSESSION) {
    queriedEndSession_ = true;
    endSessionTick_ = GetTickCount();
    if (handlers_.OnQueryEndSession) handlers_.OnQueryEndSession(GetTickCount64());
    // Returning false lets the window's usual handling still answer the system's query. This
    // branch only records the time, both in the receiver's own fields and through
    // OnQueryEndSession.
    return false;
  }
  if (msg == messages.GetAppID) {
    result = handlers_.AppId ? handlers_.AppId() : 0;
  } else if (msg == messages.CloseApp) {
    if (handlers_.CloseApp) {
      handlers_.CloseApp();
    } else {
      PostQuitMessage(0);
    }
  } else if (msg == messages.IfBusy) {
    bool busy = handlers_.IsBusy ? handlers_.IsBusy() : initialising_;
    result = busy ? 1 : 0;
  } else if (msg == messages.BringtoFront) {
    result = handlers_.RestoreFromTray && handlers_.RestoreFromTray() ? 1 : 0;
  } else if (msg == messages.CmdParam) {
    // Without a handler the message is reported as unhandled and the pending file stays stored.
    if (!handlers_.OnCmdFile) return false;
    handlers_.OnCmdFile(pending_);
  } else if (msg == messages.InitPost) {
    if (handlers_.InitPost) handlers_.InitPost();
  } else {
    return false;
  }
  return true;
}
