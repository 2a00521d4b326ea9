/*
 * Reads switches and the command file out of the parameter list. It also builds the parameters for
 * the elevated copy and makes the debug-mode decision.
 */
#include "app/StartCommandLine.h"

#include "sys/Process.h"
#include "sys/Text.h"

namespace {
bool IsSwitchLead(char16_t c) { return c == u'-' || c == u'/'; }
}  // namespace

bool TStartCommandLine::HasSwitch(char16_t letter) const {
  char16_t wanted = UpcaseUnit(letter);
  for (const auto& p : params_) {
    // Only a parameter of exactly two units counts: "-d" and "/D" both match 'd', but "-debug"
    // does not.
    if (p.size() == 2 && IsSwitchLead(p[0]) && UpcaseUnit(p[1]) == wanted) return true;
  }
  return false;
}

std::u16string TStartCommandLine::CommandFile() const {
  size_t index = IsElevatedCopy() ? 1 : 0;
  if (index >= params_.size()) return {};
  const std::u16string& candidate = params_[index];
  if (candidate.empty() || IsSwitchLead(candidate[0])) return {};
  return candidate;
}

std::u16string ElevatedRelaunchParameters(std::u16string_view firstParam) {
  std::u16string parameters(kElevatedMarker);
  parameters += u' ';
  // The separating space is added even when there is no parameter, which gives "runas " in that
  // case.
  if (!firstParam.empty()) parameters += QuoteArgument(firstParam);
  return parameters;
}

bool DecideDebugMode(bool debugSwitch, bool debugEnabled, bool ctrlShiftHeld, bool debugDisabled) {
  // The switch wins over Debug.Disabled: (true, x, x, true) turns debug mode on, while (false,
  // true, false, true) leaves it off.
  return debugSwitch || ((debugEnabled || ctrlShiftHeld) && !debugDisabled);
}
