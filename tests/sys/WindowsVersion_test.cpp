/*
 * Tests how ClassifyWindows turns raw version facts into the reported kind, full name, server flag
 * and service-pack text. Nt and Win9x build the facts as each platform family supplies them, and
 * With applies one further change through a captureless lambda. Each VersionCase pairs such facts
 * with the expected outputs. On Windows the live system is queried as well; elsewhere
 * GetWindowsTypeEx must report nothing and leave its argument unchanged.
 */
#include "support/TestSupport.h"
#include "sys/WindowsVersion.h"

namespace {

struct VersionCase {
  const char* label;
  TWindowsVersionFacts facts;
  TWindowsType kind;
  const char16_t* full;
  bool server;
  const char16_t* servicePack;
};

// PlatformId 2 selects the NT family. The defaults describe product type 1 with no suite bits and
// an empty service-pack text.
TWindowsVersionFacts Nt(uint32_t major, uint32_t minor, uint32_t build, uint8_t type = 1, uint16_t suite = 0,
                        const char16_t* csd = u"") {
  TWindowsVersionFacts f;
  f.PlatformId = 2;
  f.Major = major;
  f.Minor = minor;
  f.Build = build;
  f.ProductType = type;
  f.SuiteMask = suite;
  f.CSDVersion = csd;
  return f;
}

// The facts are taken by value, so the lambda changes a copy and the caller's facts stay as they
// were.
TWindowsVersionFacts With(TWindowsVersionFacts f, void (*change)(TWindowsVersionFacts&)) {
  change(f);
  return f;
}

// PlatformId 1 with Extended false; product type and suite mask keep their defaults.
TWindowsVersionFacts Win9x(uint32_t minor, const char16_t* csd) {
  TWindowsVersionFacts f;
  f.PlatformId = 1;
  f.Major = 4;
  f.Minor = minor;
  f.Build = 0x04000457;
  f.CSDVersion = csd;
  f.Extended = false;
  return f;
}

TEST(WindowsVersion, Classification) {
  // Windows 7 and 10 fall outside the named kinds: OSKind is winUnknown and Full holds only the
  // edition, with a leading space. NT service-pack text is the CSD text plus " (Build n)", or just
  // "(Build n)" when CSD is empty, and HotfixQ246009 turns "Service Pack 6" into "Service Pack
  // 6a". For 9x it is the CSD text trimmed, with no build, and PlatformId 0 classifies as win31.
  const VersionCase cases[] = {
      {"vista", Nt(6, 0, 6002, 1, 0, u"Service Pack 2"), winVista, u"Microsoft Windows Vista Professional", false,
       u"Service Pack 2 (Build 6002)"},
      {"vista 64 (32-bit process)", With(Nt(6, 0, 6002, 1, 0x200), [](TWindowsVersionFacts& f) { f.IsWow64 = true; }),
       winVista64, u"Microsoft Windows Vista 64 Edition Home Edition", false, u"(Build 6002)"},
      {"longhorn", Nt(6, 0, 6001, 3), winLonghorn, u"Microsoft Windows Server Longhorn ", true, u"(Build 6001)"},
      {"windows 7", Nt(6, 1, 7601, 1, 0, u"Service Pack 1"), winUnknown, u" Professional", false,
       u"Service Pack 1 (Build 7601)"},
      {"windows 10", Nt(10, 0, 19045), winUnknown, u" Professional", false, u"(Build 19045)"},
      {"xp home", Nt(5, 1, 2600, 1, 0x200, u"Service Pack 3"), winXP, u"Microsoft Windows XP Home Edition", false,
       u"Service Pack 3 (Build 2600)"},
      {"xp x64", With(Nt(5, 2, 3790), [](TWindowsVersionFacts& f) { f.NativeProcessor = 9; }), winXPx64,
       u"Microsoft Windows XP Professional x64 Edition ", false, u"(Build 3790)"},
      {"2003 web", Nt(5, 2, 3790, 3, 0x400), win2003, u"Microsoft Windows Server 2003 family Web Edition", true,
       u"(Build 3790)"},
      {"2003 datacenter over enterprise", Nt(5, 2, 3790, 2, 0x82), win2003,
       u"Microsoft Windows Server 2003 family Datacenter Edition", true, u"(Build 3790)"},
      {"2003 restricted sbs", Nt(5, 2, 3790, 3, 0x20), win2003,
       u"Microsoft Windows Server 2003 family Small Business Server ( Restricted )", true, u"(Build 3790)"},
      {"2003 standard", Nt(5, 2, 3790, 3), win2003, u"Microsoft Windows Server 2003 family Standard Edition", true,
       u"(Build 3790)"},
      {"2003 r2", With(Nt(5, 2, 3790, 3, 0x2), [](TWindowsVersionFacts& f) { f.ServerR2 = true; }), win2003R2,
       u"Microsoft Windows Server 2003 R2 Enterprise Edition", true, u"(Build 3790)"},
      {"2003 amd64", With(Nt(5, 2, 3790, 3), [](TWindowsVersionFacts& f) { f.NativeProcessor = 9; }), win2003,
       u"Microsoft Windows Server 2003 family Standard x64 Edition", true, u"(Build 3790)"},
      {"2003 itanium", With(Nt(5, 2, 3790, 3, 0x2), [](TWindowsVersionFacts& f) { f.NativeProcessor = 6; }),
       win2003, u"Microsoft Windows Server 2003 family Enterprise Edition for Itanium-based Systems", true,
       u"(Build 3790)"},
      {"2000 pro", Nt(5, 0, 2195, 1, 0, u"Service Pack 4"), win2000, u"Microsoft Windows 2000 Professional", false,
       u"Service Pack 4 (Build 2195)"},
      {"2000 advanced server", Nt(5, 0, 2195, 3, 0x2), win2000,
       u"Microsoft Windows Server 2000 family Advanced Server", true, u"(Build 2195)"},
      {"nt4 workstation", Nt(4, 0, 1381, 1, 0, u"Service Pack 6"), winNT, u"Microsoft Windows NT Workstation 4.0",
       false, u"Service Pack 6 (Build 1381)"},
      {"nt4 sp6a", With(Nt(4, 0, 1381, 3, 0x2, u"Service Pack 6"), [](TWindowsVersionFacts& f) { f.HotfixQ246009 = true; }),
       winNT, u"Microsoft Windows NT Server 4.0 Enterprise Edition", true, u"Service Pack 6a (Build 1381)"},
      {"nt4 basic structure", With(Nt(4, 0, 0x12340565), [](TWindowsVersionFacts& f) {
         // Without the extended fields the product type comes from the registry text, and
         // "lanmannt" classifies as a server. The service-pack text shows build 1381, while
         // OSBuild still equals the raw Build value.
         f.Extended = false;
         f.RegistryProductType = u"lanmannt";
       }),
       winNT, u"Microsoft Windows NT Server 4.0 ", true, u"(Build 1381)"},
      {"95", Win9x(0, u" A "), win95, u"Microsoft Windows 95 ", false, u"A"},
      {"95 osr2", Win9x(0, u" C"), win95OSR2, u"Microsoft Windows 95 OSR2", false, u"C"},
      {"98 se", Win9x(10, u" A "), win98se, u"Microsoft Windows 98 SE", false, u"A"},
      {"me", Win9x(90, u""), winME, u"Microsoft Windows Millennium Edition", false, u""},
      {"win32s", With(Win9x(0, u""), [](TWindowsVersionFacts& f) { f.PlatformId = 0; }), win31, u"Microsoft Win32s",
       false, u""},
  };
  // Beyond the listed outputs, Kind.AsType must follow Server, and OSVersion.Major and OSBuild
  // must equal the raw Major and Build.
  for (const VersionCase& c : cases) {
    TWindowsTypeEx w = ClassifyWindows(c.facts);
    EXPECT_EQ(w.OSKind, c.kind) << c.label;
    EXPECT_EQ(w.Full, c.full) << c.label;
    EXPECT_EQ(w.Server, c.server) << c.label;
    EXPECT_EQ(w.Kind.AsType, c.server ? wptServer : wptWorkstation) << c.label;
    EXPECT_EQ(w.ServicePack, c.servicePack) << c.label;
    EXPECT_EQ(w.OSVersion.Major, int(c.facts.Major)) << c.label;
    EXPECT_EQ(w.OSBuild, int(c.facts.Build)) << c.label;
  }
}

TEST(WindowsVersion, TypeNames) {
  EXPECT_EQ(std::u16string(WindowsTypeName(winUnknown)), u"winUnknown");
  EXPECT_EQ(std::u16string(WindowsTypeName(win2003R2)), u"win2003R2");
  EXPECT_EQ(std::u16string(WindowsTypeName(winLonghorn)), u"winLonghorn");
  // A value outside the enumeration falls back to "winUnknown" rather than failing.
  EXPECT_EQ(std::u16string(WindowsTypeName(TWindowsType(99))), u"winUnknown");
}

TEST(WindowsVersion, VersionTexts) {
  TWindowsVersionFacts f = Nt(6, 1, 7601, 1, 0, u"Service Pack 1");
  f.ServicePackMajor = 1;
  TWindowsTypeEx w = ClassifyWindows(f);
  // AsString is "major.minor", and Product stays empty for these facts.
  EXPECT_EQ(w.OSVersion.AsString, u"6.1");
  EXPECT_EQ(w.ServicePackVersion.AsString, u"1.0");
  EXPECT_EQ(w.Product, u"");
  f.Extended = false;  // the basic structure has no service-pack numbers
  EXPECT_EQ(ClassifyWindows(f).ServicePackVersion.AsString, u"0.0");
  // Minor 90 prints as "4.90", with no padding or scaling.
  EXPECT_EQ(ClassifyWindows(Win9x(90, u"")).OSVersion.AsString, u"4.90");
}

#ifdef _WIN32
TEST(WindowsVersion, WineReportsWindows7) {
  TWindowsTypeEx w;
  w.Full = u"unchanged";
  // On Windows the call succeeds and reads the live system, which Wine reports as 6.1 with a build
  // above 7600.
  ASSERT_TRUE(GetWindowsTypeEx(w));
  EXPECT_EQ(w.OSVersion.AsString, u"6.1");
  EXPECT_EQ(w.OSKind, winUnknown);
  EXPECT_EQ(w.Product, u"");
  EXPECT_GT(w.OSBuild, 7600);
  EXPECT_FALSE(IsVista64());
  EXPECT_FALSE(IsWow64());  // a 64-bit program is never a WOW64 process
}
#else
TEST(WindowsVersion, NothingToReportNatively) {
  TWindowsTypeEx w;
  w.Full = u"unchanged";
  // Natively the call fails, and Full keeps the value it had before the call.
  EXPECT_FALSE(GetWindowsTypeEx(w));
  EXPECT_EQ(w.Full, u"unchanged");
  EXPECT_FALSE(IsVista64());
}
#endif

}  // namespace
