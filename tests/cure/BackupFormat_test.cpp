// The index "info.rec", backup file names and the backup blocks' exact value forms.
#include "cure/BackupBlocks.h"
#include "cure/BackupIndex.h"
#include "platform/MemoryRegistry.h"
#include "support/TestSupport.h"

namespace {

std::u16string FromLe(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  return text;
}

TEST(BackupIndex, NamesAndIndexLineFollowTheStartTime) {
  TCureDateTime t{2024, 3, 7, 9, 5, 2};
  EXPECT_EQ(BackupFileNameFor(t), u"03072024090502.reg");
  EXPECT_EQ(InfoRecTimeText(t), u"2024-03-07 09:05:02");
  EXPECT_EQ(InfoRecLine(t, 17, u"03072024090502.reg"), u"2024-03-07 09:05:02,17,03072024090502.reg");
  TCureDateTime evening{1999, 12, 31, 23, 59, 59};
  EXPECT_EQ(BackupFileNameFor(evening), u"12311999235959.reg");
}

TEST(BackupIndex, ParsesEveryLineEndAndWritesAnsiWithCrLf) {
  EXPECT_EQ(ParseInfoRec("a\r\nb\nc\rd"), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(ParseInfoRec("a\r\n\r\nb\r\n"), (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_TRUE(ParseInfoRec("").empty());
  EXPECT_EQ(SerializeInfoRec({u"x,1,f.reg", u"\u00e9"}), "x,1,f.reg\r\n\xE9\r\n");
  EXPECT_EQ(ParseInfoRec("\xE9"), (std::vector<std::u16string>{u"\u00e9"}));
}

TEST(BackupIndex, CountsBlocksNotLines) {
  std::string header = RegFileHeaderBytes();
  EXPECT_EQ(header.size(), 82u);
  EXPECT_EQ(CountBackupChanges(header), 0);
  std::string one = header + Utf16LeBytes(ValueBlock(u"HKEY_CURRENT_USER", u"S\\X", u"\"a\"=\"1\""));
  EXPECT_EQ(CountBackupChanges(one), 1);
  // A whole key with values and subkeys is one change; so is a block whose value text spans lines.
  std::string many = one + Utf16LeBytes(u"[HKEY_CURRENT_USER\\S\\K]\r\n\"a\"=\"1\"\r\n\"b\"=\"2\"\r\n"
                                        u"[HKEY_CURRENT_USER\\S\\K\\Sub]\r\n[HKEY_CURRENT_USER\\S\\K\\Sub\\E]\r\n\r\n") +
                     Utf16LeBytes(ValueBlock(u"HKEY_CURRENT_USER", u"S\\Y", u"\"a\"=-\r\n\"b\"=-"));
  EXPECT_EQ(CountBackupChanges(many), 3);
  // The plain format (2 + 3n lines) gives n.
  std::string plain = header;
  for (int i = 0; i < 7; ++i) plain += Utf16LeBytes(ValueBlock(u"HKEY_LOCAL_MACHINE", u"K", u"@=\"x\""));
  EXPECT_EQ(CountBackupChanges(plain), 7);
  EXPECT_EQ(CountBackupChanges(""), 0);
  EXPECT_EQ(CountBackupChanges("\xFF"), 0);
}

TEST(BackupBlocks, ValuesAreWrittenInAFormThatKeepsTypeAndBytes) {
  auto sz = [](std::u16string_view s) {
    std::string b = Utf16LeBytes(s);
    b += std::string(2, '\0');
    return std::vector<uint8_t>(b.begin(), b.end());
  };
  auto check = [](const char* what, std::u16string_view name, uint32_t type, std::vector<uint8_t> data,
                  std::u16string_view line) {
    EXPECT_EQ(ExactBackupLine(name, RegRawValue{type, std::move(data)}), line) << what;
  };
  check("string", u"Path", kRegSz, sz(u"C:\\Temp \"x\""), u"\"Path\"=\"C:\\\\Temp \\\"x\\\"\"");
  check("default value", u"", kRegSz, sz(u"v"), u"@=\"v\"");
  check("name with backslash and quote", u"C:\\a\"b", kRegDword, {1, 0, 0, 0}, u"\"C:\\\\a\\\"b\"=dword:00000001");
  check("dword", u"n", kRegDword, {0x78, 0x56, 0x34, 0x12}, u"\"n\"=dword:12345678");
  check("short dword", u"n", kRegDword, {1, 2}, u"\"n\"=hex(4):01,02");
  check("binary", u"b", kRegBinary, {0, 0xAB, 0x10}, u"\"b\"=hex:00,AB,10");
  check("empty binary", u"b", kRegBinary, {}, u"\"b\"=hex:");
  check("expandable string", u"e", kRegExpandSz, sz(u"%A%"), u"\"e\"=hex(2):25,00,41,00,25,00,00,00");
  check("multi-string", u"m", kRegMultiSz, {'a', 0, 0, 0, 0, 0}, u"\"m\"=hex(7):61,00,00,00,00,00");
  check("qword", u"q", kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}, u"\"q\"=hex(b):01,00,00,00,00,00,00,00");
  check("none", u"z", kRegNone, {}, u"\"z\"=hex(0):");
  check("unterminated string", u"u", kRegSz, {'a', 0}, u"\"u\"=hex(1):61,00");
  check("string with a line break", u"l", kRegSz, sz(u"a\r\nb"), u"\"l\"=hex(1):61,00,0D,00,0A,00,62,00,00,00");
  check("empty string", u"s", kRegSz, sz(u""), u"\"s\"=\"\"");
  check("odd type", u"t", 0x1234, {7}, u"\"t\"=hex(1234):07");
  EXPECT_EQ(DeleteValueLine(u"a\\b"), u"\"a\\\\b\"=-");
  EXPECT_EQ(DeleteValueLine(u""), u"@=-");
  EXPECT_EQ(ValueBlock(u"HKEY_CURRENT_USER", u"Software\\X", u"@=-"), u"[HKEY_CURRENT_USER\\Software\\X]\r\n@=-\r\n\r\n");
}

TEST(BackupBlocks, WholeKeyBlockHoldsEveryValueAndSubkeyBackToBack) {
  MemoryRegistry reg;
  {
    auto key = reg.OpenOrCreate(RegRoot::CurrentUser, u"S\\K");
    key->WriteString(u"", u"def");
    key->WriteRaw(u"m", {kRegMultiSz, {'a', 0, 0, 0, 0, 0}});
    reg.OpenOrCreate(RegRoot::CurrentUser, u"S\\K\\Sub")->WriteRaw(u"d", {kRegDword, {2, 0, 0, 0}});
    reg.OpenOrCreate(RegRoot::CurrentUser, u"S\\K\\Sub\\Empty");
  }
  auto block = WholeKeyBlock(reg, u"HKEY_CURRENT_USER", u"S\\K");
  ASSERT_TRUE(block);
  EXPECT_EQ(*block,
            u"[HKEY_CURRENT_USER\\S\\K]\r\n@=\"def\"\r\n\"m\"=hex(7):61,00,00,00,00,00\r\n"
            u"[HKEY_CURRENT_USER\\S\\K\\Sub]\r\n\"d\"=dword:00000002\r\n"
            u"[HKEY_CURRENT_USER\\S\\K\\Sub\\Empty]\r\n\r\n");
  EXPECT_EQ(CountBackupChanges(RegFileHeaderBytes() + Utf16LeBytes(*block)), 1);
  EXPECT_FALSE(WholeKeyBlock(reg, u"HKEY_CURRENT_USER", u"S\\Missing"));
  EXPECT_FALSE(WholeKeyBlock(reg, u"HKCU", u"S\\K"));
}

TEST(BackupBlocks, HeaderAndLoneSurrogatesSurviveAsUtf16) {
  std::string header = RegFileHeaderBytes();
  EXPECT_EQ(FromLe(header.substr(2)), u"Windows Registry Editor Version 5.00\r\n\r\n");
  EXPECT_EQ(uint8_t(header[0]), 0xFF);
  EXPECT_EQ(uint8_t(header[1]), 0xFE);
  std::u16string lone = u"a";
  lone += char16_t(0xD800);
  EXPECT_EQ(FromLe(Utf16LeBytes(lone)), lone);
}

}  // namespace
