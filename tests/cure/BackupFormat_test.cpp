// The index "info.rec", backup file names and the backup blocks' exact value forms.
#include "cure/BackupBlocks.h"
#include "cure/BackupIndex.h"
#include "platform/MemoryRegistry.h"
#include "support/TestSupport.h"

namespace {

// Decodes little-endian UTF-16 pairwise, low byte first; an odd trailing byte is dropped.
std::u16string FromLe(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  return text;
}

// The backup name is month, day, year, hour, minute and second with no separators plus ".reg", as
// 12311999 shows; the index line holds the time as year-month-day, then the change count, then the
// file name.
TEST(BackupIndex, NamesAndIndexLineFollowTheStartTime) {
  TCureDateTime t{2024, 3, 7, 9, 5, 2};
  EXPECT_EQ(BackupFileNameFor(t), u"03072024090502.reg");
  EXPECT_EQ(InfoRecTimeText(t), u"2024-03-07 09:05:02");
  EXPECT_EQ(InfoRecLine(t, 17, u"03072024090502.reg"), u"2024-03-07 09:05:02,17,03072024090502.reg");
  TCureDateTime evening{1999, 12, 31, 23, 59, 59};
  EXPECT_EQ(BackupFileNameFor(evening), u"12311999235959.reg");
}

TEST(BackupIndex, ParsesEveryLineEndAndWritesAnsiWithCrLf) {
  // Lines split on CRLF, LF or a lone CR; a blank line in the middle stays as an empty entry, a
  // final line end adds none, and empty input gives none.
  EXPECT_EQ(ParseInfoRec("a\r\nb\nc\rd"), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(ParseInfoRec("a\r\n\r\nb\r\n"), (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_TRUE(ParseInfoRec("").empty());
  // Writing is ANSI with CRLF after each line, so é becomes the single byte 0xE9, and reading maps
  // it back.
  EXPECT_EQ(SerializeInfoRec({u"x,1,f.reg", u"\u00e9"}), "x,1,f.reg\r\n\xE9\r\n");
  EXPECT_EQ(ParseInfoRec("\xE9"), (std::vector<std::u16string>{u"\u00e9"}));
}

TEST(BackupIndex, CountsBlocksNotLines) {
  std::string header = RegFileHeaderBytes();
  // The header is 82 bytes: a 2-byte mark and 40 UTF-16 units, and it counts as no change.
  EXPECT_EQ(header.size(), 82u);
  EXPECT_EQ(CountBackupChanges(header), 0);
  std::string one = header + Utf16LeBytes(ValueBlock(u"HKEY_CURRENT_USER", u"S\\X", u"\"a\"=\"1\""));
  EXPECT_EQ(CountBackupChanges(one), 1);
  // A whole key with values and subkeys is one change; so is a block whose value text spans lines.
  std::string many = one + Utf16LeBytes(u"[HKEY_CURRENT_USER\\S\\K]\r\n\"a\"=\"1\"\r\n\"b\"=\"2\"\r\n"
                                        u"[HKEY_CURRENT_USER\\S\\K\\Sub]\r\n[HKEY_CURRENT_USER\\S\\K\\Sub\\E]\r\n\r\n") +
                     Utf16LeBytes(ValueBlock(u"HKEY_CURRENT_USER", u"S\\Y", u"\"a\"=-\r\n\"b\"=-"));
  // The whole key, whose subkey headers follow with no blank line until its end, counts once, and
  // the two-line value block once more, giving 3.
  EXPECT_EQ(CountBackupChanges(many), 3);
  // The plain format (2 + 3n lines) gives n.
  std::string plain = header;
  for (int i = 0; i < 7; ++i) plain += Utf16LeBytes(ValueBlock(u"HKEY_LOCAL_MACHINE", u"K", u"@=\"x\""));
  EXPECT_EQ(CountBackupChanges(plain), 7);
  EXPECT_EQ(CountBackupChanges(""), 0);
  // A lone 0xFF byte, too short for a header, counts as no changes.
  EXPECT_EQ(CountBackupChanges("\xFF"), 0);
}

TEST(BackupBlocks, DeletionLinesAndValueBlocks) {
  // A value name is quoted with backslashes doubled, and the empty name is the default value,
  // written @.
  EXPECT_EQ(DeleteValueLine(u"a\\b"), u"\"a\\\\b\"=-");
  EXPECT_EQ(DeleteValueLine(u""), u"@=-");
  EXPECT_EQ(ValueBlock(u"HKEY_CURRENT_USER", u"Software\\X", u"@=-"), u"[HKEY_CURRENT_USER\\Software\\X]\r\n@=-\r\n\r\n");
}

// WholeKeyBlock writes each value line under its key header, then each subkey header with its own
// values, with one blank line only at the very end; REG_MULTI_SZ data appears as hex(7) bytes, a
// DWORD as eight hex digits, and empty subkeys still get a header.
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
  // A missing key gives no block, and so does the abbreviated root HKCU.
  EXPECT_FALSE(WholeKeyBlock(reg, u"HKEY_CURRENT_USER", u"S\\Missing"));
  EXPECT_FALSE(WholeKeyBlock(reg, u"HKCU", u"S\\K"));
}

TEST(BackupBlocks, HeaderAndLoneSurrogatesSurviveAsUtf16) {
  std::string header = RegFileHeaderBytes();
  // After the FF FE mark the header is UTF-16LE; Utf16LeBytes keeps a lone high surrogate
  // unchanged.
  EXPECT_EQ(FromLe(header.substr(2)), u"Windows Registry Editor Version 5.00\r\n\r\n");
  EXPECT_EQ(uint8_t(header[0]), 0xFF);
  EXPECT_EQ(uint8_t(header[1]), 0xFE);
  std::u16string lone = u"a";
  lone += char16_t(0xD800);
  EXPECT_EQ(FromLe(Utf16LeBytes(lone)), lone);
}

}  // namespace
