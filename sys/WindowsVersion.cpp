/*
 * Turns raw version facts into a description of the running Windows. ClassifyWindows switches on
 * PlatformId, sets the product name, the kind enum and the service-pack text, and for the NT
 * platform calls ClassifyNtEdition to add the edition text and the server flag. Full then joins
 * the product and the edition text for the cases that have both. WindowsTypeName gives each kind
 * value a fixed name.
 */
#include "sys/WindowsVersion.h"

#include <iterator>

#include "sys/Text.h"

namespace {

// Bits of SuiteMask and values of NativeProcessor tested in ClassifyNtEdition.
constexpr uint16_t kSuiteSmallBusiness = 0x0001;
constexpr uint16_t kSuiteEnterprise = 0x0002;
constexpr uint16_t kSuiteRestrictedSmallBusiness = 0x0020;
constexpr uint16_t kSuiteDatacenter = 0x0080;
constexpr uint16_t kSuitePersonal = 0x0200;
constexpr uint16_t kSuiteWeb = 0x0400;
constexpr uint16_t kProcessorIa64 = 6;
constexpr uint16_t kProcessorAmd64 = 9;

TWindowsProductVersion Version(int major, int minor) {
  return TWindowsProductVersion{IntToText(major) + u"." + IntToText(minor), major, minor};
}

// Returns NUL for texts shorter than two characters, which matches none of the letters tested by
// ClassifyWindows.
char16_t SecondChar(const std::u16string& text) { return text.size() >= 2 ? text[1] : u'\0'; }

void ClassifyNtEdition(const TWindowsVersionFacts& f, TWindowsTypeEx& w) {
  const bool v52 = f.Major == 5 && f.Minor == 2;
  // Without the extended facts, only the registry product type names the edition. The version is
  // then appended between spaces, e.g. "Server 4.0 ", or " 4.0 " alone for an unknown type.
  if (!f.Extended) {
    const std::u16string& type = f.RegistryProductType;
    if (SameText(type, u"WINNT")) {
      w.Kind.AsString = u"Workstation";
    } else if (SameText(type, u"LANMANNT")) {
      w.Kind.AsString = u"Server";
    } else if (SameText(type, u"SERVERNT")) {
      w.Kind.AsString = u"Advanced Server";
    }
    if (SameText(type, u"LANMANNT") || SameText(type, u"SERVERNT")) {
      w.Server = true;
      w.Kind.AsType = wptServer;
    }
    w.Kind.AsString += u" " + w.OSVersion.AsString + u" ";
    return;
  }
  const bool workstation = f.ProductType == 1;
  if (workstation) {
    // XP x64 keeps an empty edition text because its product name already names the edition.
    if (v52 && f.NativeProcessor == kProcessorAmd64) return;  // XP x64: the product says it all
    if (f.Major == 4)
      w.Kind.AsString = u"Workstation 4.0";
    else
      w.Kind.AsString = (f.SuiteMask & kSuitePersonal) ? u"Home Edition" : u"Professional";
    return;
  }
  w.Server = true;
  w.Kind.AsType = wptServer;
  const uint16_t s = f.SuiteMask;
  // The Datacenter bit is tested before Enterprise, so a mask with both reads as Datacenter. An
  // Itanium system with neither bit set gets no edition text.
  if (v52) {
    if (f.NativeProcessor == kProcessorIa64) {
      if (s & kSuiteDatacenter)
        w.Kind.AsString = u"Datacenter Edition for Itanium-based Systems";
      else if (s & kSuiteEnterprise)
        w.Kind.AsString = u"Enterprise Edition for Itanium-based Systems";
    } else if (f.NativeProcessor == kProcessorAmd64) {
      if (s & kSuiteDatacenter)
        w.Kind.AsString = u"Datacenter x64 Edition";
      else if (s & kSuiteEnterprise)
        w.Kind.AsString = u"Enterprise x64 Edition";
      else
        w.Kind.AsString = u"Standard x64 Edition";
    } else if (s & kSuiteDatacenter) {
      w.Kind.AsString = u"Datacenter Edition";
    } else if (s & kSuiteEnterprise) {
      w.Kind.AsString = u"Enterprise Edition";
    } else if (s & kSuiteWeb) {
      w.Kind.AsString = u"Web Edition";
    } else if (s & kSuiteSmallBusiness) {
      w.Kind.AsString = u"Small Business Server";
    } else if (s & kSuiteRestrictedSmallBusiness) {
      w.Kind.AsString = u"Small Business Server ( Restricted )";
    } else {
      w.Kind.AsString = u"Standard Edition";
    }
  } else if (f.Major == 5 && f.Minor == 0) {
    // Windows 2000 servers replace the product name set by ClassifyWindows with the server-family
    // name. Server versions not handled here, such as 6.0, get no edition text.
    w.Product = u"Microsoft Windows Server 2000 family";
    if (s & kSuiteDatacenter)
      w.Kind.AsString = u"Datacenter Server";
    else if (s & kSuiteEnterprise)
      w.Kind.AsString = u"Advanced Server";
    else
      w.Kind.AsString = u"Server";
  } else if (f.Major <= 4) {
    w.Kind.AsString = (s & kSuiteEnterprise) ? u"Server 4.0 Enterprise Edition" : u"Server 4.0";
  }
}

}  // namespace

