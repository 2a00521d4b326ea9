// Registry-export files against the real registry: what the exporter writes comes back identical through our
// importer and through the system's registry editor; shortcut targets from real .lnk files.
#include <shlobj.h>
#include <shobjidl.h>

#include <fstream>
#include <map>
#include <thread>

#include "cure/RegUtils.h"
#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

// Every test in this file reaches the live system registry through this accessor, so each one
// keeps its writes under a path taken from a ScratchKey.
Registry& Reg() { return SystemRegistry(); }

// Stores the bytes exactly as given, with no terminator added, so cases can hold deliberately odd
// data such as unterminated strings or empty binaries.
RegRawValue Raw(uint32_t type, std::vector<uint8_t> bytes) { return RegRawValue{type, std::move(bytes)}; }
// Encodes each UTF-16 code unit as two little-endian bytes and then adds a two-byte zero
// terminator. For example, u"hi" becomes 68 00 69 00 00 00, and u"" becomes just 00 00. Because it
// works on code units, a lone surrogate passes through as its two bytes.
RegRawValue Text(std::u16string_view text, uint32_t type = kRegSz) {
  RegRawValue v{type, {}};
  for (char16_t c : text) {
    v.data.push_back(uint8_t(c & 0xFF));
    v.data.push_back(uint8_t(c >> 8));
  }
  // The terminator makes the bytes match what a string value stored with its trailing zero reads
  // back as, so the raw comparisons after import can be exact.
  v.data.insert(v.data.end(), {0, 0});
  return v;
}

// Writes every case under the scratch key and exports each value as its own block. It then deletes
// the values and imports the file twice, first through ImportRegFile and then through the registry
// editor, checking type and raw bytes after each import.
TEST(RegUtilsWin, AddItemValuesComeBackThroughBothImporters) {
  ScratchKey scratch(Reg());
  ScratchDir dir;
  const std::u16string key = scratch.Path();
  struct Case {
    std::u16string name;
    RegRawValue value;
    uint32_t typeAfter;  // the plain file syntax has no expandable string: it comes back as a string
  };
  // The cases cover quotes and backslashes in data and names, empty data, the default value (empty
  // name), brackets and '=' in a name, non-Latin text, lone surrogates and an embedded CR LF. The
  // expandable string keeps its bytes but is expected back as a plain string.
  const std::vector<Case> cases{
      {u"text", Text(u"say \"hi\" to C:\\path\\"), kRegSz},
      {u"empty text", Text(u""), kRegSz},
      {u"expand", Text(u"%SystemRoot%\\x", kRegExpandSz), kRegSz},
      {u"number", Raw(kRegDword, {1, 0, 0, 0x80}), kRegDword},
      {u"binary", Raw(kRegBinary, {0, 0xFF, 0x10, 0x22}), kRegBinary},
      {u"empty binary", Raw(kRegBinary, {}), kRegBinary},
      {u"", Text(u"default"), kRegSz},
      {u"C:\\Windows\\a.dll", Raw(kRegDword, {1, 0, 0, 0}), kRegDword},
      {u"q\"uote\\ [x]=y", Text(u"\\\""), kRegSz},
      {u"\u4E2D\u6587\u540D", Text(u"\u503C"), kRegSz},
      {u"\u0418\u043C\u044F", Text(u"\u0437\u043D\u0430\u0447\u0435\u043D\u0438\u0435"), kRegSz},
      {u"lone \xD800 surrogate", Text(u"x\xDC00y"), kRegSz},
      {u"two lines", Text(u"a\r\nb"), kRegSz},
  };
  {
    // The key handle lives only inside this block, so it is closed before the exporter reads the
    // same values.
    auto k = Reg().OpenExisting(RegRoot::CurrentUser, key);
    ASSERT_TRUE(k);
    // Names are printed through WTF-8 because one of them holds a lone surrogate, which UTF-8
    // cannot represent.
    for (auto& c : cases) ASSERT_TRUE(k->WriteRaw(c.name, c.value)) << Utf16ToWtf8(c.name);
  }
  TRegExporter exporter(Reg());
  // BlockCount must equal the number of cases, so every value gives exactly one block, including
  // the default value and the ones with empty data.
  for (auto& c : cases) exporter.AddItem(u"HKEY_CURRENT_USER", key, c.name);
  ASSERT_EQ(exporter.BlockCount(), cases.size());
  const std::u16string file = dir.Text() + u"items.reg";
  ASSERT_TRUE(exporter.SaveToFile(file));

  // Deletes every case value and asserts that the key has no values left, so a later check can
  // pass only if the importer wrote the values back.
  auto clear = [&] {
    auto k = Reg().OpenExisting(RegRoot::CurrentUser, key);
    for (auto& c : cases) k->DeleteValue(c.name);
    ASSERT_TRUE(k->ValueNames().empty());
  };
  // Reopens the key for reading and compares each value's type with typeAfter and its bytes with
  // the bytes originally written.
  auto check = [&](const char* importer) {
    auto k = Reg().OpenRead(RegRoot::CurrentUser, key);
    ASSERT_TRUE(k);
    for (auto& c : cases) {
      auto raw = k->ReadRaw(c.name);
      ASSERT_TRUE(raw) << importer << ": " << Utf16ToWtf8(c.name);
      EXPECT_EQ(raw->type, c.typeAfter) << importer << ": " << Utf16ToWtf8(c.name);
      EXPECT_EQ(raw->data, c.value.data) << importer << ": " << Utf16ToWtf8(c.name);
    }
  };
  // The values are cleared before each import, so the registry-editor round does not see anything
  // left by ImportRegFile.
  clear();
  TRegImportReport report;
  // On failure the report supplies the error text and the file line that caused it.
  ASSERT_TRUE(ImportRegFile(file, Reg(), SystemFileSystem(), &report)) << Utf16ToUtf8(report.Error) << " line "
                                                                        << report.Line;
  check("ImportRegFile");
  clear();
  ASSERT_TRUE(RunRegeditImport(file));
  check("regedit");
}

