// The receiving side of the instance protocol, message by message, on a message-only window of this
// thread (the cross-process paths are in StartUp_win_test.cpp).
#include <gtest/gtest.h>

#include "app/InstanceProtocol.h"
#include "support/TestSupport.h"

namespace {

class InstanceReceiverWin : public testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    DrainPosted();
    DestroyWindow(window_);
  }
  // Takes the messages posted to the window; returns how many were "Tarn CmdParam".
  int DrainPosted() {
    int cmdParams = 0;
    MSG msg;
    while (PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) {
      if (msg.message == TInstanceMessages::Registered().CmdParam) cmdParams++;
    }
    return cmdParams;
  }
  static LRESULT CopyData(TInstanceReceiver& r, const std::u16string& bytesAsText, DWORD size, bool& handled) {
    COPYDATASTRUCT data{0, size, const_cast<char16_t*>(bytesAsText.data())};
    LRESULT result = -1;
    handled = r.Handle(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), result);
    return result;
  }

  HWND window_ = nullptr;
};

TEST_F(InstanceReceiverWin, CopyDataBecomesThePendingFileAndCmdParamDeliversIt) {
  std::vector<std::u16string> delivered;
  TInstanceReceiver::Handlers handlers;
  handlers.OnCmdFile = [&](const std::u16string& file) { delivered.push_back(file); };
  TInstanceReceiver r(window_, handlers);
  const auto& m = TInstanceMessages::Registered();

  bool handled = false;
  EXPECT_EQ(CopyData(r, u"C:\\Dätei 文件.reg", 2 * 15, handled), 0);
  EXPECT_TRUE(handled);
  EXPECT_EQ(r.PendingCommandFile(), u"C:\\Dätei 文件.reg");
  // A second file before the first was delivered replaces it: both posted messages deliver the later one.
  EXPECT_EQ(CopyData(r, u"second.txt", 7, handled), 0);  // an odd size drops the half character
  EXPECT_EQ(r.PendingCommandFile(), u"sec");
  EXPECT_EQ(DrainPosted(), 2);
  LRESULT result = -1;
  EXPECT_TRUE(r.Handle(m.CmdParam, 0, 0, result));
  EXPECT_TRUE(r.Handle(m.CmdParam, 0, 0, result));
  EXPECT_EQ(delivered, (std::vector<std::u16string>{u"sec", u"sec"}));
  EXPECT_EQ(result, 0);

  // Without a data block WM_COPYDATA goes on like any other message.
  EXPECT_FALSE(r.Handle(WM_COPYDATA, 0, 0, result));
  EXPECT_FALSE(r.Handle(WM_PAINT, 0, 0, result));
}

TEST_F(InstanceReceiverWin, AnswersAndDefaults) {
  const auto& m = TInstanceMessages::Registered();
  int closed = 0, inits = 0;
  bool restored = true;
  TInstanceReceiver::Handlers handlers;
  handlers.AppId = [] { return 731; };
  handlers.CloseApp = [&] { closed++; };
  handlers.RestoreFromTray = [&] { return restored; };
  handlers.InitPost = [&] { inits++; };
  TInstanceReceiver r(window_, handlers);
  LRESULT result = -1;

  EXPECT_TRUE(r.Handle(m.GetAppID, 0, 0, result));
  EXPECT_EQ(result, 731);
  EXPECT_TRUE(r.Handle(m.IfBusy, 0, 0, result));
  EXPECT_EQ(result, 1);  // initialising until told otherwise
  r.FinishInitialising();
  EXPECT_TRUE(r.Handle(m.IfBusy, 0, 0, result));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(r.Handle(m.BringtoFront, 0, 0, result));
  EXPECT_EQ(result, 1);
  restored = false;
  EXPECT_TRUE(r.Handle(m.BringtoFront, 0, 0, result));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(r.Handle(m.CloseApp, 0, 0, result));
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(r.Handle(m.InitPost, 0, 0, result));
  EXPECT_EQ(inits, 1);
  // No command-file handler: "Tarn CmdParam" goes on to the window's usual handling.
  EXPECT_FALSE(r.Handle(m.CmdParam, 0, 0, result));

  // The end-session query is noted and still goes on.
  EXPECT_FALSE(r.SessionEnding());
  EXPECT_FALSE(r.Handle(WM_QUERYENDSESSION, 0, 0, result));
  EXPECT_TRUE(r.SessionEnding());
}

TEST_F(InstanceReceiverWin, AnEngineCanKeepTheBusyStateAndTheEndSessionTime) {
  bool busy = false;
  uint64_t noted = 0;
  TInstanceReceiver::Handlers handlers;
  handlers.IsBusy = [&] { return busy; };
  handlers.OnQueryEndSession = [&](uint64_t tick) { noted = tick; };
  TInstanceReceiver r(window_, handlers);
  LRESULT result = -1;
  EXPECT_TRUE(r.Handle(TInstanceMessages::Registered().IfBusy, 0, 0, result));
  EXPECT_EQ(result, 0);
  busy = true;
  EXPECT_TRUE(r.Handle(TInstanceMessages::Registered().IfBusy, 0, 0, result));
  EXPECT_EQ(result, 1);
  r.Handle(WM_QUERYENDSESSION, 0, 0, result);
  EXPECT_NE(noted, 0u);
  // Without an instance, the senders do nothing and say so.
  EXPECT_EQ(FindRunningInstance(u"QuellonNoSuchClass", 1), nullptr);
  EXPECT_FALSE(CloseRunningInstance(u"QuellonNoSuchClass", 1));
  EXPECT_FALSE(BringRunningInstanceToFront(u"QuellonNoSuchClass", 1));
  EXPECT_FALSE(SendCommandFile(u"QuellonNoSuchClass", 1, u"x"));
}

}  // namespace
