#pragma once
// Identification of the running Windows version and edition from the system's version information.
#include <cstdint>
#include <string>

enum TWindowsType : int {
  winUnknown,
  win31,
  win95,
  win95OSR2,
  winNT,
  win98,
  win98se,
  winME,
  win2000,
  winXP,
  winXPx64,
  win2003,
  win2003R2,
  winVista,
  winVista64,
  winLonghorn,
};

enum TWindowsProductType : int { wptWorkstation, wptServer };

struct TWindowsProductKind {
  std::u16string AsString;  // edition
  TWindowsProductType AsType = wptWorkstation;
};

struct TWindowsProductVersion {
  std::u16string AsString;  // "major.minor"
  int Major = 0;
  int Minor = 0;
};

struct TWindowsTypeEx {
  std::u16string Full;     // product and edition
  std::u16string Product;  // empty for versions after Vista
  TWindowsProductKind Kind;
  TWindowsType OSKind = winUnknown;
  TWindowsProductVersion OSVersion;
  int OSBuild = 0;
  bool Server = false;
  std::u16string ServicePack;
  TWindowsProductVersion ServicePackVersion;
};

// What the system reports, gathered in one place so the classification can be checked for every system.
struct TWindowsVersionFacts {
  uint32_t PlatformId = 2;  // 0 Win32s, 1 Windows 9x, 2 NT
  uint32_t Major = 0;
  uint32_t Minor = 0;
  uint32_t Build = 0;
  bool Extended = true;     // the extended version structure was available
  uint8_t ProductType = 1;  // 1 workstation, 2 domain controller, 3 server
  uint16_t SuiteMask = 0;
  std::u16string CSDVersion;  // the system's service-pack text
  uint16_t ServicePackMajor = 0;
  uint16_t ServicePackMinor = 0;
  bool IsWow64 = false;
  uint16_t NativeProcessor = 0;  // 0 x86, 6 IA64, 9 AMD64
  bool ServerR2 = false;         // GetSystemMetrics(SM_SERVERR2)
  std::u16string RegistryProductType;  // "ProductType" of ProductOptions, read without the extended structure
  bool HotfixQ246009 = false;          // NT 4 Service Pack 6a marker key
};

// The enumeration value's own name ("winVista64").
const char16_t* WindowsTypeName(TWindowsType type);

TWindowsTypeEx ClassifyWindows(const TWindowsVersionFacts& facts);

// Fills `info` from the running system; false (and `info` unchanged) when the system refuses the query.
bool GetWindowsTypeEx(TWindowsTypeEx& info);
// 64-bit Windows Vista running this program as a 32-bit process.
bool IsVista64();
// This process is a 32-bit process on 64-bit Windows; false where the system cannot tell.
bool IsWow64();
