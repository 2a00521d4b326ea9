/*
 * Implements the window-thread dispatcher with a message-only window owned by the thread that
 * constructs it; Send from any other thread delivers a private message by SendMessageW and blocks
 * until WndProc on that thread has run the call.
 */
#include "platform/UiDispatcher.h"
#include "platform/Win32.h"

namespace {

constexpr UINT kRunCall = WM_APP + 1;

class Win32UiDispatcher final : public UiDispatcher {
 public:
  Win32UiDispatcher() : thread_(GetCurrentThreadId()) {
    static const wchar_t* kClass = L"QuellonUiDispatcher";
    WNDCLASSW wc{};
    wc.lpfnWndProc = &WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);  // a second registration fails harmlessly
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  ~Win32UiDispatcher() override {
    if (window_) DestroyWindow(window_);
  }
  void Send(const std::function<void()>& call) override {
    // Without a window the call runs on the caller's thread instead.
    if (GetCurrentThreadId() == thread_ || !window_) {
      call();
      return;
    }
    SendMessageW(window_, kRunCall, 0, reinterpret_cast<LPARAM>(&call));
  }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kRunCall) {
      (*reinterpret_cast<const std::function<void()>*>(lp))();
      return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  DWORD thread_;
  HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<UiDispatcher> CreateWin32UiDispatcher() { return std::make_unique<Win32UiDispatcher>(); }
