/*
 * Builds the places from /proc/self/exe and $HOME, with the user folder under .config and the
 * common one under .local/share; the test hooks stay empty.
 */
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/TarnSettings.h"
#include "sys/Text.h"

// Native stand-in: the program's folder, and data folders below $HOME (or /tmp).
TSettingsPlaces ProgramSettingsPlaces() {
  TSettingsPlaces places;
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // A failed readlink leaves the path empty, and the program folder too, since rfind's npos + 1 is
  // 0.
  std::string exe(buffer, n > 0 ? size_t(n) : 0);
  places.ExeFileName = Utf8ToUtf16(exe);
  places.ProgramFolder = Utf8ToUtf16(exe.substr(0, exe.rfind('/') + 1));
  const char* home = std::getenv("HOME");
  std::string base = home && *home ? home : "/tmp";
  places.UserAppData = Utf8ToUtf16(base + "/.config");
  places.CommonAppData = Utf8ToUtf16(base + "/.local/share");
  return places;
}
