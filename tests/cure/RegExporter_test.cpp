// The registry-export writer: exact bytes of what it writes, on the in-memory registry.
#include "cure/RegImport.h"
#include "cure/RegUtils.h"
#include "platform/MemoryRegistry.h"
#include "support/TestSupport.h"

namespace {

// 40 characters are 80 bytes in UTF-16, and with the 2-byte mark that gives 82, the size of an
// exporter that holds nothing else.
constexpr char16_t kHeaderText[] = u"Windows Registry Editor Version 5.00\r\n\r\n";

// Writes the low byte and then the high byte of each code unit, with no mark and no terminator.
std::vector<uint8_t> Utf16Le(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  return bytes;
}

// The image after the mark and the header, as text.
std::u16string Blocks(const TRegExporter& e) {
  const auto& img = e.Image();
  std::u16string text;
  // Starts at byte 82 to skip the mark and the header, and joins byte pairs little-endian. The i +
  // 1 < size test drops a trailing odd byte.
  for (size_t i = 82; i + 1 < img.size(); i += 2) text += char16_t(img[i] | img[i + 1] << 8);
  return text;
}

RegRawValue Raw(uint32_t type, std::vector<uint8_t> bytes) { return RegRawValue{type, std::move(bytes)}; }
// Stores the number little-endian, so 0xDEADBEEF becomes EF, BE, AD, DE.
RegRawValue Dword(uint32_t n) { return Raw(kRegDword, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}); }
// Adds the two zero bytes of a UTF-16 terminator. The type defaults to kRegSz so the same helper
// can build expandable strings.
RegRawValue Sz(std::u16string_view text, uint32_t type = kRegSz) {
  auto bytes = Utf16Le(text);
  bytes.push_back(0);
  bytes.push_back(0);
  return Raw(type, bytes);
}

// Uses an in-memory registry. Key opens or creates a key under HKEY_CURRENT_USER, defaulting to
// Software\X, which most cases read from.
class RegExporterTest : public testing::Test {
 protected:
  MemoryRegistry reg;
  std::unique_ptr<RegKey> Key(std::u16string_view path = u"Software\\X") {
    return reg.OpenOrCreate(RegRoot::CurrentUser, path);
  }
};

TEST_F(RegExporterTest, NewExporterHoldsMarkAndHeaderOnly) {
  TRegExporter e(reg);
  std::vector<uint8_t> expected{0xFF, 0xFE};
  auto header = Utf16Le(kHeaderText);
  expected.insert(expected.end(), header.begin(), header.end());
  ASSERT_EQ(e.Image().size(), 82u);
  EXPECT_EQ(e.Image(), expected);

  ScratchDir dir;
  std::u16string file = dir.Text() + u"empty.reg";
  // SaveToFile writes the image bytes unchanged. It returns false when the target folder does not
  // exist rather than creating it.
  ASSERT_TRUE(e.SaveToFile(file));
  EXPECT_EQ(SystemFileSystem().ReadAll(file), expected);
  EXPECT_FALSE(e.SaveToFile(dir.Text() + u"missing-folder/x.reg"));
}

TEST_F(RegExporterTest, AddRegItemDoublesBackslashesAndLowersDwordPrefix) {
  TRegExporter e(reg);
  e.AddRegItem(u"HKEY_CURRENT_USER", u"Software\\X", u"");
  // An empty item line adds nothing, so the image stays at 82 bytes.
  EXPECT_EQ(e.Image().size(), 82u);
  e.AddRegItem(u"HKEY_CURRENT_USER", u"Software\\X", u"\"Path\"=\"C:\\Temp\"");
  e.AddRegItem(u"HKEY_CURRENT_USER", u"Software\\X", u"\"N\"=DWORD:00000001");
  e.AddRegItem(u"HKEY_CURRENT_USER", u"Software\\X", u"\"N\"=dWord:2");  // only the exact upper case is rewritten
  // Each AddRegItem call adds its own key block even when the key repeats, which makes 3 blocks.
  // Backslashes inside the line are doubled, and only the exact upper-case DWORD: becomes dword:.
  EXPECT_EQ(Blocks(e),
            u"[HKEY_CURRENT_USER\\Software\\X]\r\n\"Path\"=\"C:\\\\Temp\"\r\n\r\n"
            u"[HKEY_CURRENT_USER\\Software\\X]\r\n\"N\"=dword:00000001\r\n\r\n"
            u"[HKEY_CURRENT_USER\\Software\\X]\r\n\"N\"=dWord:2\r\n\r\n");
  EXPECT_EQ(e.BlockCount(), 3u);
}

