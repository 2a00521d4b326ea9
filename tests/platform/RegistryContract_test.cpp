// The same cases run against every registry implementation: the in-memory one everywhere and, in the
// Windows build, the real registry (a scratch key below HKEY_CURRENT_USER).
#include <algorithm>
#include <functional>

#include "platform/MemoryRegistry.h"
#include "support/TestSupport.h"

namespace {

// Holds the suffix used in test names and a function that yields the registry each time a fixture
// is built.
struct Backend {
  const char* name;
  std::function<Registry&()> get;
};

// One in-memory registry lasts the whole run, so each test keeps apart from the others only
// through its own scratch key.
MemoryRegistry& SharedMemoryRegistry() {
  static MemoryRegistry reg;
  return reg;
}

// The Memory backend is always present; Win32 is added only in Windows builds.
std::vector<Backend> Backends() {
  std::vector<Backend> list{{"Memory", [] () -> Registry& { return SharedMemoryRegistry(); }}};
#ifdef _WIN32
  list.push_back({"Win32", [] () -> Registry& { return SystemRegistry(); }});
#endif
  return list;
}

// Members initialize in declaration order: reg is set before scratch uses it, and scratch before
// base reads its path. Join appends a relative path with a backslash, and an empty path yields
// base itself.
class RegistryContract : public testing::TestWithParam<Backend> {
 protected:
  Registry& reg = GetParam().get();
  ScratchKey scratch{reg};
  std::u16string base = scratch.Path();

  // Opens the key for writing under CurrentUser and creates any missing parents along the way.
  std::unique_ptr<RegKey> Create(std::u16string_view sub) { return reg.OpenOrCreate(RegRoot::CurrentUser, Join(sub)); }
  std::u16string Join(std::u16string_view sub) { return sub.empty() ? base : base + u"\\" + std::u16string(sub); }
};

// Enumeration order is not part of the contract, so name lists are sorted with CompareText before
// they are compared.
std::vector<std::u16string> Sorted(std::vector<std::u16string> v) {
  std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return CompareText(a, b) < 0; });
  return v;
}

RegRawValue Raw(uint32_t type, std::vector<uint8_t> bytes) { return RegRawValue{type, std::move(bytes)}; }

TEST_P(RegistryContract, OpenReportsMissingKeysWithoutCreatingThem) {
  // Both open forms return null for a missing key, and KeyExists stays false afterwards, so
  // neither call created the key.
  EXPECT_EQ(reg.OpenRead(RegRoot::CurrentUser, Join(u"missing")), nullptr);
  EXPECT_EQ(reg.OpenExisting(RegRoot::CurrentUser, Join(u"missing")), nullptr);
  EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, Join(u"missing")));
  // RegRoot::None names no root, so nothing opens under it.
  EXPECT_EQ(reg.OpenRead(RegRoot::None, u"Software"), nullptr);
  ASSERT_NE(Create(u"a\\b\\c"), nullptr);  // parents come with it
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, Join(u"a\\b")));
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, Join(u"A\\B\\C")));  // names ignore case
}

TEST_P(RegistryContract, StringNumberBinaryAndOtherKindsReadBackAsStored) {
  auto key = Create(u"values");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->WriteString(u"text", u"hello"));
  // These are the units read back below as "%windir%", followed by a terminator: 18 bytes in all.
  ASSERT_TRUE(key->WriteRaw(u"expand", Raw(kRegExpandSz, {'%', 0, 'w', 0, 'i', 0, 'n', 0, 'd', 0, 'i', 0, 'r', 0,
                                                          '%', 0, 0, 0})));
  // Little-endian order: bytes 78 56 34 12 read back as 0x12345678.
  ASSERT_TRUE(key->WriteRaw(u"number", Raw(kRegDword, {0x78, 0x56, 0x34, 0x12})));
  ASSERT_TRUE(key->WriteRaw(u"bytes", Raw(kRegBinary, {1, 2, 0xFF})));
  ASSERT_TRUE(key->WriteRaw(u"multi", Raw(kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})));
  ASSERT_TRUE(key->WriteRaw(u"qword", Raw(kRegQword, {1, 0, 0, 0, 0, 0, 0, 0x80})));

  auto read = reg.OpenRead(RegRoot::CurrentUser, Join(u"values"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ReadString(u"text"), u"hello");
  EXPECT_EQ(read->ReadString(u"expand"), u"%windir%");  // read unexpanded
  EXPECT_EQ(read->ReadNumber(u"number"), 0x12345678u);
  EXPECT_EQ(read->ReadBytes(u"bytes"), (std::vector<uint8_t>{1, 2, 0xFF}));

  struct KindCase {
    const char16_t* name;
    RegDataKind kind;
    uint32_t type;
    uint32_t size;
  };
  // Sizes are in bytes and include the string terminator. "hello" is 5 units plus a NUL, so 6 × 2
  // = 12. "%windir%" is 8 + 1 = 9 units, so 18. Multi-string and qword values report kind Other
  // but keep their own type.
  for (const KindCase& c : {KindCase{u"text", RegDataKind::String, kRegSz, 12},
                            KindCase{u"expand", RegDataKind::ExpandString, kRegExpandSz, 18},
                            KindCase{u"number", RegDataKind::Integer, kRegDword, 4},
                            KindCase{u"bytes", RegDataKind::Binary, kRegBinary, 3},
                            KindCase{u"multi", RegDataKind::Other, kRegMultiSz, 10},
                            KindCase{u"qword", RegDataKind::Other, kRegQword, 8}}) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    auto info = read->GetDataInfo(c.name);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, c.kind);
    EXPECT_EQ(info->type, c.type);
    EXPECT_EQ(info->size, c.size);
  }
  EXPECT_FALSE(read->GetDataInfo(u"absent"));
  // A string read of a non-string value is an error of the read; a missing value reads as empty.
  EXPECT_EQ(read->ReadString(u"number"), std::nullopt);
  EXPECT_EQ(read->ReadString(u"absent"), u"");
  EXPECT_EQ(read->ReadNumber(u"text"), std::nullopt);
  // ReadRaw returns the stored type and bytes exactly, even for kinds that have no typed reader.
  auto multi = read->ReadRaw(u"multi");
  ASSERT_TRUE(multi);
  EXPECT_EQ(multi->type, uint32_t(kRegMultiSz));
  EXPECT_EQ(multi->data.size(), 10u);
}