// Builds a tree that holds every value type and several awkward names, then snapshots it. It
// exports the whole key, deletes it and imports it back, first with ImportRegFile and then with
// the registry editor, and each result must equal the snapshot.
TEST(RegUtilsWin, WholeKeyComesBackIdentical) {
  ScratchKey scratch(Reg());
  ScratchDir dir;
  const std::u16string top = scratch.Sub(u"tree");
  {
    auto k = Reg().OpenOrCreate(RegRoot::CurrentUser, top);
    ASSERT_TRUE(k);
    ASSERT_TRUE(k->WriteRaw(u"", Text(u"default")));
    ASSERT_TRUE(k->WriteRaw(u"sz", Text(u"C:\\x \"y\"")));
    // Four bytes with no trailing zero; since snapshots compare raw bytes, the round trip must
    // keep the missing terminator.
    ASSERT_TRUE(k->WriteRaw(u"sz unterminated", Raw(kRegSz, {'a', 0, 'b', 0})));
    ASSERT_TRUE(k->WriteRaw(u"expand", Text(u"%TEMP%\\a", kRegExpandSz)));
    // The strings "a" and "b" followed by the empty string that ends the list: 4 + 4 + 2 = 10
    // bytes.
    ASSERT_TRUE(k->WriteRaw(u"multi", Raw(kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})));
    ASSERT_TRUE(k->WriteRaw(u"qword", Raw(kRegQword, {1, 2, 3, 4, 5, 6, 7, 8})));
    ASSERT_TRUE(k->WriteRaw(u"none", Raw(kRegNone, {})));
    ASSERT_TRUE(k->WriteRaw(u"none with data", Raw(kRegNone, {9, 8})));
    ASSERT_TRUE(k->WriteRaw(u"big endian", Raw(kRegDwordBigEndian, {0, 0, 0, 1})));
    ASSERT_TRUE(k->WriteRaw(u"dword", Raw(kRegDword, {0xEF, 0xBE, 0xAD, 0xDE})));
    // Three hundred identical bytes, so a long binary value has to survive the export and both
    // imports.
    ASSERT_TRUE(k->WriteRaw(u"bin", Raw(kRegBinary, std::vector<uint8_t>(300, 0x5A))));
    ASSERT_TRUE(k->WriteRaw(u"a\\b\"c", Text(u"name with escapes")));
    ASSERT_TRUE(k->WriteRaw(u"lines", Text(u"1\n2", kRegExpandSz)));
    // This key has no values but still counts in the snapshot, so the export must carry keys that
    // have no values.
    ASSERT_TRUE(Reg().OpenOrCreate(RegRoot::CurrentUser, top + u"\\empty"));
    auto deep = Reg().OpenOrCreate(RegRoot::CurrentUser, top + u"\\sub\\\u4E2D\u6587\\deeper");
    ASSERT_TRUE(deep && deep->WriteRaw(u"\u0418\u043C\u044F", Text(u"\u0437")));
    // Gives the intermediate key a value of its own, so it is more than a step on the way to
    // "deeper".
    ASSERT_TRUE(Reg().OpenOrCreate(RegRoot::CurrentUser, top + u"\\sub")->WriteRaw(u"x", Raw(kRegBinary, {1})));
  }
  const RegSnapshot before = TakeRegSnapshot(Reg(), RegRoot::CurrentUser, top);
  // The top key holds 13 values: default, sz, sz unterminated, expand, multi, qword, none, none
  // with data, big endian, dword, bin, the escaped name and lines.
  ASSERT_EQ(before.at(u"").size(), 13u);
  ASSERT_EQ(before.size(), 5u);  // the key, empty, sub, its Chinese-named subkey and deeper

  TRegExporter exporter(Reg());
  ASSERT_TRUE(exporter.AddKey(u"HKEY_CURRENT_USER", top));
  const std::u16string file = dir.Text() + u"tree.reg";
  ASSERT_TRUE(exporter.SaveToFile(file));

  // Deleting the whole tree means the importer has to recreate all five keys, not just overwrite
  // values.
  ASSERT_TRUE(Reg().DeleteKey(RegRoot::CurrentUser, top));
  ASSERT_TRUE(ImportRegFile(file));
  EXPECT_EQ(TakeRegSnapshot(Reg(), RegRoot::CurrentUser, top), before);

  ASSERT_TRUE(Reg().DeleteKey(RegRoot::CurrentUser, top));
  ASSERT_TRUE(RunRegeditImport(file));
  EXPECT_EQ(TakeRegSnapshot(Reg(), RegRoot::CurrentUser, top), before);
}

