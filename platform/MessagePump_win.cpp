#include "platform/MessagePump.h"
#include "platform/Win32.h"

void ProcessUiMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Keep the quit request for the real message loop.
      PostQuitMessage(int(msg.wParam));
      Sleep(10);
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Sent messages from other threads are delivered while waiting here.
  MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}