TEST_F(RegExporterTest, AddItemWritesEachSupportedKindInTheFileSyntax) {
  auto k = Key();
  ASSERT_TRUE(k->WriteRaw(u"C:\\Windows\\a.dll", Dword(1)));
  ASSERT_TRUE(k->WriteString(u"quote", u"say \"hi\""));
  ASSERT_TRUE(k->WriteString(u"path", u"C:\\Temp\\"));
  ASSERT_TRUE(k->WriteRaw(u"expand", Sz(u"%SystemRoot%\\x", kRegExpandSz)));
  ASSERT_TRUE(k->WriteRaw(u"bin", Raw(kRegBinary, {0x00, 0xAB, 0x10})));
  ASSERT_TRUE(k->WriteRaw(u"empty bin", Raw(kRegBinary, {})));
  ASSERT_TRUE(k->WriteString(u"", u"default"));
  ASSERT_TRUE(k->WriteString(u"q\"name", u""));
  ASSERT_TRUE(k->WriteRaw(u"big", Dword(0xDEADBEEF)));

  struct Case {
    const char16_t* name;
    const char16_t* line;
  };
  // Every case gets a fresh exporter, so Blocks holds exactly one key block. Expandable strings
  // come out in quoted form, binary as upper-case comma-separated hex, empty binary as hex:, the
  // default value as @, and a DWORD as eight upper-case digits.
  for (const Case& c : {
           Case{u"C:\\Windows\\a.dll", u"\"C:\\\\Windows\\\\a.dll\"=dword:00000001"},
           Case{u"quote", u"\"quote\"=\"say \\\"hi\\\"\""},
           Case{u"path", u"\"path\"=\"C:\\\\Temp\\\\\""},
           Case{u"expand", u"\"expand\"=\"%SystemRoot%\\\\x\""},  // written like a plain string
           Case{u"bin", u"\"bin\"=hex:00,AB,10"},
           Case{u"empty bin", u"\"empty bin\"=hex:"},
           Case{u"", u"@=\"default\""},
           Case{u"q\"name", u"\"q\\\"name\"=\"\""},
           Case{u"big", u"\"big\"=dword:DEADBEEF"},
       }) {
    TRegExporter e(reg);
    e.AddItem(u"HKEY_CURRENT_USER", u"Software\\X", c.name);
    EXPECT_EQ(Blocks(e), u"[HKEY_CURRENT_USER\\Software\\X]\r\n" + std::u16string(c.line) + u"\r\n\r\n")
        << Utf16ToUtf8(c.name);
  }
}

TEST_F(RegExporterTest, AddItemWritesNothingForOtherKindsAndMissingValues) {
  auto k = Key();
  ASSERT_TRUE(k->WriteRaw(u"multi", Raw(kRegMultiSz, {'a', 0, 0, 0, 0, 0})));
  ASSERT_TRUE(k->WriteRaw(u"qword", Raw(kRegQword, {1, 0, 0, 0, 0, 0, 0, 0})));
  ASSERT_TRUE(k->WriteRaw(u"short dword", Raw(kRegDword, {1, 2})));
  TRegExporter e(reg);
  for (const char16_t* name : {u"multi", u"qword", u"short dword", u"missing"})
    e.AddItem(u"HKEY_CURRENT_USER", u"Software\\X", name);
  e.AddItem(u"HKEY_CURRENT_USER", u"Software\\X", u"");  // no default value set
  // Multi-strings, qwords, a DWORD with only 2 bytes, a missing value and an unset default all add
  // nothing, so the image keeps its 82 bytes and no block is counted.
  EXPECT_EQ(e.Image().size(), 82u);
  EXPECT_EQ(e.BlockCount(), 0u);
}

