// Our profile reader against the system's GetPrivateProfileString on the same files: section names, key
// listings and every value must agree.
#include <gtest/gtest.h>

#include "ProfileCorpus.h"
#include "engine/ProfileFile.h"
#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

// Splits the double-NUL list that the profile functions fill in. Each item is read up to its own
// NUL, and `i` skips that NUL. The loop stops at `len` or at an empty item, which is the closing
// NUL. For example, "a\0bc\0\0" with `len` 5 yields {"a", "bc"}: `i` goes 0, 2, 5.
std::vector<std::u16string> SplitDoubleNul(const std::vector<wchar_t>& buf, DWORD len) {
  std::vector<std::u16string> items;
  size_t i = 0;
  while (i < len && buf[i]) {
    std::wstring item(&buf[i]);
    items.push_back(U16(item));
    i += item.size() + 1;
  }
  return items;
}

std::vector<std::u16string> ApiSectionNames(const std::wstring& file) {
  // 65536 characters, so the section listings of the corpus files fit in one call.
  std::vector<wchar_t> buf(1 << 16);
  DWORD n = GetPrivateProfileSectionNamesW(buf.data(), DWORD(buf.size()), file.c_str());
  return SplitDoubleNul(buf, n);
}

std::vector<std::u16string> ApiKeyNames(const std::wstring& file, const std::u16string& section) {
  std::vector<wchar_t> buf(1 << 16);
  // A null key name asks the function for all key names of the section, as a double-NUL list,
  // instead of one value.
  DWORD n = GetPrivateProfileStringW(WStr(section).c_str(), nullptr, L"", buf.data(), DWORD(buf.size()),
                                     file.c_str());
  return SplitDoubleNul(buf, n);
}

std::optional<std::u16string> ApiRead(const std::wstring& file, const std::u16string& section,
                                      const std::u16string& key) {
  // The control characters make this default text unlike any value in the corpus. That lets a
  // missing key be told apart from a key whose value is empty.
  const wchar_t* kAbsent = L"\x01absent\x01";
  // Uses the same buffer length as our reader, so both sides cut long values at the same point.
  std::vector<wchar_t> buf(ProfileFile::kDefaultBuffer);
  GetPrivateProfileStringW(WStr(section).c_str(), WStr(key).c_str(), kAbsent, buf.data(), DWORD(buf.size()),
                           file.c_str());
  // Reads up to the first NUL, the same as the value our reader returns.
  std::wstring value(buf.data());
  if (value == kAbsent) return std::nullopt;
  return U16(value);
}

}  // namespace

TEST(ProfileFileOracle, AgreesWithTheProfileFunctionsOnEveryCorpusFile) {
  ScratchDir dir;
  auto corpus = ProfileCorpus();
  ASSERT_GT(corpus.size(), 20u);
  size_t compared = 0;
  for (const auto& file : corpus) {
    SCOPED_TRACE(file.name);
    if (!file.oracle) continue;
    auto path = dir.Path() / file.name;
    {
      std::ofstream out(path, std::ios::binary);
      out.write(file.bytes.data(), std::streamsize(file.bytes.size()));
    }
    std::wstring wpath = path.wstring();
    ProfileFile ours = ProfileFile::FromBytes(file.bytes);

    auto sections = ApiSectionNames(wpath);
    ASSERT_EQ(ours.SectionNames(), sections);
    // Also probes a section that does not exist: both sides must list no keys and read nothing.
    sections.push_back(u"NoSuchSection");
    std::u16string text = DecodeProfileBytes(file.bytes);
    auto probes = ProbeKeys(text);
    for (const auto& section : sections) {
      // Each section is asked for in its own spelling and in ASCII upper and lower case, so
      // case-insensitive matching is compared too.
      for (const auto& query : {section, UpperAscii(section), LowerAscii(section)}) {
        SCOPED_TRACE(Utf16ToUtf8(query));
        auto keys = ApiKeyNames(wpath, query);
        EXPECT_EQ(ours.KeyNames(query), keys);
        // The listed keys plus the probe keys taken from the text. The probes include "NotThere"
        // and blank-padded, re-cased variants.
        std::vector<std::u16string> all = keys;
        all.insert(all.end(), probes.begin(), probes.end());
        for (const auto& key : all) {
          SCOPED_TRACE(Utf16ToUtf8(key));
          EXPECT_EQ(ours.Read(query, key), ApiRead(wpath, query, key));
          ++compared;
        }
      }
    }
  }
  // Makes sure the corpus really produced many comparisons, not a handful.
  EXPECT_GT(compared, 1000u);
}

TEST(ProfileFileOracle, WrittenFilesReadBackThroughTheProfileFunctions) {
  ScratchDir dir;
  ProfileWriter writer;
  writer.WriteString(u"GLOBAL", u"MAGICWORD", u"ZOV");
  // The reader strips one pair of outer quotes, so this reads back as CAFÉ.
  writer.WriteString(u"TOPIC_0", u"NAME", u"\"CAF\u00C9\"");
  // "topic_0" and "Rule" go into the TOPIC_0 section already written. The leading blanks and
  // quotes are dropped when the value is read.
  writer.WriteString(u"topic_0", u"Rule", u"  \"RSJUNKFILE,.TMP\"");
  writer.WriteString(u"TOPIC_0", u"REGITEM_0", u"\"\"\"A\"=\"B\"\"\"");
  writer.WriteString(u"TOPIC_1", u"NAME", u"\"\u4E2D\u6587\"");
  // Same key as NAME apart from case, so it replaces that value.
  writer.WriteString(u"TOPIC_1", u"name", u"\"replaced\"");
  writer.WriteString(u"TOPIC_1", u"Rule_Caption", u"\"\u4E2D\u6587\"");
  ProfileWriter ansi;
  ansi.WriteString(u"S", u"k", u"\"caf\u00E9\"");
  // é fits one byte, so this writer produces ANSI text without a byte-order mark.
  EXPECT_EQ(ansi.Bytes(), "[S]\r\nk=\"caf\xE9\"\r\n");
  // The Chinese text forces UTF-16 little-endian with its mark.
  EXPECT_EQ(writer.Bytes().substr(0, 2), "\xFF\xFE");
  for (const auto& [name, w] : {std::pair{"ansi.db", &ansi}, std::pair{"unicode.db", &writer}}) {
    SCOPED_TRACE(name);
    auto path = dir.Path() / name;
    ASSERT_TRUE(WriteWholeFile(U16(path.wstring()), w->Bytes()));
    ProfileFile ours = ProfileFile::FromBytes(*ReadWholeFile(U16(path.wstring())));
    auto sections = ApiSectionNames(path.wstring());
    EXPECT_EQ(ours.SectionNames(), sections);
    for (const auto& section : sections)
      for (const auto& key : ApiKeyNames(path.wstring(), section))
        EXPECT_EQ(ours.Read(section, key), ApiRead(path.wstring(), section, key));
  }
  auto path = (dir.Path() / "unicode.db").wstring();
  // Only the outermost pair of quotes is removed; the quotes inside the value are kept.
  EXPECT_EQ(ApiRead(path, u"TOPIC_0", u"REGITEM_0"), u"\"\"A\"=\"B\"\"");
  EXPECT_EQ(ApiRead(path, u"TOPIC_1", u"NAME"), u"replaced");
  EXPECT_EQ(ApiRead(path, u"TOPIC_1", u"RULE_CAPTION"), u"\u4E2D\u6587");
  EXPECT_EQ(ApiRead(path, u"TOPIC_0", u"RULE"), u"RSJUNKFILE,.TMP");
}
