/*
 * Reads the running system's version facts through Win32 and the registry and leaves all naming to
 * ClassifyWindows. The extended version structure is tried first; only it carries product type,
 * suite mask and service-pack numbers.
 */
#include "platform/Win32.h"
#include "platform/Registry.h"
#include "sys/WindowsVersion.h"

bool IsWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  // Looked up at run time, so a kernel32 without IsWow64Process gives false rather than a load
  // failure.
  auto isWow64Process = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                                     reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                               : nullptr;
  BOOL wow64 = FALSE;
  return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool GetWindowsTypeEx(TWindowsTypeEx& info) {
  TWindowsVersionFacts facts;
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex))) {
    facts.Extended = true;
    facts.ProductType = ex.wProductType;
    facts.SuiteMask = ex.wSuiteMask;
    facts.ServicePackMajor = ex.wServicePackMajor;
    facts.ServicePackMinor = ex.wServicePackMinor;
  } else {
    // Retried with the plain structure's size; failing again is the only way info stays unchanged.
    ex = OSVERSIONINFOEXW{};
    ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex))) return false;
    facts.Extended = false;
  }
  facts.PlatformId = ex.dwPlatformId;
  facts.Major = ex.dwMajorVersion;
  facts.Minor = ex.dwMinorVersion;
  facts.Build = ex.dwBuildNumber;
  facts.CSDVersion = U16(ex.szCSDVersion);
  facts.IsWow64 = IsWow64();
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  facts.NativeProcessor = system.wProcessorArchitecture;
  facts.ServerR2 = GetSystemMetrics(SM_SERVERR2) != 0;
  // Registry facts are read only without the extended structure, or on major version 4 for the
  // Service Pack 6a marker.
  if (!facts.Extended || facts.Major == 4) {
    Registry& reg = SystemRegistry();
    if (!facts.Extended) {
      if (auto key = reg.OpenRead(RegRoot::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions"))
        facts.RegistryProductType = key->ReadString(u"ProductType").value_or(u"");
    }
    facts.HotfixQ246009 =
        reg.KeyExists(RegRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009");
  }
  info = ClassifyWindows(facts);
  return true;
}