TEST_F(RegExporterTest, AddItemOfAKeyThatCannotBeOpenedRecordsAnEmptyString) {
  TRegExporter e(reg);
  e.AddItem(u"HKEY_CURRENT_USER", u"Software\\Missing", u"a\\b");
  e.AddItem(u"HKEY_CURRENT_USER", u"Software\\Missing", u"");  // nothing sensible to record
  e.AddItem(u"HKCU", u"Software\\X", u"v");                     // short root names select no root
  // An unopened key still gives a block whose named value is recorded as an empty string. HKCU is
  // not a recognised root, so v is recorded empty under the root name as it was given.
  EXPECT_EQ(Blocks(e), u"[HKEY_CURRENT_USER\\Software\\Missing]\r\n\"a\\\\b\"=\"\"\r\n\r\n"
                       u"[HKCU\\Software\\X]\r\n\"v\"=\"\"\r\n\r\n");
}

TEST_F(RegExporterTest, AddItemKeepsStringsWithLineBreaksInRawForm) {
  auto k = Key();
  ASSERT_TRUE(k->WriteString(u"two lines", u"a\r\nb"));
  TRegExporter e(reg);
  e.AddItem(u"HKEY_CURRENT_USER", u"Software\\X", u"two lines");
  // A line break cannot stay inside quotes, so the string falls back to hex(1) holding the raw
  // bytes with the terminator. For example, a, CR, LF, b becomes 61,00,0D,00,0A,00,62,00,00,00.
  EXPECT_EQ(Blocks(e), u"[HKEY_CURRENT_USER\\Software\\X]\r\n\"two lines\"=hex(1):61,00,0D,00,0A,00,62,00,00,00\r\n\r\n");
}

TEST_F(RegExporterTest, BuildValueLineGivesNameAndDataParts) {
  auto k = Key();
  ASSERT_TRUE(k->WriteString(u"s", u"a\\b \"c\""));
  ASSERT_TRUE(k->WriteRaw(u"n\\x", Dword(255)));
  ASSERT_TRUE(k->WriteRaw(u"b", Raw(kRegBinary, {1, 0xFF})));
  ASSERT_TRUE(k->WriteRaw(u"m", Raw(kRegMultiSz, {0, 0})));
  ASSERT_TRUE(k->WriteString(u"", u"d"));
  struct Case {
    const char16_t* key;
    const char16_t* name;
    const char16_t* line;
    const char16_t* data;
    const char16_t* namePart;
  };
  for (const Case& c : {
           Case{u"Software\\X", u"s", u"\"s\"=\"a\\b \\\"c\\\"\"", u"\"a\\b \\\"c\\\"\"", u"\"s\""},
           Case{u"Software\\X", u"n\\x", u"\"n\\\\x\"=dword:000000FF", u"dword:000000FF", u"\"n\\\\x\""},
           Case{u"Software\\X", u"b", u"\"b\"=hex:01,FF", u"hex:01,FF", u"\"b\""},
           Case{u"Software\\X", u"m", u"", u"", u""},
           Case{u"Software\\X", u"", u"@=\"d\"", u"\"d\"", u"@"},
           Case{u"Software\\X", u"gone\\x", u"", u"Not Found!", u"\"gone\\x\""},
           Case{u"Software\\X\\Missing", u"v", u"\"v\"=\"\"", u"\"\"", u"\"v\""},
           Case{u"Software\\X\\Missing", u"", u"@=", u"", u"@"},
       }) {
    // Line is Name=Data. Names get their backslashes doubled, while string data keeps single
    // backslashes and escapes only quotes. An unsupported kind such as the multi-string gives
    // three empty parts. A missing value gives Not Found! as Data with an empty Line. A missing
    // key gives empty-string data, or @= for the default.
    TValueLine v = BuildValueLine(reg, u"HKEY_CURRENT_USER", c.key, c.name);
    EXPECT_EQ(v.Line, c.line) << Utf16ToUtf8(c.name);
    EXPECT_EQ(v.Data, c.data) << Utf16ToUtf8(c.name);
    EXPECT_EQ(v.Name, c.namePart) << Utf16ToUtf8(c.name);
  }
  // The default value missing from an existing key: its name in quotes, i.e. two double quotes.
  reg.OpenOrCreate(RegRoot::CurrentUser, u"Software\\Y");
  EXPECT_EQ(BuildValueLine(reg, u"HKEY_CURRENT_USER", u"Software\\Y", u"").Name, u"\"\"");
}

