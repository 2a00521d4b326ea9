// The profile reader's rules, spelled out (the Windows build also checks them against the system's own
// profile functions on the same corpus).
#include <gtest/gtest.h>

#include "ProfileCorpus.h"
#include "engine/ProfileFile.h"
#include "support/TestSupport.h"

namespace {
// A sample with one line before any section, quoted and blank-padded values, repeated keys and
// sections, comment-like lines and an unclosed section header.
const std::u16string kSample =
    u"before=sectionless\r\n"
    u"[Quotes]\r\n"
    u"a=\"abc\"\r\nb='abc'\r\nc=\"a\"b\"\r\nd=\"abc'\r\ne=\"\r\ng=\"\"\r\nh= \"  spaced  \" \r\n"
    u"[ Spaced ]\r\n   key one   =   value one   \r\nempty=\r\nk=v=w\r\n"
    u"[Dup]\r\nkey=first\r\nKEY=second\r\nnoeq\r\nnoeq=hidden\r\n"
    u"[dup]\r\nkey=repeated section\r\nonly=repeated\r\n"
    u"[Comments]\r\n;c=comment\r\n#hash=not a comment\r\ninline=v ; tail\r\n[no close\r\nafter=x\r\n"
    u"=nameless\r\nunlisted=y\r\n";
}  // namespace

TEST(ProfileFile, ReadsValuesByTheProfileRules) {
  ProfileFile f = ProfileFile::FromText(kSample);
  struct Row {
    const char16_t* section;
    const char16_t* key;
    std::optional<std::u16string> value;
  };
  // c keeps its inner quote because only the first and last quote are stripped. d and e have no
  // matching pair, so nothing is stripped. The repeated [dup] section is never read, so "only" is
  // missing. The line before any section cannot be reached through an empty section name.
  const Row rows[] = {
      {u"Quotes", u"a", u"abc"},          {u"Quotes", u"b", u"abc"},
      {u"Quotes", u"c", u"a\"b"},         {u"Quotes", u"d", u"\"abc'"},
      {u"Quotes", u"e", u"\""},           {u"Quotes", u"g", u""},
      {u"Quotes", u"h", u"  spaced  "},   {u"QUOTES", u" A ", u"abc"},
      {u"spaced", u"KEY ONE", u"value one"}, {u"Spaced", u"empty", u""},
      {u"Spaced", u"k", u"v=w"},          {u"Spaced", u"missing", std::nullopt},
      {u"Dup", u"key", u"first"},         {u"DUP", u"only", std::nullopt},
      {u"Dup", u"noeq", std::nullopt},    {u"Comments", u";c", u"comment"},
      {u"Comments", u"#hash", u"not a comment"}, {u"Comments", u"inline", u"v ; tail"},
      {u"Comments", u"after", u"x"},      {u"Comments", u"unlisted", u"y"},
      {u"Missing", u"a", std::nullopt},   {u"", u"before", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.section) + "/" + Utf16ToUtf8(row.key));
    EXPECT_EQ(f.Read(row.section, row.key), row.value);
  }
  // ReadString falls back to the default exactly where Read finds no value.
  EXPECT_EQ(f.ReadString(u"Dup", u"noeq", u"dflt"), u"dflt");
}

TEST(ProfileFile, ListsSectionsAndKeysLikeTheProfileFunctions) {
  ProfileFile f = ProfileFile::FromText(kSample);
  // Names keep their written spelling, and Dup and dup are both listed even though reads use only
  // the first.
  EXPECT_EQ(f.SectionNames(), (std::vector<std::u16string>{u"Quotes", u"Spaced", u"Dup", u"dup", u"Comments"}));
  // Asking for "dup" lists the keys of the first matching section, [Dup], not those of the later
  // [dup].
  EXPECT_EQ(f.KeyNames(u"dup"), (std::vector<std::u16string>{u"key", u"KEY", u"noeq"}));
  // Comments and lines without '=' are not listed; a nameless entry ends the listing.
  EXPECT_EQ(f.KeyNames(u"Comments"), (std::vector<std::u16string>{u"#hash", u"inline", u"after"}));
  EXPECT_TRUE(f.KeyNames(u"Missing").empty());
  // A duplicate key repeats the first one's value.
  EXPECT_EQ(f.ReadSectionValues(u"Dup"),
            (std::vector<std::pair<std::u16string, std::u16string>>{
                {u"key", u"first"}, {u"KEY", u"first"}, {u"noeq", u""}}));
}

TEST(ProfileFile, MatchesNamesByTheRegistryCaseRuleAndStopsAtNul) {
  using namespace std::string_literals;
  // The `s` suffix keeps the embedded NULs in the text. A key is cut at its NUL, so "n\0ul" is the
  // key "n", and a value is cut too, so "be\0fore" reads as "be".
  ProfileFile f = ProfileFile::FromText(u"[Sect\u00EFon]\r\n\u03C3igma=lower\r\n\u03A3IGMA=upper\r\n"
                                        u"\u00E9=e\r\nn\0ul=x\r\nv=be\0fore\r\n"s);
  // σ and Σ count as the same letter, so the first of the two keys, "lower", is found.
  EXPECT_EQ(f.Read(u"SECT\u00CFON", u"\u03A3IGMA"), u"lower");
  EXPECT_EQ(f.Read(u"sect\u00efon", u"\u00C9"), u"e");
  EXPECT_EQ(f.Read(u"Sect\u00EFon", u"n"), u"x");
  EXPECT_EQ(f.Read(u"Sect\u00EFon", u"v"), u"be");
}

