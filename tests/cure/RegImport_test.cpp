// The registry-export importer: what each line form does, and that a bad file changes nothing.
#include "cure/RegImport.h"
#include "cure/RegUtils.h"
#include "platform/MemoryRegistry.h"
#include "support/TestSupport.h"

namespace {

// The FF FE mark is followed by UTF-16LE text. The header can be left out so that cases can supply
// a wrong one.
std::vector<uint8_t> Utf16File(std::u16string_view body, bool header = true) {
  std::u16string text = header ? u"Windows Registry Editor Version 5.00\r\n\r\n" + std::u16string(body)
                               : std::u16string(body);
  std::vector<uint8_t> bytes{0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  return bytes;
}

// Copies the narrow bytes unchanged, with no mark, as an ANSI file is stored.
std::vector<uint8_t> AnsiFile(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Builds the expected stored data; terminate adds the two zero bytes that a stored string carries.
std::vector<uint8_t> Bytes(std::u16string_view text, bool terminate) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  if (terminate) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

class RegImportTest : public testing::Test {
 protected:
  MemoryRegistry reg;
  std::optional<RegRawValue> Value(std::u16string_view key, std::u16string_view name) {
    auto k = reg.OpenRead(RegRoot::CurrentUser, key);
    // A missing key gives nullopt; otherwise the value is whatever ReadRaw returns.
    if (!k) return std::nullopt;
    return k->ReadRaw(name);
  }
};

TEST_F(RegImportTest, EveryLineFormIsApplied) {
  // The file exercises comments, spaces around =, a trailing comment, short dword digits (A gives
  // 10, 2a gives 42), a hex continuation with a comment inside it, and a bare LF line end.
  auto report = ImportRegImage(Utf16File(
                                   u"; a comment\r\n"
                                   u"[HKEY_CURRENT_USER\\Software\\A]\r\n"
                                   u"@=\"default\"\r\n"
                                   u"\"s\"=\"C:\\\\x \\\"q\\\" \\n\"\r\n"
                                   u"\"back\\\\slash\" = \"\"   ; trailing comment\r\n"
                                   u"\"d\"=dword:0000002a\r\n"
                                   u"\"short\"=dword:A\r\n"
                                   u"\"b\"=hex:01,ff,\\\r\n"
                                   u"  ; a comment inside the data\r\n"
                                   u"  10\r\n"
                                   u"\"e\"=hex(2):25,00,00,00\r\n"
                                   u"\"q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                                   u"\"none\"=hex(0):\r\n"
                                   u"\"empty bin\"=hex:\r\n"
                                   u"\n"
                                   u"[HKEY_CURRENT_USER\\Software\\A\\Sub]\n"
                                   u"\"gone\"=-\r\n"
                                   u"[-HKEY_CURRENT_USER\\Software\\Old]\r\n"),
                               reg);
  ASSERT_TRUE(report.Ok) << Utf16ToUtf8(report.Error) << " line " << report.Line;
  EXPECT_EQ(Value(u"Software\\A", u"")->data, Bytes(u"default", true));
  EXPECT_EQ(Value(u"Software\\A", u"s")->data, Bytes(u"C:\\x \"q\" \\n", true));  // only \\ and \" are escapes
  EXPECT_EQ(Value(u"Software\\A", u"back\\slash")->data, Bytes(u"", true));
  EXPECT_EQ(Value(u"Software\\A", u"d")->type, uint32_t(kRegDword));
  EXPECT_EQ(Value(u"Software\\A", u"d")->data, (std::vector<uint8_t>{42, 0, 0, 0}));
  EXPECT_EQ(Value(u"Software\\A", u"short")->data, (std::vector<uint8_t>{10, 0, 0, 0}));
  EXPECT_EQ(Value(u"Software\\A", u"b")->type, uint32_t(kRegBinary));
  EXPECT_EQ(Value(u"Software\\A", u"b")->data, (std::vector<uint8_t>{1, 0xFF, 0x10}));
  EXPECT_EQ(Value(u"Software\\A", u"e")->type, uint32_t(kRegExpandSz));
  EXPECT_EQ(Value(u"Software\\A", u"q")->type, uint32_t(kRegQword));
  EXPECT_EQ(Value(u"Software\\A", u"none")->type, uint32_t(kRegNone));
  EXPECT_TRUE(Value(u"Software\\A", u"empty bin")->data.empty());
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, u"Software\\A\\Sub"));
  // 14 is the number of applied operations: the open of A, its eleven values, the open of Sub, the
  // deletion of gone, and the deletion of Old. Comments and blank lines are not counted.
  EXPECT_EQ(report.Applied, 14u);
}

TEST_F(RegImportTest, DeletionsRemoveKeysAndValuesAndToleratePreviousAbsence) {
  auto k = reg.OpenOrCreate(RegRoot::CurrentUser, u"Software\\Old\\Child");
  ASSERT_TRUE(reg.OpenOrCreate(RegRoot::CurrentUser, u"Software\\K")->WriteString(u"v", u"x"));
  // Deleting a key takes its children with it. Deleting a key, value or default that does not
  // exist is not an error.
  auto report = ImportRegImage(Utf16File(u"[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
                                         u"[-HKEY_CURRENT_USER\\Software\\NeverThere]\r\n"
                                         u"[HKEY_CURRENT_USER\\Software\\K]\r\n\"v\"=-\r\n\"w\"=-\r\n@=-\r\n"),
                               reg);
  ASSERT_TRUE(report.Ok) << Utf16ToUtf8(report.Error);
  EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, u"Software\\Old"));
  EXPECT_FALSE(Value(u"Software\\K", u"v"));
}