// Exports a value that does not exist and a key deletion. For each importer it then creates that
// value and a key with a child, imports the file and expects both to be gone.
TEST(RegUtilsWin, DeletionLinesUndoValuesAndKeysTheCureAdded) {
  ScratchKey scratch(Reg());
  ScratchDir dir;
  TRegExporter exporter(Reg());
  exporter.AddValue(u"HKEY_CURRENT_USER", scratch.Path(), u"added");  // absent now: a deletion line
  // The key gets a child below it before each import, so the deletion line has to remove the whole
  // subtree.
  exporter.AddKeyDeletion(u"HKEY_CURRENT_USER", scratch.Sub(u"new"));
  const std::u16string file = dir.Text() + u"undo.reg";
  ASSERT_TRUE(exporter.SaveToFile(file));
  // Round 0 uses ImportRegFile and round 1 the registry editor; the state is recreated each round
  // because the previous import removed it.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Reg().OpenExisting(RegRoot::CurrentUser, scratch.Path())->WriteString(u"added", u"1"));
    ASSERT_TRUE(Reg().OpenOrCreate(RegRoot::CurrentUser, scratch.Sub(u"new\\child")));
    if (round == 0) {
      ASSERT_TRUE(ImportRegFile(file));
    } else {
      ASSERT_TRUE(RunRegeditImport(file));
    }
    EXPECT_FALSE(Reg().OpenRead(RegRoot::CurrentUser, scratch.Path())->ValueExists(u"added")) << round;
    EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, scratch.Sub(u"new"))) << round;
  }
}

