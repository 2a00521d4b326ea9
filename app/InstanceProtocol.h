#pragma once
// The protocol between two instances of the program: six registered window messages and WM_COPYDATA
// carrying a command file. The starting instance finds the running one by its main window's class and
// its answer to "Tarn GetAppID"; the running one answers through a TInstanceReceiver on its main window.
// Windows only.
#ifdef _WIN32
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Win32.h"

struct TInstanceMessages {
  UINT GetAppID;      // answer: the receiver's App.ID
  UINT CloseApp;      // the receiver ends its message loop
  UINT IfBusy;        // answer: 1 while the receiver is still initialising
  UINT BringtoFront;  // answer: 1 when the receiver restored itself from the tray
  UINT CmdParam;      // posted to itself: hand the pending command file to OnCmdFile
  UINT InitPost;      // posted to itself at the end of loading: post-initialisation
  // The numbers the system gives these names (the same in every process).
  static const TInstanceMessages& Registered();
};

// A sent protocol message waits at most this long for the other instance, so a hung instance cannot
// hang a second start; a message that times out counts as answered with 0.
inline constexpr UINT kInstanceSendTimeoutMs = 5000;

// Sends `msg` and returns the answer, or 0 when the window did not answer in time.
LRESULT SendToInstance(HWND window, UINT msg, WPARAM wp = 0, LPARAM lp = 0);

// The first top-level window of class `className` that answers "Tarn GetAppID" with `appId`; windows
// of the same class answering another number belong to other programs and are passed over.
HWND FindRunningInstance(std::u16string_view className, int appId);
// Each does nothing when no instance is found. True when an instance was found.
bool CloseRunningInstance(std::u16string_view className, int appId);
bool BringRunningInstanceToFront(std::u16string_view className, int appId);
bool SendCommandFile(std::u16string_view className, int appId, std::u16string_view fileName);

// The command file from a WM_COPYDATA block: UTF-16 characters without a terminating zero, size / 2
// of them.
std::u16string CommandFileFromCopyData(const COPYDATASTRUCT& data);

// The running instance's side, used from its main window's message handling.
class TInstanceReceiver {
 public:
  struct Handlers {
    std::function<int()> AppId;                            // answer to "Tarn GetAppID"
    std::function<void()> CloseApp;                        // default: end the message loop
    std::function<bool()> RestoreFromTray;                 // "Tarn BringtoFront"; false when unassigned
    std::function<void(const std::u16string&)> OnCmdFile;  // unassigned: "Tarn CmdParam" goes on
    std::function<void()> InitPost;                        // post-initialisation
    // Where the busy state and the end-session time live when an engine keeps them; without these
    // the receiver keeps its own (Initialising, FinishInitialising, SessionEnding).
    std::function<bool()> IsBusy;
    std::function<void(uint64_t tickMs)> OnQueryEndSession;
  };

  TInstanceReceiver(HWND window, Handlers handlers);

  // Handles the protocol's messages; false for every other message (and for those that go on), which
  // then goes to the window's usual handling.
  bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  // Makes `file` the pending command file and posts "Tarn CmdParam"; a later file replaces it.
  void HandOverCommandFile(std::u16string file);
  const std::u16string& PendingCommandFile() const { return pending_; }
  // From creation until post-initialisation has run the instance answers busy.
  bool Initialising() const { return initialising_; }
  void FinishInitialising() { initialising_ = false; }
  // Posts "Tarn InitPost" to the window (at the end of loading).
  void PostInitPost();
  // True when the window was asked to end the session less than five minutes ago.
  bool SessionEnding() const;
  HWND Window() const { return window_; }

 private:
  HWND window_;
  Handlers handlers_;
  std::u16string pending_;
  bool initialising_ = true;
  bool queriedEndSession_ = false;
  DWORD endSessionTick_ = 0;
};
#endif
