#pragma once
// The GUI program's command line: switches ("-x" or "/x", any position, either case), the marker of the
// elevated copy and the command file.
#include <string>
#include <string_view>

#include "sys/TextUtils.h"

// Marker that the entry point puts first when it starts the elevated copy of the program.
inline constexpr std::u16string_view kElevatedMarker = u"runas";

class TStartCommandLine {
 public:
  // `params` without the program name.
  explicit TStartCommandLine(TextList params) : params_(std::move(params)) {}
  // The running process's parameters.
  static TStartCommandLine OfProcess();

  const TextList& Params() const { return params_; }
  std::u16string FirstParam() const { return params_.empty() ? std::u16string() : params_.front(); }
  bool HasSwitch(char16_t letter) const;
  // The first parameter is exactly (case-sensitive) the marker of the elevated copy.
  bool IsElevatedCopy() const { return !params_.empty() && params_.front() == kElevatedMarker; }
  // The file named on the command line: the first parameter, or in the elevated copy the one after the
  // marker, when it is not empty and does not begin with "-" or "/". Empty when there is none.
  std::u16string CommandFile() const;

 private:
  TextList params_;
};

// Parameters for the elevated copy: the marker and the first parameter, quoted so that a file name with
// spaces arrives as one parameter. Only the first parameter is passed on.
std::u16string ElevatedRelaunchParameters(std::u16string_view firstParam);

// Debug mode: the "d" switch, or (the setting Debug.Enabled or Ctrl+Shift held at start) unless the
// setting Debug.Disabled forbids it.
bool DecideDebugMode(bool debugSwitch, bool debugEnabled, bool ctrlShiftHeld, bool debugDisabled);