// The names must stay in the order of the TWindowsType values, because the value indexes the
// array; a value outside it gives "winUnknown".
const char16_t* WindowsTypeName(TWindowsType type) {
  static constexpr const char16_t* kNames[] = {
      u"winUnknown", u"win31",   u"win95",    u"win95OSR2", u"winNT",    u"win98",      u"win98se",    u"winME",
      u"win2000",    u"winXP",   u"winXPx64", u"win2003",   u"win2003R2", u"winVista", u"winVista64", u"winLonghorn"};
  return unsigned(type) < std::size(kNames) ? kNames[type] : u"winUnknown";
}

TWindowsTypeEx ClassifyWindows(const TWindowsVersionFacts& f) {
  TWindowsTypeEx w;
  w.OSVersion = Version(int(f.Major), int(f.Minor));
  // Without the extended facts, the service-pack version is reported as 0.0.
  w.ServicePackVersion = f.Extended ? Version(f.ServicePackMajor, f.ServicePackMinor) : Version(0, 0);
  w.OSBuild = int(f.Build);
  bool productAndKind = true;  // Full joins product and edition; Millennium and Win32s show the product alone

  switch (f.PlatformId) {
    case 0:
      w.Product = u"Microsoft Win32s";
      w.OSKind = win31;
      productAndKind = false;
      break;
    case 1:
      if (f.Major == 4 && f.Minor == 0) {
        w.Product = u"Microsoft Windows 95";
        w.OSKind = win95;
        // The second character of the CSD text marks the OSR2 releases of Windows 95 ('B' or 'C')
        // and the second edition of Windows 98 ('A').
        if (SecondChar(f.CSDVersion) == u'C' || SecondChar(f.CSDVersion) == u'B') {
          w.OSKind = win95OSR2;
          w.Kind.AsString = u"OSR2";
        }
      } else if (f.Major == 4 && f.Minor == 10) {
        w.Product = u"Microsoft Windows 98";
        w.OSKind = win98;
        if (SecondChar(f.CSDVersion) == u'A') {
          w.OSKind = win98se;
          w.Kind.AsString = u"SE";
        }
      } else if (f.Major == 4 && f.Minor == 90) {
        w.Product = u"Microsoft Windows Millennium Edition";
        w.OSKind = winME;
        productAndKind = false;
      } else {
        productAndKind = false;
      }
      w.ServicePack = Trim(f.CSDVersion);
      break;
    case 2: {
      if (f.Major == 6 && f.Minor == 0) {
        if (f.ProductType == 1) {
          // With ProductType 1, IsWow64 alone chooses between the two Vista names.
          w.Product = f.IsWow64 ? u"Microsoft Windows Vista 64 Edition" : u"Microsoft Windows Vista";
          w.OSKind = f.IsWow64 ? winVista64 : winVista;
        } else {
          w.Product = u"Microsoft Windows Server Longhorn";
          w.OSKind = winLonghorn;
        }
      } else if (f.Major == 5 && f.Minor == 2) {
        if (f.ServerR2) {
          w.Product = u"Microsoft Windows Server 2003 R2";
          w.OSKind = win2003R2;
        } else if (f.ProductType == 1 && f.NativeProcessor == kProcessorAmd64) {
          w.Product = u"Microsoft Windows XP Professional x64 Edition";
          w.OSKind = winXPx64;
        } else {
          w.Product = u"Microsoft Windows Server 2003 family";
          w.OSKind = win2003;
        }
      } else if (f.Major == 5 && f.Minor == 1) {
        w.Product = u"Microsoft Windows XP";
        w.OSKind = winXP;
      } else if (f.Major == 5 && f.Minor == 0) {
        w.Product = u"Microsoft Windows 2000";
        w.OSKind = win2000;
      } else if (f.Major <= 4) {
        w.Product = u"Microsoft Windows NT";
        w.OSKind = winNT;
      }
      ClassifyNtEdition(f, w);
      // Only the low 16 bits of the build are shown. With an empty CSD text and build 2600 the
      // line is " (Build 2600) \r\n", which Trim turns into "(Build 2600)"; Trim removes only the
      // leading space and the trailing line break.
      std::u16string build = IntToText(f.Build & 0xFFFF);
      if (f.Major == 4 && f.CSDVersion == u"Service Pack 6" && f.HotfixQ246009)
        w.ServicePack = u"Service Pack 6a (Build " + build + u") \r\n";
      else
        w.ServicePack = f.CSDVersion + u" (Build " + build + u") \r\n";
      w.ServicePack = Trim(w.ServicePack);
      break;
    }
    default:
      productAndKind = false;
      break;
  }
  // Example: "Microsoft Windows XP" with edition "Professional" gives "Microsoft Windows XP
  // Professional".
  w.Full = productAndKind ? w.Product + u" " + w.Kind.AsString : w.Product;
  return w;
}

// True only when GetWindowsTypeEx succeeds and the kind it gives is winVista64.
bool IsVista64() {
  TWindowsTypeEx info;
  return GetWindowsTypeEx(info) && info.OSKind == winVista64;
}