TEST(RegUtilsWin, ImportReportsMissingAndMalformedFilesAndAppliesNothing) {
  ScratchKey scratch(Reg());
  ScratchDir dir;
  EXPECT_FALSE(ImportRegFile(dir.Text() + u"missing.reg"));
  // The leading U+FEFF is the byte-order mark, which the loop below writes as FF FE.
  std::u16string body = u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + scratch.Path() +
                        u"\\bad]\r\n\"v\"=\"1\"\r\n\"w\"=dword:xyz\r\n";
  std::vector<uint8_t> bytes;
  for (char16_t c : body) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  ASSERT_TRUE(SystemFileSystem().WriteAll(dir.Text() + u"bad.reg", bytes));
  TRegImportReport report;
  EXPECT_FALSE(ImportRegFile(dir.Text() + u"bad.reg", Reg(), SystemFileSystem(), &report));
  EXPECT_EQ(report.Line, 5);
  // The key header and the valid "v" line come before the bad line, yet the key is absent, so
  // nothing from the file was applied.
  EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, scratch.Sub(u"bad")));
}

// Each test initialises COM for this thread, and com_ records whether that succeeded, so
// CoUninitialize is called only to balance a successful call.
class ShortcutTest : public testing::Test {
 protected:
  void SetUp() override { com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
  void TearDown() override {
    if (com_) CoUninitialize();
  }
  // Creates a shell link object, sets its target and saves it to lnk through IPersistFile. Both
  // interfaces are released before the save result is asserted, so a failed save still releases
  // them.
  static void MakeLink(const std::u16string& lnk, const std::u16string& target) {
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    link->SetPath(WStr(target).c_str());
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    HRESULT hr = file->Save(WStr(lnk).c_str(), TRUE);
    file->Release();
    link->Release();
    ASSERT_TRUE(SUCCEEDED(hr));
  }
  bool com_ = false;
  ScratchDir dir;
};

TEST_F(ShortcutTest, ResolveShortcutGivesTheStoredTarget) {
  const std::u16string d = dir.Text();
  // The targets exist when the links are made. gone.exe is removed afterwards, so missing.lnk
  // points at a file that has vanished.
  std::ofstream(dir.Path() / "target.exe") << "x";
  std::ofstream(dir.Path() / "gone.exe") << "x";
  std::filesystem::create_directory(dir.Path() / "folder");
  MakeLink(d + u"good.lnk", d + u"target.exe");
  MakeLink(d + u"missing.lnk", d + u"gone.exe");
  MakeLink(d + u"folder.lnk", d + u"folder");
  std::filesystem::remove(dir.Path() / "gone.exe");
  std::ofstream(dir.Path() / "garbage.lnk") << "this is no shortcut";

  struct Case {
    const char16_t* file;
    std::u16string target;
  };
  // Every case must yield a value. Links to a missing file or to a folder give the stored path,
  // while a non-shortcut file and an absent file both give an empty string.
  for (const Case& c : {Case{u"good.lnk", d + u"target.exe"}, Case{u"missing.lnk", d + u"gone.exe"},
                        Case{u"folder.lnk", d + u"folder"}, Case{u"garbage.lnk", u""}, Case{u"none.lnk", u""}}) {
    auto target = ResolveShortcut(d + c.file);
    ASSERT_TRUE(target) << Utf16ToUtf8(c.file);
    EXPECT_TRUE(SameText(*target, c.target)) << Utf16ToUtf8(c.file) << ": " << Utf16ToUtf8(*target);
  }
  // Without COM on the calling thread it still works.
  std::u16string fromThread;
  // A new thread has not initialised COM. value_or("none") turns an empty result into text that
  // fails the comparison instead of being dereferenced.
  std::thread([&] { fromThread = ResolveShortcut(d + u"good.lnk").value_or(u"none"); }).join();
  EXPECT_TRUE(SameText(fromThread, d + u"target.exe"));
}

}  // namespace
