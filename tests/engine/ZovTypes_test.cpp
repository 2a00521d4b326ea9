// Names and ordinals of the scan enumerations are an external format: the topic database stores them and
// the language tables are keyed by them.
#include <gtest/gtest.h>

#include "engine/ZovTypes.h"
#include "support/TestSupport.h"

namespace {

// One row of an enumeration table: the stored name and the ordinal it must have.
struct NamedOrdinal {
  const char16_t* name;
  int ordinal;
};

// For each row, EnumName of the ordinal must give the name, and parse must map the name back
// whether written as is, in upper case or in lower case. parse must return something
// dereferenceable.
template <class E, class Parse>
void ExpectTable(const std::vector<NamedOrdinal>& table, Parse parse) {
  for (const auto& row : table) {
    SCOPED_TRACE(Utf16ToUtf8(row.name));
    E value = E(row.ordinal);
    EXPECT_EQ(EnumName(value), std::u16string_view(row.name));
    // Parsing ignores case in both directions.
    EXPECT_EQ(int(*parse(row.name)), row.ordinal);
    EXPECT_EQ(int(*parse(UpperText(row.name))), row.ordinal);
    EXPECT_EQ(int(*parse(LowerAscii(row.name))), row.ordinal);
  }
}

// Wraps a plain value in std::optional, so ExpectTable can dereference each parser's result the
// same way. The category, location and rule parsers return a fallback value, never nullopt.
template <class E>
std::optional<E> Opt(E e) { return e; }

}  // namespace

TEST(ZovTypes, CategoryNamesAndOrdinals) {
  ExpectTable<TTopicCategory>({{u"tcUnknow", 0}, {u"tcARegFix", 1}, {u"tcBPrivacySweep", 2},
                               {u"tcCJunkFile", 3}, {u"tcDSystemOptimization", 4}},
                              [](std::u16string_view n) { return Opt(ParseTopicCategory(n)); });
  // tcNoCategory sits outside the stored range at 255 and has no name.
  EXPECT_EQ(int(tcNoCategory), 255);
  EXPECT_EQ(EnumName(tcNoCategory), u"");
}

TEST(ZovTypes, SmallEnumerationsNamesAndOrdinals) {
  ExpectTable<TTopicStatus>({{u"tsUncured", 0}, {u"tsCured", 1}}, ParseTopicStatus);
  ExpectTable<TLocationStyle>({{u"lsUnknow", 0}, {u"lsRegistry", 1}, {u"lsDisk", 2}, {u"lsRegistryItem", 3}},
                              [](std::u16string_view n) { return Opt(ParseLocationStyle(n)); });
  ExpectTable<TZovCureStatus>({{u"csUncured", 0}, {u"csCured", 1}, {u"csIgnored", 2}}, ParseZovCureStatus);
}

TEST(ZovTypes, RuleStyleNamesAndOrdinals) {
  ExpectTable<TRuleStyle>(
      {{u"rsRegistryBoostOrFix", 0}, {u"rsActiveX", 1},     {u"rsUninstall", 2}, {u"rsAppPaths", 3},
       {u"rsFonts", 4},              {u"rsSharedDlls", 5},  {u"rsHelp", 6},      {u"rsDrivers", 7},
       {u"rsShortcuts", 8},          {u"rsHistoryNMRU", 9}, {u"rsStartup", 10},  {u"rsFileType", 11},
       {u"rsEmptyKey", 12},          {u"rsJunkFile", 13},   {u"rsRegistryHistory", 14},
       {u"rsSweepHelper", 15}},
      [](std::u16string_view n) { return Opt(ParseRuleStyle(n)); });
  // rsNoRule also sits at 255, outside the stored range.
  EXPECT_EQ(int(rsNoRule), 255);
}