TEST_P(RegistryContract, EnumValueGivesEachValueWithItsDataInEnumerationOrder) {
  auto key = Create(u"enum");
  EXPECT_FALSE(key->EnumValue(0));
  const std::vector<uint8_t> big(70000, 0xAB);  // more than a first read buffer holds
  ASSERT_TRUE(key->WriteString(u"", u"default"));
  ASSERT_TRUE(key->WriteRaw(u"big", Raw(kRegBinary, big)));
  ASSERT_TRUE(key->WriteRaw(u"empty", Raw(kRegSz, {})));
  ASSERT_TRUE(key->WriteRaw(u"\u4E2D\"q\"", Raw(kRegQword, {1, 2, 3, 4, 5, 6, 7, 8})));
  auto read = reg.OpenRead(RegRoot::CurrentUser, Join(u"enum"));
  std::vector<std::u16string> names;
  // Counts up from 0 until EnumValue gives no value. Each entry must equal a separate ReadRaw of
  // the same name, including the 70000-byte value and the zero-length string.
  for (uint32_t i = 0;; ++i) {
    auto value = read->EnumValue(i);
    if (!value) break;
    names.push_back(value->name);
    auto raw = read->ReadRaw(value->name);
    ASSERT_TRUE(raw);
    EXPECT_EQ(value->value.type, raw->type) << Utf16ToUtf8(value->name);
    EXPECT_EQ(value->value.data, raw->data) << Utf16ToUtf8(value->name);
  }
  // ValueNames lists the names in the same order as EnumValue.
  EXPECT_EQ(names, read->ValueNames());
  // Four values: the default value under the empty name, plus three named ones.
  EXPECT_EQ(names.size(), 4u);
}

TEST_P(RegistryContract, StringsStopAtTheirFirstNulAndMayLackATerminator) {
  auto key = Create(u"nul");
  // These are the units 'a', NUL, 'b', NUL, so reading stops at the first NUL and gives "a". The 4
  // bytes with no terminator give "xy".
  ASSERT_TRUE(key->WriteRaw(u"embedded", Raw(kRegSz, {'a', 0, 0, 0, 'b', 0, 0, 0})));
  ASSERT_TRUE(key->WriteRaw(u"unterminated", Raw(kRegSz, {'x', 0, 'y', 0})));
  EXPECT_EQ(key->ReadString(u"embedded"), u"a");
  EXPECT_EQ(key->ReadString(u"unterminated"), u"xy");
}

// The default value has the empty name. It is left out of ValueNames until written, and a second
// delete of it fails.
TEST_P(RegistryContract, DefaultValueIsListedOnlyWhenSet) {
  auto key = Create(u"default");
  key->WriteString(u"named", u"1");
  EXPECT_EQ(key->ValueNames(), std::vector<std::u16string>{u"named"});
  EXPECT_FALSE(key->ValueExists(u""));
  key->WriteString(u"", u"dflt");
  EXPECT_EQ(Sorted(key->ValueNames()), (std::vector<std::u16string>{u"", u"named"}));
  EXPECT_EQ(key->ReadString(u""), u"dflt");
  EXPECT_TRUE(key->DeleteValue(u""));
  EXPECT_FALSE(key->DeleteValue(u""));
  EXPECT_EQ(key->ValueNames(), std::vector<std::u16string>{u"named"});
}

