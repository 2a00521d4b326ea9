#pragma once
// The message dialog behind TTarnEngine::ShowMessageEx, behind an interface so the show-again logic is
// tested without windows.
#include <memory>
#include <string>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Button set bits and the dialog results (the system's IDOK ... IDNO).
enum TMsgDlgButton : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64 };
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

struct TMessageRequest {
  std::u16string Caption;
  std::u16string Text;
  TMsgDlgType Kind = TMsgDlgType::mtInformation;
  unsigned Buttons = mbOK;
  bool ShowCheckBox = false;          // "Do not display this message again"
  std::u16string CheckBoxCaption;
  std::u16string ButtonCaptions[8];   // by result code 1..7; empty = the system's caption
};

struct TMessageAnswer {
  int Result = mrNone;
  bool Checked = false;
};

class TMessageDialog {
 public:
  virtual ~TMessageDialog() = default;
  virtual TMessageAnswer Show(const TMessageRequest& request) = 0;
};

// The answer for a dialog that ended without a button of its set (closed unseen, or no desktop to show
// it on): Cancel or No when offered, else the only sensible button.
int FallbackResult(unsigned buttons);
// Keeps results inside the offered set.
TMessageAnswer CheckedAnswer(unsigned buttons, TMessageAnswer answer);

// The system's task dialog with its verification check box (a plain message box where the task dialog is
// missing). Windows only; natively a dialog that answers FallbackResult.
std::unique_ptr<TMessageDialog> CreateSystemMessageDialog(void* ownerWindow);