TEST_F(RegExporterTest, RootNamesAndEscapes) {
  // Only full root names are accepted, in any case, so HKLM maps to None.
  EXPECT_EQ(RootKeyFromName(u"HKLM"), RegRoot::None);
  EXPECT_EQ(RootKeyFromName(u"hkey_local_machine"), RegRoot::LocalMachine);
  EXPECT_EQ(RootKeyFromName(u"HKEY_DYN_DATA"), RegRoot::DynData);
  EXPECT_EQ(DoubleBackslashes(u"\\a\\\\"), u"\\\\a\\\\\\\\");
  EXPECT_EQ(EscapeQuotes(u"\"a\\\""), u"\\\"a\\\\\"");
}

// Each value keeps its type. A plain terminated REG_SZ is written quoted. Anything else, including
// a REG_SZ without a terminator, is written as hex(n) with n in lower-case hex (b for qword, 12345
// for an unknown type). dword: is used only when there are exactly 4 bytes.
TEST_F(RegExporterTest, ExactFormsKeepEveryKind) {
  struct Case {
    RegRawValue value;
    const char16_t* line;
  };
  for (const Case& c : {
           Case{Sz(u"plain"), u"\"v\"=\"plain\""},
           Case{Sz(u"%x%", kRegExpandSz), u"\"v\"=hex(2):25,00,78,00,25,00,00,00"},
           Case{Raw(kRegSz, {'a', 0}), u"\"v\"=hex(1):61,00"},  // no terminator
           Case{Raw(kRegMultiSz, {'a', 0, 0, 0, 0, 0}), u"\"v\"=hex(7):61,00,00,00,00,00"},
           Case{Raw(kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}), u"\"v\"=hex(b):01,02,03,04,05,06,07,08"},
           Case{Raw(kRegNone, {}), u"\"v\"=hex(0):"},
           Case{Dword(7), u"\"v\"=dword:00000007"},
           Case{Raw(kRegDword, {7}), u"\"v\"=hex(4):07"},
           Case{Raw(0x12345, {1}), u"\"v\"=hex(12345):01"},
       }) {
    EXPECT_EQ(ExactValueLine(u"v", c.value), c.line);
  }
}

