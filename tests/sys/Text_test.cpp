/*
 * Tests the UTF-16 conversions and the one-unit-at-a-time case rule used for registry-style names.
 * Text goes to UTF-8 and WTF-8 and back, and to and from the ANSI code page. On Windows a further
 * test checks the upcase table against the system's ordinal comparison for every code unit.
 */
#include "support/TestSupport.h"

#ifdef _WIN32
#include "platform/Win32.h"
#endif

namespace {

TEST(Text, Utf8RoundTripAndLoneSurrogates) {
  const std::u16string text = u"a\u00E4\u4E2D\U0001F600z";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  std::u16string lone = u"x";
  lone += char16_t(0xDC01);
  // Utf16ToUtf8 writes U+FFFD for a lone surrogate, while WTF-8 keeps the unit so it round-trips
  // unchanged.
  EXPECT_EQ(Utf16ToUtf8(lone), "x\xEF\xBF\xBD");  // replaced at display edges
  EXPECT_EQ(Wtf8ToUtf16(Utf16ToWtf8(lone)), lone);  // kept where it must come back
  // Each invalid or cut-off UTF-8 sequence decodes to U+FFFD, and the overlong form gives one per
  // byte.
  EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\xFFFD");        // truncated sequence
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\xFFFD\xFFFD");  // overlong form
}

TEST(Text, AnsiCodePage1252) {
  EXPECT_EQ(AnsiToUtf16("caf\xE9 \x80"), u"caf\u00E9 \u20AC");
  // A character with no byte in the code page becomes "?".
  EXPECT_EQ(Utf16ToAnsi(u"caf\u00E9 \u20AC \u4E2D"), "caf\xE9 \x80 ?");
}

TEST(Text, RegistryCaseRuleUpcasesUnitByUnit) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  // Units are upcased singly, with no expansion, so ß never equals SS, and ı, ς and the Kelvin
  // sign do not match I, Σ and k.
  for (const Case& c : {Case{u"abc", u"ABC", true}, Case{u"\u00E4", u"\u00C4", true},
                        Case{u"\u03C3", u"\u03A3", true}, Case{u"\u00DF", u"SS", false},
                        Case{u"\u0131", u"I", false}, Case{u"\u03C2", u"\u03A3", false},
                        Case{u"\u212A", u"k", false}, Case{u"\u0430\u0431", u"\u0410\u0411", true}}) {
    EXPECT_EQ(SameText(c.a, c.b), c.same) << Utf16ToUtf8(c.a) << " vs " << Utf16ToUtf8(c.b);
  }
  EXPECT_TRUE(StartsWithText(u"HKEY_Local", u"hkey_"));
  EXPECT_EQ(FindText(u"xxABcd", u"abC"), 2u);
  EXPECT_EQ(ReplaceAllText(u"a%1b%1", u"%1", u"Z"), u"aZbZ");
}

#ifdef _WIN32
// Wine's ordinal ignore-case comparison is what the registry uses; our table must agree for every unit.
TEST(Text, CaseRuleAgreesWithCompareStringOrdinal) {
  int disagreements = 0;
  // Unit 0 is skipped. Every other unit must compare equal to its upcased form, and SameText
  // against c ^ 0x20 must agree with CompareStringOrdinal.
  for (unsigned c = 1; c < 0x10000; ++c) {
    wchar_t a = wchar_t(c);
    wchar_t ours = wchar_t(UpcaseUnit(char16_t(c)));
    bool same = CompareStringOrdinal(&a, 1, &ours, 1, TRUE) == CSTR_EQUAL;
    wchar_t lower = wchar_t(c ^ 0x20);  // a neighbour that some tables confuse
    bool ourSame = SameText(std::u16string(1, char16_t(a)), std::u16string(1, char16_t(lower)));
    bool theirSame = CompareStringOrdinal(&a, 1, &lower, 1, TRUE) == CSTR_EQUAL;
    if (!same || ourSame != theirSame) ++disagreements;
  }
  EXPECT_EQ(disagreements, 0);
}
#endif

}  // namespace