TEST_F(RegImportTest, AnsiRegedit4FilesAreRead) {
  // The REGEDIT4 header marks an ANSI file. Its non-ASCII name and data bytes end up stored as the
  // UTF-16 text shown below.
  auto report = ImportRegImage(AnsiFile("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Four]\r\n"
                                        "\"caf\xE9\"=\"\x80 5\"\r\n"
                                        "\"e\"=hex(2):25,41,25,00\r\n"),
                               reg);
  ASSERT_TRUE(report.Ok) << Utf16ToUtf8(report.Error);
  EXPECT_EQ(Value(u"Software\\Four", u"caf\u00E9")->data, Bytes(u"\u20AC 5", true));
  // ANSI data of expandable strings becomes UTF-16.
  EXPECT_EQ(Value(u"Software\\Four", u"e")->data, Bytes(u"%A%", true));
}

TEST_F(RegImportTest, MalformedFilesAreRejectedWholeAndChangeNothing) {
  const std::u16string good = u"[HKEY_CURRENT_USER\\Software\\Bad]\r\n\"first\"=\"applied?\"\r\n";
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int line;
  };
  std::vector<Case> cases{
      {"empty file", {}, 0},
      {"UTF-16 without mark", [&] { auto b = Utf16File(good); b.erase(b.begin(), b.begin() + 2); return b; }(), 0},
      {"UTF-8 with mark", AnsiFile("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"), 0},
      {"odd byte count", [&] { auto b = Utf16File(good); b.push_back(0); return b; }(), 0},
      {"wrong header", Utf16File(u"Windows Registry Editor Version 4.00\r\n" + good, false), 1},
      {"ANSI header in UTF-16", Utf16File(u"REGEDIT4\r\n" + good, false), 1},
      {"value before a key", Utf16File(u"\"v\"=\"x\"\r\n" + good), 3},
      {"short root name", Utf16File(good + u"[HKCU\\Software\\X]\r\n"), 5},
      {"key without bracket", Utf16File(good + u"[HKEY_CURRENT_USER\\Software\r\n"), 5},
      {"unterminated name", Utf16File(good + u"\"v=\"x\"\r\n"), 5},
      {"unterminated string", Utf16File(good + u"\"v\"=\"x\r\n"), 5},
      {"text after string", Utf16File(good + u"\"v\"=\"x\" y\r\n"), 5},
      {"no equals", Utf16File(good + u"\"v\" \"x\"\r\n"), 5},
      {"empty data", Utf16File(good + u"\"v\"=\r\n"), 5},
      {"upper-case DWORD", Utf16File(good + u"\"v\"=DWORD:00000001\r\n"), 5},
      {"dword too long", Utf16File(good + u"\"v\"=dword:000000001\r\n"), 5},
      {"dword no digits", Utf16File(good + u"\"v\"=dword:\r\n"), 5},
      {"bad hex byte", Utf16File(good + u"\"v\"=hex:0g\r\n"), 5},
      {"hex without commas", Utf16File(good + u"\"v\"=hex:01 02\r\n"), 5},
      {"bad hex type", Utf16File(good + u"\"v\"=hex(z):01\r\n"), 5},
      {"continuation at end", Utf16File(good + u"\"v\"=hex:01,\\\r\n"), 5},
      {"text after continuation", Utf16File(good + u"\"v\"=hex:01,\\ x\r\n02\r\n"), 5},
      {"value after key deletion", Utf16File(good + u"[-HKEY_CURRENT_USER\\Software\\Y]\r\n\"v\"=\"x\"\r\n"), 6},
      {"stray text", Utf16File(good + u"hello\r\n"), 5},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    // Software\Bad is never created and Applied stays 0 even though the good lines come first. The
    // whole image is therefore checked before anything is written.
    auto report = ImportRegImage(c.image, reg);
    EXPECT_FALSE(report.Ok) << c.what;
    EXPECT_EQ(report.Line, c.line) << c.what;
    EXPECT_FALSE(report.Error.empty()) << c.what;
    EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, u"Software\\Bad")) << c.what;
    EXPECT_EQ(report.Applied, 0u) << c.what;
  }
}