TEST_P(RegistryContract, NamesWithBackslashesQuotesAndOtherScriptsRoundTrip) {
  // 0xD800 with no low surrogate after it is not valid UTF-16. The round trip below holds only if
  // names are kept as raw 16-bit units.
  const std::u16string lone = std::u16string(u"lone") + char16_t(0xD800) + u"x";
  const std::vector<std::u16string> valueNames = {
      u"C:\\Windows\\a.dll", u"say \"hi\"", u"a=b[c]", u"\u4E2D\u6587\u540D", u"\u041F\u0440\u0438\u0432\u0435\u0442",
      lone};
  auto key = Create(u"names");
  for (auto& n : valueNames) ASSERT_TRUE(key->WriteString(n, n + u"-data")) << Utf16ToUtf8(n);
  auto read = reg.OpenRead(RegRoot::CurrentUser, Join(u"names"));
  EXPECT_EQ(Sorted(read->ValueNames()), Sorted(valueNames));
  for (auto& n : valueNames) EXPECT_EQ(read->ReadString(n), n + u"-data");

  // Key names get the same treatment, and are checked both through the parent's SubKeyNames and by
  // path.
  const std::u16string keyName = u"\u4E2D\u6587-\u041A\u043B\u044E\u0447" + lone;
  ASSERT_TRUE(Create(keyName));
  auto parent = reg.OpenRead(RegRoot::CurrentUser, base);
  auto subs = parent->SubKeyNames();
  EXPECT_NE(std::find(subs.begin(), subs.end(), keyName), subs.end());
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, Join(keyName)));
}

TEST_P(RegistryContract, NamesMatchByTheRegistryCaseRule) {
  auto key = Create(u"case");
  key->WriteString(u"\u00E4\u03C3abc", u"1");
  EXPECT_TRUE(key->ValueExists(u"\u00C4\u03A3ABC"));   // ä/Ä and σ/Σ upper-case unit by unit
  EXPECT_FALSE(key->ValueExists(u"\u00C4\u03C2ABC"));  // final sigma is its own letter
  // ß has no single-unit upper case, so "STRASSE", which is one unit longer, does not match it.
  key->WriteString(u"stra\u00DFe", u"1");
  EXPECT_FALSE(key->ValueExists(u"STRASSE"));
}

// Builds two branches, writes a value deep inside the first, and then deletes that whole branch.
TEST_P(RegistryContract, SubkeysAndDeepDeletion) {
  ASSERT_TRUE(Create(u"tree\\one\\deep\\deeper"));
  ASSERT_TRUE(Create(u"tree\\two"));
  Create(u"tree\\one\\deep")->WriteString(u"v", u"x");
  auto tree = reg.OpenRead(RegRoot::CurrentUser, Join(u"tree"));
  EXPECT_TRUE(tree->HasSubKeys());
  EXPECT_EQ(Sorted(tree->SubKeyNames()), (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_FALSE(reg.OpenRead(RegRoot::CurrentUser, Join(u"tree\\two"))->HasSubKeys());

  // DeleteKey removes the key together with every subkey and value below it. The sibling "two"
  // survives, and a repeated delete fails.
  EXPECT_TRUE(reg.DeleteKey(RegRoot::CurrentUser, Join(u"tree\\one")));
  EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, Join(u"tree\\one")));
  EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, Join(u"tree\\one\\deep\\deeper")));
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, Join(u"tree\\two")));
  EXPECT_FALSE(reg.DeleteKey(RegRoot::CurrentUser, Join(u"tree\\one")));
  EXPECT_FALSE(reg.DeleteKey(RegRoot::CurrentUser, u""));  // never a root
}

// A key from OpenRead refuses writes. OpenExisting on the same path allows both writes and
// deletes.
TEST_P(RegistryContract, ReadOnlyKeysRefuseWrites) {
  Create(u"ro");
  auto ro = reg.OpenRead(RegRoot::CurrentUser, Join(u"ro"));
  EXPECT_FALSE(ro->WriteString(u"v", u"x"));
  auto rw = reg.OpenExisting(RegRoot::CurrentUser, Join(u"ro"));
  EXPECT_TRUE(rw->WriteString(u"v", u"x"));
  EXPECT_TRUE(rw->DeleteValue(u"v"));
  EXPECT_FALSE(rw->DeleteValue(u"v"));
}

// The name function turns each backend into the test-name suffix, as in
// All/RegistryContract.SubkeysAndDeepDeletion/Memory.
INSTANTIATE_TEST_SUITE_P(All, RegistryContract, testing::ValuesIn(Backends()),
                         [](const testing::TestParamInfo<Backend>& p) { return std::string(p.param.name); });

// Only the full HKEY_ names match, in any case. The abbreviation HKLM and the empty string both
// give None.
TEST(RootKeyFromName, AcceptsFullNamesInAnyCaseOnly) {
  EXPECT_EQ(RootKeyFromName(u"HKEY_LOCAL_MACHINE"), RegRoot::LocalMachine);
  EXPECT_EQ(RootKeyFromName(u"hkey_current_user"), RegRoot::CurrentUser);
  EXPECT_EQ(RootKeyFromName(u"HKEY_DYN_DATA"), RegRoot::DynData);
  EXPECT_EQ(RootKeyFromName(u"HKLM"), RegRoot::None);
  EXPECT_EQ(RootKeyFromName(u""), RegRoot::None);
}

}  // namespace
