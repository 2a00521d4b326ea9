// Native stand-ins: there are no Windows programs to start here.
#include <mutex>
#include <set>

#include "sys/Process.h"

bool StartProcess(std::u16string_view, std::u16string_view, bool, uint32_t, bool) { return false; }

bool RunProgram(std::u16string_view, std::u16string_view, std::u16string_view, bool, bool, uint32_t) { return false; }

void RunElevated(TWindowHandle, std::u16string_view, std::u16string_view) {
  throw OSError(120, u"Elevation is not supported on this system.");
}

int OSMajorVersion() { return 0; }

bool FirstInstance(std::u16string_view mutexName) {
  // Only this process can be seen natively: the first call per name wins.
  static std::mutex mutex;
  static std::set<std::u16string> held;
  std::lock_guard<std::mutex> lock(mutex);
  return held.insert(std::u16string(mutexName)).second;
}