TEST_F(RegExporterTest, AddKeyAndDeletionsRoundTripThroughTheImporter) {
  auto k = Key(u"Software\\T");
  ASSERT_TRUE(k->WriteString(u"", u"def"));
  ASSERT_TRUE(k->WriteRaw(u"e", Sz(u"%p%", kRegExpandSz)));
  ASSERT_TRUE(k->WriteRaw(u"m", Raw(kRegMultiSz, {'a', 0, 0, 0, 0, 0})));
  ASSERT_TRUE(k->WriteRaw(u"q\"\\", Raw(kRegQword, {9, 0, 0, 0, 0, 0, 0, 0})));
  ASSERT_TRUE(Key(u"Software\\T\\empty"));
  ASSERT_TRUE(Key(u"Software\\T\\sub\\deeper")->WriteRaw(u"n", Dword(3)));
  ASSERT_TRUE(Key(u"Software\\T\\sub")->WriteString(u"x", u"y"));

  TRegExporter e(reg);
  // AddKey writes the key and then each subkey, parents before children: T, T\empty, T\sub,
  // T\sub\deeper. Values use their exact forms. For a key that does not exist it returns false and
  // writes nothing.
  ASSERT_TRUE(e.AddKey(u"HKEY_CURRENT_USER", u"Software\\T"));
  EXPECT_FALSE(e.AddKey(u"HKEY_CURRENT_USER", u"Software\\Nope"));
  // Writes name=- so that an import removes a value that did not exist when the backup was taken.
  e.AddValueDeletion(u"HKEY_CURRENT_USER", u"Software\\Other", u"added");
  EXPECT_EQ(Blocks(e),
            u"[HKEY_CURRENT_USER\\Software\\T]\r\n@=\"def\"\r\n\"e\"=hex(2):25,00,70,00,25,00,00,00\r\n"
            u"\"m\"=hex(7):61,00,00,00,00,00\r\n\"q\\\"\\\\\"=hex(b):09,00,00,00,00,00,00,00\r\n\r\n"
            u"[HKEY_CURRENT_USER\\Software\\T\\empty]\r\n\r\n"
            u"[HKEY_CURRENT_USER\\Software\\T\\sub]\r\n\"x\"=\"y\"\r\n\r\n"
            u"[HKEY_CURRENT_USER\\Software\\T\\sub\\deeper]\r\n\"n\"=dword:00000003\r\n\r\n"
            u"[HKEY_CURRENT_USER\\Software\\Other]\r\n\"added\"=-\r\n\r\n");

  // Delete the tree, add the value that the backup says did not exist, import: the old state is back.
  ASSERT_TRUE(reg.DeleteKey(RegRoot::CurrentUser, u"Software\\T"));
  ASSERT_TRUE(Key(u"Software\\Other")->WriteString(u"added", u"new"));
  // Importing the image rebuilds the deleted tree, and the =- line removes the value added since.
  TRegImportReport report = ImportRegImage(e.Image(), reg);
  ASSERT_TRUE(report.Ok) << Utf16ToUtf8(report.Error) << " line " << report.Line;
  auto t = reg.OpenRead(RegRoot::CurrentUser, u"Software\\T");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->ReadRaw(u"e")->type, uint32_t(kRegExpandSz));
  EXPECT_EQ(t->ReadRaw(u"m")->data, (std::vector<uint8_t>{'a', 0, 0, 0, 0, 0}));
  EXPECT_EQ(t->ReadRaw(u"q\"\\")->type, uint32_t(kRegQword));
  EXPECT_EQ(t->ReadString(u""), u"def");
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, u"Software\\T\\empty"));
  EXPECT_EQ(reg.OpenRead(RegRoot::CurrentUser, u"Software\\T\\sub\\deeper")->ReadNumber(u"n"), 3u);
  EXPECT_FALSE(reg.OpenRead(RegRoot::CurrentUser, u"Software\\Other")->ValueExists(u"added"));
}

TEST_F(RegExporterTest, AddValueRecordsTheValueOrItsAbsence) {
  ASSERT_TRUE(Key()->WriteRaw(u"e", Sz(u"%x%", kRegExpandSz)));
  TRegExporter e(reg);
  // AddValue returns true when it recorded data and false when the value or key is absent. In the
  // false case it still writes a deletion line, @=- for a missing default. AddKeyDeletion writes a
  // bracketed key with a leading minus.
  EXPECT_TRUE(e.AddValue(u"HKEY_CURRENT_USER", u"Software\\X", u"e"));
  EXPECT_FALSE(e.AddValue(u"HKEY_CURRENT_USER", u"Software\\X", u"none"));
  EXPECT_FALSE(e.AddValue(u"HKEY_CURRENT_USER", u"Software\\Missing", u""));
  e.AddKeyDeletion(u"HKEY_CURRENT_USER", u"Software\\New");
  EXPECT_EQ(Blocks(e), u"[HKEY_CURRENT_USER\\Software\\X]\r\n\"e\"=hex(2):25,00,78,00,25,00,00,00\r\n\r\n"
                       u"[HKEY_CURRENT_USER\\Software\\X]\r\n\"none\"=-\r\n\r\n"
                       u"[HKEY_CURRENT_USER\\Software\\Missing]\r\n@=-\r\n\r\n"
                       u"[-HKEY_CURRENT_USER\\Software\\New]\r\n\r\n");
}

}  // namespace
