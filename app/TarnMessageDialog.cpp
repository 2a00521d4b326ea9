/*
 * Checks a message dialog's answer against the buttons it offered. A result that matches an
 * offered button passes through unchanged. Any other result is replaced by a fallback that prefers
 * Cancel, then No, Abort, Ignore and OK, and its second field is set to false.
 */
#include "app/TarnMessageDialog.h"

namespace {
constexpr std::pair<unsigned, int> kButtonResults[] = {{mbOK, mrOk},       {mbCancel, mrCancel}, {mbAbort, mrAbort},
                                                       {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbYes, mrYes},
                                                       {mbNo, mrNo}};
}

int FallbackResult(unsigned buttons) {
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  if (buttons & mbAbort) return mrAbort;
  if (buttons & mbIgnore) return mrIgnore;
  if (buttons & mbOK) return mrOk;
  // When only Yes or Retry is offered, the fallback is mrNone.
  return buttons ? mrNone : mrOk;
}

TMessageAnswer CheckedAnswer(unsigned buttons, TMessageAnswer answer) {
  if (buttons == 0) buttons = mbOK;
  for (auto [bit, result] : kButtonResults)
    if ((buttons & bit) && answer.Result == result) return answer;
  // Not a button of the set: the dialog was not really answered, so nothing is remembered either.
  return TMessageAnswer{FallbackResult(buttons), false};
}