TEST(ProfileFile, CutsValuesAtTheBufferLikeTheProfileFunctions) {
  auto body = [](size_t n) { return std::u16string(n, u'x'); };
  struct Row {
    size_t length;
    bool quoted;
    size_t expected;
  };
  // A quoted value that does not fit keeps the text after its opening quote; one that just fills the
  // buffer loses its last character with the closing quote.
  const Row rows[] = {{2046, false, 2046}, {2047, false, 2047}, {2048, false, 2047}, {3000, false, 2047},
                      {2046, true, 2046},  {2047, true, 2046},  {2048, true, 2047},  {3000, true, 2047}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.length) + (row.quoted ? " quoted" : ""));
    std::u16string v = body(row.length);
    // Adds quotes on both sides. For example, length 2048 gives 2050 characters, which do not fit,
    // so 2047 characters after the opening quote are kept.
    if (row.quoted) v.insert(v.begin(), u'"'), v.push_back(u'"');
    ProfileFile f = ProfileFile::FromText(u"[S]\r\nk=" + v);
    EXPECT_EQ(f.Read(u"S", u"k")->size(), row.expected);
  }
}

TEST(ProfileFile, DecodesEveryEncodingToTheSameText) {
  std::u16string text = u"[S\u00E9]\r\nk=\u00E9t\u00E9\r\n";
  for (const char* encoding : {"ansi", "utf8bom", "utf16le", "utf16be"}) {
    SCOPED_TRACE(encoding);
    EXPECT_EQ(DecodeProfileBytes(EncodeProfileText(text, encoding)), text);
    // The section and key are asked for in upper case, so the decoded é must still match É.
    EXPECT_EQ(ProfileFile::FromBytes(EncodeProfileText(text, encoding)).Read(u"S\u00C9", u"K"), u"\u00E9t\u00E9");
  }
}

// Every value of every corpus file, including the raw and odd-byte ones, stays within the
// 2047-character cut.
TEST(ProfileFile, SurvivesTheWholeCorpus) {
  for (const auto& file : ProfileCorpus()) {
    SCOPED_TRACE(file.name);
    ProfileFile f = ProfileFile::FromBytes(file.bytes);
    for (const auto& section : f.SectionNames())
      for (const auto& [key, value] : f.ReadSectionValues(section)) EXPECT_LE(value.size(), 2047u);
  }
}

TEST(ProfileWriter, ReplacesInPlaceAndReadsBack) {
  ProfileWriter w;
  w.WriteString(u"A", u"k1", u"  one");
  w.WriteString(u"B", u"k", u"b");
  // "a"/"K1" replaces the k1 value in place: the key keeps its first spelling and its position
  // before k2.
  w.WriteString(u"a", u"K1", u"\"uno\"");
  // The line break inside the value is written as two blanks, so the value cannot start a new
  // line.
  w.WriteString(u"A", u"k2", u"two\r\nthree");
  EXPECT_EQ(w.Text(), u"[A]\r\nk1=\"uno\"\r\nk2=two  three\r\n[B]\r\nk=b\r\n");
  ProfileFile f = ProfileFile::FromBytes(w.Bytes());
  EXPECT_EQ(f.Read(u"A", u"k1"), u"uno");
  EXPECT_EQ(f.KeyNames(u"A"), (std::vector<std::u16string>{u"k1", u"k2"}));
}

TEST(ProfileWriter, WritesAnsiWhenItCanAndUtf16OtherwiseSoNothingIsLost) {
  ProfileWriter ansi;
  ansi.WriteString(u"S", u"k", u"caf\u00E9");
  // Text that fits the ANSI code page is written as single bytes.
  EXPECT_EQ(ansi.Bytes(), "[S]\r\nk=caf\xE9\r\n");
  ProfileWriter wide;
  wide.WriteString(u"S", u"k", u"\u4E2D\u6587");
  // Text outside the code page is written as UTF-16 little-endian with its byte-order mark, so it
  // reads back whole.
  EXPECT_EQ(wide.Bytes().substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ProfileFile::FromBytes(wide.Bytes()).Read(u"S", u"k"), u"\u4E2D\u6587");
}

TEST(ProfileFile, WholeFileHelpers) {
  ScratchDir dir;
  std::u16string path = dir.Text() + u"f\u00E9.ini";
  EXPECT_FALSE(FileExistsAt(path));
  EXPECT_EQ(ReadWholeFile(path), std::nullopt);
  ASSERT_TRUE(WriteWholeFile(path, std::string("a\0b", 3)));
  EXPECT_TRUE(FileExistsAt(path));
  EXPECT_EQ(ReadWholeFile(path), std::string("a\0b", 3));
  EXPECT_EQ(ReadWholeFile(dir.Text()), std::nullopt);  // a folder is not a file
  // The folder "missing" does not exist, so the write fails. The separator follows whichever one
  // the scratch path ends with.
  EXPECT_FALSE(WriteWholeFile(dir.Text() + u"missing" + (dir.Text().back() == u'/' ? u"/" : u"\\") + u"x", "x"));
}
