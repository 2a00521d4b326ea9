/*
 * Shows a message request through the system's task dialog, which is looked up at run time in
 * comctl32, with its verification check box and per-button captions. Buttons without a caption
 * become the dialog's common buttons. Captioned buttons become custom buttons whose ids are the
 * system result codes. When the task dialog cannot be found or its call fails, a plain message box
 * with the closest button set is shown instead and the check box is lost. Every result passes
 * through CheckedAnswer, so callers only see results from the offered set.
 */
#include <vector>

#include "app/TarnMessageDialog.h"
#include "platform/Win32.h"
// after windows.h
#include <commctrl.h>

namespace {
using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Offered buttons in the order custom buttons are added to the dialog, each paired with its system
// result code, which also indexes ButtonCaptions.
constexpr std::pair<unsigned, int> kOrder[] = {{mbYes, IDYES},     {mbNo, IDNO},         {mbOK, IDOK},
                                               {mbAbort, IDABORT}, {mbRetry, IDRETRY},   {mbIgnore, IDIGNORE},
                                               {mbCancel, IDCANCEL}};

class SystemMessageDialog final : public TMessageDialog {
 public:
  explicit SystemMessageDialog(HWND owner) : owner_(owner) {}

  TMessageAnswer Show(const TMessageRequest& request) override {
    // An empty button set is shown as OK alone.
    unsigned buttons = request.Buttons ? request.Buttons : unsigned(mbOK);
    // The task dialog lives in comctl32 version 6 (the programs' manifest selects it); look it up so a
    // missing one falls back to a message box instead of failing to start.
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    if (!comctl) comctl = LoadLibraryW(L"comctl32.dll");
    auto taskDialog =
        comctl ? reinterpret_cast<TaskDialogIndirectFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect"))) : nullptr;
    if (!taskDialog) return MessageBoxFallback(request, buttons);

    std::wstring caption = WStr(request.Caption), text = WStr(request.Text), check = WStr(request.CheckBoxCaption);
    std::vector<std::wstring> labels;
    std::vector<TASKDIALOG_BUTTON> custom;
    TASKDIALOG_COMMON_BUTTON_FLAGS common = 0;
    for (auto [bit, id] : kOrder) {
      if (!(buttons & bit)) continue;
      // ButtonCaptions is indexed by the result code, so Yes reads slot 6 and OK reads slot 1.
      const std::u16string& label = request.ButtonCaptions[id];
      if (label.empty()) {
        common |= CommonFlag(id);
      } else {
        labels.push_back(WStr(label));
        custom.push_back(TASKDIALOG_BUTTON{id, nullptr});
      }
    }
    // Text pointers are taken only after every label is pushed, because growth of the labels
    // vector could move the earlier strings.
    for (size_t i = 0; i < custom.size(); ++i) custom[i].pszButtonText = labels[i].c_str();

    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner_;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = common;
    config.pszWindowTitle = caption.c_str();
    config.pszContent = text.c_str();
    config.cButtons = UINT(custom.size());
    config.pButtons = custom.empty() ? nullptr : custom.data();
    switch (request.Kind) {
      case TMsgDlgType::mtWarning: config.pszMainIcon = TD_WARNING_ICON; break;
      case TMsgDlgType::mtError: config.pszMainIcon = TD_ERROR_ICON; break;
      case TMsgDlgType::mtInformation: config.pszMainIcon = TD_INFORMATION_ICON; break;
      case TMsgDlgType::mtConfirmation:
        config.dwFlags |= TDF_USE_HICON_MAIN;
        config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
        break;
    }
    if (request.ShowCheckBox) config.pszVerificationText = check.c_str();
    int pressed = 0;
    BOOL checked = FALSE;
    // If the call fails, the whole request is shown again as a message box, and the check box
    // state is then always false.
    if (FAILED(taskDialog(&config, &pressed, nullptr, &checked))) return MessageBoxFallback(request, buttons);
    return CheckedAnswer(buttons, TMessageAnswer{pressed, checked != FALSE});
  }

 private:
  static TASKDIALOG_COMMON_BUTTON_FLAGS CommonFlag(int id) {
    switch (id) {
      case IDOK: return TDCBF_OK_BUTTON;
      case IDYES: return TDCBF_YES_BUTTON;
      case IDNO: return TDCBF_NO_BUTTON;
      case IDCANCEL: return TDCBF_CANCEL_BUTTON;
      case IDRETRY: return TDCBF_RETRY_BUTTON;
      default: return TDCBF_CLOSE_BUTTON;
    }
  }

  TMessageAnswer MessageBoxFallback(const TMessageRequest& request, unsigned buttons) {
    UINT type = MB_OK;
    // Picks the first matching system button set: Yes+No (plus Cancel when offered), then
    // OK+Cancel, then any Abort, then Retry+Cancel, else OK alone. For example Yes, No and Cancel
    // give MB_YESNOCANCEL.
    if ((buttons & mbYes) && (buttons & mbNo)) type = (buttons & mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if ((buttons & mbOK) && (buttons & mbCancel)) type = MB_OKCANCEL;
    else if (buttons & mbAbort) type = MB_ABORTRETRYIGNORE;
    else if ((buttons & mbRetry) && (buttons & mbCancel)) type = MB_RETRYCANCEL;
    switch (request.Kind) {
      case TMsgDlgType::mtWarning: type |= MB_ICONWARNING; break;
      case TMsgDlgType::mtError: type |= MB_ICONERROR; break;
      case TMsgDlgType::mtInformation: type |= MB_ICONINFORMATION; break;
      case TMsgDlgType::mtConfirmation: type |= MB_ICONQUESTION; break;
    }
    int pressed = MessageBoxW(owner_, WStr(request.Text).c_str(), WStr(request.Caption).c_str(), type);
    return CheckedAnswer(buttons, TMessageAnswer{pressed, false});
  }

  HWND owner_;
};
}  // namespace

std::unique_ptr<TMessageDialog> CreateSystemMessageDialog(void* ownerWindow) {
  return std::make_unique<SystemMessageDialog>(static_cast<HWND>(ownerWindow));
}
