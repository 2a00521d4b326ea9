/*
 * Table-driven tests for the text and rectangle helpers: number and version parsing, splitting,
 * URL query handling, placeholder formatting, "name=value" line lists, hex output and fitting an
 * image into a frame. Each loop prints the failing input so a single bad row can be found quickly.
 */
#include "support/TestSupport.h"
#include "sys/Rect.h"
#include "sys/TextUtils.h"

namespace {

TEST(TextUtils, SafeStrToInt) {
  struct Case {
    const char16_t* text;
    int expected;
  };
  // Only an optional sign followed by ASCII digits within the int range converts. Spaces, hex
  // prefixes, trailing letters, full-width digits and out-of-range values all give the default -1.
  // The minimum is written as -2147483647 - 1 because 2147483648 is not an int literal.
  for (const Case& c : {Case{u"42", 42}, Case{u"-7", -7}, Case{u"+7", 7}, Case{u"0", 0}, Case{u"", -1},
                        Case{u"-", -1}, Case{u"12a", -1}, Case{u" 1", -1}, Case{u"2147483647", 2147483647},
                        Case{u"-2147483648", -2147483647 - 1}, Case{u"2147483648", -1},
                        Case{u"99999999999999999999", -1}, Case{u"0x10", -1}, Case{u"\uFF11", -1}}) {
    EXPECT_EQ(SafeStrToInt(c.text, -1), c.expected) << Utf16ToUtf8(c.text);
  }
}

TEST(TextUtils, SplitText) {
  struct Case {
    const char16_t* text;
    const char16_t* delimiter;
    TextList expected;
  };
  for (const Case& c : {
           Case{u"a,,b,", u",", {u"a", u"", u"b", u""}},
           Case{u"", u",", {}},
           Case{u",", u",", {u"", u""}},
           Case{u" a , b ", u",", {u" a ", u" b "}},
           Case{u"a,b", u",,", {u"a,b"}},  // a longer delimiter never matches
           Case{u"a,b", u"", {u"a,b"}},
       }) {
    // The list starts with "kept" to show that SplitText appends rather than replaces. An empty
    // text adds nothing, "," alone adds two empty items, and a trailing delimiter yields a final
    // empty item.
    TextList list{u"kept"};
    SplitText(c.text, c.delimiter, list);
    TextList expected{u"kept"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(list, expected) << Utf16ToUtf8(c.text);
  }
}

TEST(TextUtils, VersionToInt) {
  struct Case {
    const char16_t* text;
    uint32_t expected;
  };
  // Exactly four dot-separated parts are needed, and text after a space is ignored. Each part
  // keeps only its low byte, and a non-number reads as 0, so "1.300.2.x" gives 1, 300 & 0xFF =
  // 0x2C, 2 and 0, that is 0x012C0200. An empty part, as in "1..2.3", also counts as 0.
  for (const Case& c : {Case{u"2.3.9.2 beta", 0x02030902u}, Case{u"2.3.9.2", 0x02030902u}, Case{u"2.3.9", 0u},
                        Case{u"1.2.3.4.5", 0u}, Case{u"", 0u}, Case{u"1.300.2.x", 0x012C0200u},
                        Case{u"255.255.255.255", 0xFFFFFFFFu}, Case{u"1..2.3", 0x01000203u}}) {
    EXPECT_EQ(uint32_t(VersionToInt(c.text)), c.expected) << Utf16ToUtf8(c.text);
  }
}

TEST(TextUtils, AppendUrlParam) {
  struct Case {
    const char16_t* address;
    const char16_t* expected;
  };
  // A "?" is added when the address has none, and "&" when its query does not already end in "?"
  // or "&". An empty address gets no separator at all.
  for (const Case& c : {Case{u"x?a=1&", u"x?a=1&b=2"}, Case{u"x", u"x?b=2"}, Case{u"", u"b=2"},
                        Case{u"x?", u"x?b=2"}, Case{u"x?a=1", u"x?a=1&b=2"}}) {
    EXPECT_EQ(AppendUrlParam(c.address, u"b=2"), c.expected) << Utf16ToUtf8(c.address);
  }
}

TEST(TextUtils, FormatPlaceholders) {
  EXPECT_EQ(FormatPlaceholders(u"{1} of {2}, again {1}", {u"3", u"7"}), u"3 of 7, again 3");
  EXPECT_EQ(FormatPlaceholders(u"no args {1}", {}), u"no args {1}");
  // Only {n} with n from 1 to the argument count and no leading zero is replaced; anything else,
  // including an unclosed brace, stays as written.
  EXPECT_EQ(FormatPlaceholders(u"{3} {0} {01} {x} {", {u"a", u"b"}), u"{3} {0} {01} {x} {");
  std::vector<std::u16string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back(std::u16string(u"v").append(IntToText(i)));
  // Numbers are read whole, so {12} is the twelfth argument and not {1} followed by "2". In {{2}}
  // only the inner placeholder is replaced.
  EXPECT_EQ(FormatPlaceholders(u"{1}{12}{{2}}", twelve), u"v1v12{v2}");
  // Text that came from an argument is never replaced again: a file named "{2}.txt" shows as it is.
  EXPECT_EQ(FormatPlaceholders(u"{1} failed: {2}", {u"C:\\{2}.txt", u"denied"}), u"C:\\{2}.txt failed: denied");
}

TEST(TextUtils, NameValueLines) {
  TextList lines{u"a=1", u"B=2", u"novalue"};
  // Names match regardless of case, and a line without "=" has no name.
  EXPECT_EQ(IndexOfName(lines, u"b"), 1);
  EXPECT_EQ(IndexOfName(lines, u"novalue"), -1);
  EXPECT_EQ(GetNameValue(lines, u"A"), u"1");
  // The value is everything after the first "=". Setting rewrites the whole line with the spelling
  // passed in, so "B=2" becomes "b=x=y", and a new name is appended at the end.
  SetNameValue(lines, u"b", u"x=y");
  EXPECT_EQ(lines[1], u"b=x=y");
  EXPECT_EQ(GetNameValue(lines, u"b"), u"x=y");
  SetNameValue(lines, u"c", u"3");
  SetNameValue(lines, u"a", u"");  // an empty value removes the line
  EXPECT_EQ(lines, (TextList{u"b=x=y", u"novalue", u"c=3"}));
  SetNameValue(lines, u"missing", u"");
  EXPECT_EQ(lines.size(), 3u);
}

TEST(TextUtils, ParseQuery) {
  struct Case {
    const char16_t* address;
    bool decode;
    TextList expected;
  };
  for (const Case& c : {
           // Without decoding, parts are copied as they are, empty ones included. With decoding,
           // only values are percent-decoded and "+" becomes a space, while names stay encoded, as
           // caf%E9 shows.
           Case{u"http://host/p?a=1&b=x+y", false, {u"a=1", u"b=x+y"}},
           Case{u"http://host/p?a=1&b=x+y%21", true, {u"a=1", u"b=x y!"}},
           // "?" first, then up to the first ":" of what is left (a "yoxa:" command).
           Case{u"yoxa:cmd=scan&x=1", true, {u"cmd=scan", u"x=1"}},
           Case{u"page.html?yoxa:cmd=open&url=http%3A%2F%2Fa", true, {u"cmd=open", u"url=http://a"}},
           Case{u"p?caf%E9=1&n=%E9%80", true, {u"caf%E9=1", u"n=\u00E9\u20AC"}},  // values decode as ANSI
           Case{u"p?a=&b=2&c", true, {u"b=2"}},         // empty values store nothing
           Case{u"p?a=1&a=2&A=3", true, {u"A=3"}},      // set by name (the last spelling stays)
           Case{u"p?a=%4&b=%zz&c=ok%", true, {}},       // values that do not decode are skipped
           Case{u"p?a=%41%4a", true, {u"a=AJ"}},
           Case{u"", false, {}},
           Case{u"p?a=1&&b", false, {u"a=1", u"", u"b"}},
       }) {
    TextList lines;
    ParseQuery(c.address, lines, c.decode);
    EXPECT_EQ(lines, c.expected) << Utf16ToUtf8(c.address) << (c.decode ? " decoded" : "");
  }
  // The list is not cleared; decoded values replace lines of the same name.
  TextList lines{u"keep=1", u"a=old"};
  ParseQuery(u"?a=new", lines, true);
  EXPECT_EQ(lines, (TextList{u"keep=1", u"a=new"}));
}

TEST(TextUtils, TextToHex) {
  // Each UTF-16 unit gives two hex digits of its low byte, so U+0141 gives "41". The count limits
  // the units: a larger count stops at the end of the text and a negative one yields nothing.
  EXPECT_EQ(TextToHex(u"Az\u0141", 3), u"417A41");  // low byte only
  EXPECT_EQ(TextToHex(u"abc", 2), u"6162");
  EXPECT_EQ(TextToHex(u"ab", 10), u"6162");
  EXPECT_EQ(TextToHex(u"ab", -1), u"");
}

TEST(Rect, TextForm) {
  TRect rect{-5, 10, 300, 2000};
  EXPECT_EQ(RectToText(rect), u"-5,10,300,2000");
  TRect back{1, 1, 1, 1};
  TextToRect(u"-5,10,300,2000", back);
  EXPECT_EQ(back, rect);
  TextToRect(u"1,x,3,", back);  // four parts; bad ones read as 0
  EXPECT_EQ(back, (TRect{1, 0, 3, 0}));
  for (const char16_t* bad : {u"1,2,3", u"1,2,3,4,5", u"", u"1"}) {
    TRect unchanged{7, 8, 9, 10};
    TextToRect(bad, unchanged);
    EXPECT_EQ(unchanged, (TRect{7, 8, 9, 10})) << Utf16ToUtf8(bad);
  }
}

TEST(Rect, FitRect) {
  struct Case {
    TSize image;
    TRect frame;
    TRect expected;
  };
  // The image is scaled to the frame's limiting side and centred: 200x100 in 100x100 keeps width
  // 100, height 100*100/200 = 50, top (100-50)/2 = 25. For 3x1 the height is 10*1/3 = 3 and the
  // top (10-3)/2 = 3. A 0x40 image keeps its size and is centred at left (100-0)/2 = 50, top
  // (100-40)/2 = 30.
  for (const Case& c : {
           Case{{200, 100}, {0, 0, 100, 100}, {0, 25, 100, 75}},     // wide image: full width
           Case{{100, 200}, {0, 0, 100, 100}, {25, 0, 75, 100}},     // tall image: full height
           Case{{50, 50}, {10, 20, 110, 120}, {10, 20, 110, 120}},   // same shape, offset frame
           Case{{3, 1}, {0, 0, 10, 10}, {0, 3, 10, 6}},              // truncating division
           Case{{0, 40}, {0, 0, 100, 100}, {50, 30, 50, 70}},        // image without area: its own size
           Case{{40, 40}, {5, 5, 5, 105}, {5, 5, 5, 105}},           // frame without width: the frame
       }) {
    EXPECT_EQ(FitRect(c.image, c.frame), c.expected)
        << c.image.cx << "x" << c.image.cy << " in " << Utf16ToUtf8(RectToText(c.frame));
  }
}

}  // namespace
