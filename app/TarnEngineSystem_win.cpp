/*
 * Fills the system info for page addresses on Windows from the reported OS version and service
 * pack, the system default language, and the local time's seconds and milliseconds.
 */
#include "app/TarnEngine.h"
#include "platform/Win32.h"

TUrlSystemInfo DefaultUrlSystemInfo() {
  TUrlSystemInfo info;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // When GetVersionExW fails, the version fields stay zero and the service pack stays empty.
  if (GetVersionExW(&version)) {
#pragma GCC diagnostic pop
    info.OSMajor = int(version.dwMajorVersion);
    info.OSMinor = int(version.dwMinorVersion);
    info.ServicePack = U16(version.szCSDVersion);
  }
  info.DefaultLanguageId = GetSystemDefaultLangID();
  SYSTEMTIME now{};
  GetLocalTime(&now);
  info.Second = now.wSecond;
  info.Millisecond = now.wMilliseconds;
  return info;
}