// Besides a name and an ordinal, each reason has a fixed English text. Parsing is checked here on
// the upper-case name only.
TEST(ZovTypes, ReasonNamesOrdinalsAndEnglishTexts) {
  struct Row {
    const char16_t* name;
    int ordinal;
    const char16_t* english;
  };
  const Row rows[] = {
      {u"frActiveXServerCmdNotExists", 0, u"ActiveX Server Command not exists"},
      {u"frActiveXTypeLibNotExists", 1, u"ActiveX TypeLib not exists"},
      {u"frActiveXAppIDNotExists", 2, u"ActiveX AppID not exists"},
      {u"frActiveXEmptyKey", 3, u"ActiveX is empty"},
      {u"frUninstallFileNotExists", 4, u"Uninstaller file not exists"},
      {u"frEmptyUninstallInfo", 5, u"Uninstall info is empty"},
      {u"frAppPathNotExists", 6, u"Application Path not exists"},
      {u"frFontNotFound", 7, u"Font not found"},
      {u"frSharedDllNotFound", 8, u"Shared DLL not found"},
      {u"frSharedDllIsNotUsed", 9, u"Shared DLL is not used"},
      {u"frHelpFileNotFound", 10, u"Help file not found"},
      {u"frDriverNotFound", 11, u"Driver not found"},
      {u"frShortcutLinkError", 12, u"Link address of Shortcut error"},
      {u"frHistoryNMRU", 13, u"Start menu 'Run' history"},
      {u"frStartupItemNotCorrect", 14, u"Startup item not correct."},
      {u"frNoAppOpenWithFile", 15, u"No application supports this file type"},
      {u"frEmptyKey", 16, u"Empty Key"},
      {u"frJunkFile", 17, u"Junk file"},
      {u"frRegistryHistory", 18, u"Private information or history"},
      {u"frIEStartPageIsNotBlank", 19, u"IE start page is not blank."},
      {u"frNeedRegistryBoostOrFix", 20, u"Need registry boost or fix"},
      {u"frNeedSweep", 21, u"Need sweep."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.name));
    EXPECT_EQ(EnumName(TZovReason(row.ordinal)), std::u16string_view(row.name));
    EXPECT_EQ(ReasonEnglishText(TZovReason(row.ordinal)), std::u16string_view(row.english));
    EXPECT_EQ(ParseZovReason(UpperText(row.name)), std::optional<TZovReason>(TZovReason(row.ordinal)));
  }
  // The first ordinal past frNeedSweep has an empty name.
  EXPECT_EQ(EnumName(TZovReason(22)), u"");
}

// Matching is exact apart from case. There is no trimming of spaces and no missing prefix, extra
// letter, digit ordinal or rule text with a trailing comma. Three parsers give tcNoCategory,
// rsNoRule or lsUnknow and the rest give nullopt. lsUnknow is ordinal 0, so that failure looks the
// same as parsing "lsUnknow".
TEST(ZovTypes, UnparsedNamesGiveTheDocumentedFallbacks) {
  const char16_t* bad[] = {u"", u"tcARegFix ", u" tcARegFix", u"ARegFix", u"1", u"tcARegFixx", u"rsJunkFile,"};
  for (const char16_t* name : bad) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    EXPECT_EQ(ParseTopicCategory(name), tcNoCategory);
    EXPECT_EQ(ParseRuleStyle(name), rsNoRule);
    EXPECT_EQ(ParseLocationStyle(name), lsUnknow);
    EXPECT_EQ(ParseTopicStatus(name), std::nullopt);
    EXPECT_EQ(ParseZovReason(name), std::nullopt);
    EXPECT_EQ(ParseZovCureStatus(name), std::nullopt);
  }
  // One past the last ordinal of each enumeration names nothing.
  EXPECT_EQ(EnumName(TRuleStyle(16)), u"");
  EXPECT_EQ(EnumName(TLocationStyle(4)), u"");
  // Only the lettered categories count as listed; tcUnknow and tcNoCategory do not.
  EXPECT_TRUE(IsListedCategory(tcARegFix) && IsListedCategory(tcDSystemOptimization));
  EXPECT_FALSE(IsListedCategory(tcUnknow) || IsListedCategory(tcNoCategory));
}

TEST(ZovTypes, RecordsStartEmptyAndCopyTheirStrings) {
  TZovScanedItem item;
  EXPECT_EQ(item.SID, 0);
  EXPECT_FALSE(item.Checked);
  EXPECT_FALSE(item.ZovResult.MatchFlag);
  // A value-initialised summary equals a default-constructed one.
  EXPECT_EQ(TZovSummary(), TZovSummary{});
  item.TopicName = u"topic";
  item.ZovResult.Msg = u"msg";
  // The copy owns its strings, so changing the original afterwards leaves it untouched.
  TZovScanedItem copy = item;
  item.TopicName[0] = u'T';
  item.ZovResult.Msg.clear();
  EXPECT_EQ(copy.TopicName, u"topic");
  EXPECT_EQ(copy.ZovResult.Msg, u"msg");
}
