/*
 * Checks the Windows message dialog both on screen and in the rule that turns a pressed button
 * into an answer. The first test shows a real task dialog and lets a second thread act as the
 * user; the second feeds CheckedAnswer pairs of button set and pressed result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/TarnMessageDialog.h"
#include "platform/Win32.h"
#include "support/TestSupport.h"
// after windows.h
#include <commctrl.h>

namespace {

// Shows the real task dialog. With a desktop, a helper thread ticks the check box and presses Yes the way
// a user would; without one the dialog ends at once and the answer must be the safe fallback.
TEST(TarnMessageDialogWin, RealTaskDialogReportsButtonAndCheckBox) {
  // A unique caption lets FindWindowW find this dialog and no other window.
  std::u16string caption = u"Quellon test " + UniqueToken();
  TMessageRequest request;
  request.Caption = caption;
  request.Text = u"Do you want to cure these right now?";
  request.Kind = TMsgDlgType::mtConfirmation;
  request.Buttons = mbYes | mbNo;
  request.ShowCheckBox = true;
  request.CheckBoxCaption = u"Do not display this message again";
  request.ButtonCaptions[mrYes] = u"&Yes";

  std::atomic<bool> done{false}, clicked{false};
  // Polls every 20 ms for up to 20 seconds; done stops the loop once Show returns, and clicked is
  // set before pressing so the main thread knows the dialog was reached.
  std::thread user([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      HWND dialog = FindWindowW(nullptr, WStr(caption).c_str());
      if (dialog && IsWindowVisible(dialog)) {
        SendMessageW(dialog, TDM_CLICK_VERIFICATION, TRUE, FALSE);
        clicked = true;
        SendMessageW(dialog, TDM_CLICK_BUTTON, IDYES, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  auto dialog = CreateSystemMessageDialog(nullptr);
  TMessageAnswer answer = dialog->Show(request);
  done = true;
  // Joined before the checks so clicked holds its final value.
  user.join();
  RecordProperty("shown_on_desktop", clicked ? "yes" : "no");
  if (clicked) {
    EXPECT_EQ(answer.Result, mrYes);
    EXPECT_TRUE(answer.Checked);
  } else {
    EXPECT_EQ(answer.Result, mrNo);
    EXPECT_FALSE(answer.Checked);
  }
}

// A pressed result is kept only when it belongs to the button set; otherwise Yes/No falls back to
// No, OK/Cancel to Cancel and Abort/Retry/Ignore to Abort, and an empty set accepts anything. The
// tick survives only when the result is kept.
TEST(TarnMessageDialogWin, AnswersOutsideTheButtonSetAreNotTrusted) {
  const struct {
    unsigned buttons;
    int pressed;
    int expected;
  } cases[] = {{mbYes | mbNo, 0, mrNo},          {mbYes | mbNo, mrCancel, mrNo}, {mbOK, 0, mrOk},
               {mbOK | mbCancel, 0, mrCancel},   {mbYes | mbNo, mrYes, mrYes},   {mbAbort | mbRetry | mbIgnore, 9, mrAbort},
               {0, mrOk, mrOk}};
  for (const auto& c : cases) {
    TMessageAnswer answer = CheckedAnswer(c.buttons, TMessageAnswer{c.pressed, true});
    EXPECT_EQ(answer.Result, c.expected) << c.buttons << " " << c.pressed;
    EXPECT_EQ(answer.Checked, c.pressed == c.expected) << c.buttons << " " << c.pressed;
  }
}

}  // namespace