TEST_F(RegImportTest, FileErrorsAndFailedWritesAreReported) {
  ScratchDir dir;
  TRegImportReport report;
  // File errors are reported through the optional report. Both a missing file and a folder make
  // ImportRegFile return false.
  EXPECT_FALSE(ImportRegFile(dir.Text() + u"missing.reg", reg, SystemFileSystem(), &report));
  EXPECT_FALSE(report.Error.empty());
  EXPECT_FALSE(ImportRegFile(dir.Text(), reg));  // a folder

  std::u16string file = dir.Text() + u"ok.reg";
  ASSERT_TRUE(SystemFileSystem().WriteAll(file, Utf16File(u"[HKEY_CURRENT_USER\\Software\\F]\r\n\"v\"=\"1\"\r\n")));
  EXPECT_TRUE(ImportRegFile(file, reg));
  EXPECT_TRUE(Value(u"Software\\F", u"v"));

  // A root key cannot be deleted and a key with an empty name cannot be created: the first failure stops the
  // import and names its line; what came before stays applied.
  report = ImportRegImage(Utf16File(u"[HKEY_CURRENT_USER\\Software\\G]\r\n\"v\"=\"1\"\r\n"
                                    u"[-HKEY_CURRENT_USER]\r\n"
                                    u"[HKEY_CURRENT_USER\\Software\\H]\r\n"),
                          reg);
  EXPECT_FALSE(report.Ok);
  EXPECT_EQ(report.Line, 5);
  EXPECT_EQ(report.Applied, 2u);
  EXPECT_TRUE(Value(u"Software\\G", u"v"));
  EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, u"Software\\H"));
  report = ImportRegImage(Utf16File(u"[HKEY_CURRENT_USER\\Software\\\\Empty]\r\n"), reg);
  EXPECT_FALSE(report.Ok);
  EXPECT_EQ(report.Line, 3);
}

TEST_F(RegImportTest, ParserListsOperationsInFileOrder) {
  auto parsed = ParseRegImage(Utf16File(u"[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=-\r\n[-HKEY_USERS\\B]\r\n"));
  ASSERT_TRUE(parsed.ok);
  ASSERT_EQ(parsed.operations.size(), 3u);
  EXPECT_EQ(parsed.operations[0].kind, TRegOperation::OpenKey);
  EXPECT_EQ(parsed.operations[0].root, RegRoot::LocalMachine);
  EXPECT_EQ(parsed.operations[0].path, u"A");
  EXPECT_EQ(parsed.operations[1].kind, TRegOperation::DeleteValue);
  EXPECT_EQ(parsed.operations[1].line, 4);
  EXPECT_EQ(parsed.operations[2].kind, TRegOperation::DeleteKey);
  EXPECT_EQ(parsed.operations[2].root, RegRoot::Users);
}

}  // namespace
