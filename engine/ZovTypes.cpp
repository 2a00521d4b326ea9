/*
 * Maps each enumeration to and from its names through constant tables whose position equals the
 * enumerator's value. EnumName indexes a table and gives an empty view for an out-of-range value.
 * The Parse functions search a table without regard to case and turn the found position back into
 * the enumerator, falling back or giving nullopt when nothing matches.
 */
#include "engine/ZovTypes.h"

#include <array>

#include "sys/Text.h"

namespace {

// Entry i must be the name of value i. Inserting or reordering an entry changes what every later
// stored category name parses to.
constexpr std::array<std::u16string_view, 5> kCategoryNames = {
    u"tcUnknow", u"tcARegFix", u"tcBPrivacySweep", u"tcCJunkFile", u"tcDSystemOptimization"};

constexpr std::array<std::u16string_view, 2> kTopicStatusNames = {u"tsUncured", u"tsCured"};

constexpr std::array<std::u16string_view, 4> kLocationStyleNames = {u"lsUnknow", u"lsRegistry", u"lsDisk",
                                                                     u"lsRegistryItem"};

constexpr std::array<std::u16string_view, 16> kRuleStyleNames = {
    u"rsRegistryBoostOrFix", u"rsActiveX",     u"rsUninstall",  u"rsAppPaths",
    u"rsFonts",              u"rsSharedDlls",  u"rsHelp",       u"rsDrivers",
    u"rsShortcuts",          u"rsHistoryNMRU", u"rsStartup",    u"rsFileType",
    u"rsEmptyKey",           u"rsJunkFile",    u"rsRegistryHistory", u"rsSweepHelper"};

struct ReasonInfo {
  std::u16string_view name;
  std::u16string_view english;
};
// One entry per reason, 0 to 21, in enumerator order. It pairs the stored name with the English
// text returned by ReasonEnglishText.
constexpr std::array<ReasonInfo, 22> kReasons = {{
    {u"frActiveXServerCmdNotExists", u"ActiveX Server Command not exists"},
    {u"frActiveXTypeLibNotExists", u"ActiveX TypeLib not exists"},
    {u"frActiveXAppIDNotExists", u"ActiveX AppID not exists"},
    {u"frActiveXEmptyKey", u"ActiveX is empty"},
    {u"frUninstallFileNotExists", u"Uninstaller file not exists"},
    {u"frEmptyUninstallInfo", u"Uninstall info is empty"},
    {u"frAppPathNotExists", u"Application Path not exists"},
    {u"frFontNotFound", u"Font not found"},
    {u"frSharedDllNotFound", u"Shared DLL not found"},
    {u"frSharedDllIsNotUsed", u"Shared DLL is not used"},
    {u"frHelpFileNotFound", u"Help file not found"},
    {u"frDriverNotFound", u"Driver not found"},
    {u"frShortcutLinkError", u"Link address of Shortcut error"},
    {u"frHistoryNMRU", u"Start menu 'Run' history"},
    {u"frStartupItemNotCorrect", u"Startup item not correct."},
    {u"frNoAppOpenWithFile", u"No application supports this file type"},
    {u"frEmptyKey", u"Empty Key"},
    {u"frJunkFile", u"Junk file"},
    {u"frRegistryHistory", u"Private information or history"},
    {u"frIEStartPageIsNotBlank", u"IE start page is not blank."},
    {u"frNeedRegistryBoostOrFix", u"Need registry boost or fix"},
    {u"frNeedSweep", u"Need sweep."},
}};

constexpr std::array<std::u16string_view, 3> kCureStatusNames = {u"csUncured", u"csCured", u"csIgnored"};

template <size_t N>
std::u16string_view NameAt(const std::array<std::u16string_view, N>& names, unsigned value) {
  // Any value at or past the table size names nothing. For example, tcNoCategory (255) against
  // five category names gives an empty view.
  return value < N ? names[value] : std::u16string_view();
}

// Returns the first position whose name matches ignoring case. The table names are all distinct,
// so at most one can match.
template <size_t N>
std::optional<unsigned> IndexOf(const std::array<std::u16string_view, N>& names, std::u16string_view name) {
  for (unsigned i = 0; i < N; ++i)
    if (SameText(names[i], name)) return i;
  return std::nullopt;
}

}  // namespace

std::u16string_view EnumName(TTopicCategory value) { return NameAt(kCategoryNames, value); }
std::u16string_view EnumName(TTopicStatus value) { return NameAt(kTopicStatusNames, value); }
std::u16string_view EnumName(TLocationStyle value) { return NameAt(kLocationStyleNames, value); }
std::u16string_view EnumName(TRuleStyle value) { return NameAt(kRuleStyleNames, value); }
std::u16string_view EnumName(TZovReason value) {
  return value < kReasons.size() ? kReasons[value].name : std::u16string_view();
}
std::u16string_view EnumName(TZovCureStatus value) { return NameAt(kCureStatusNames, value); }

std::u16string_view ReasonEnglishText(TZovReason reason) {
  return reason < kReasons.size() ? kReasons[reason].english : std::u16string_view();
}

// "tcUnknow" parses to tcUnknow (0), not to tcNoCategory, so only text that matches no name at all
// gives the fallback.
TTopicCategory ParseTopicCategory(std::u16string_view name) {
  auto i = IndexOf(kCategoryNames, name);
  return i ? TTopicCategory(*i) : tcNoCategory;
}

// Both unmatched text and "lsUnknow" itself come back as lsUnknow, so the caller cannot tell them
// apart.
TLocationStyle ParseLocationStyle(std::u16string_view name) {
  auto i = IndexOf(kLocationStyleNames, name);
  return i ? TLocationStyle(*i) : lsUnknow;
}

TRuleStyle ParseRuleStyle(std::u16string_view name) {
  auto i = IndexOf(kRuleStyleNames, name);
  return i ? TRuleStyle(*i) : rsNoRule;
}

std::optional<TTopicStatus> ParseTopicStatus(std::u16string_view name) {
  auto i = IndexOf(kTopicStatusNames, name);
  return i ? std::optional<TTopicStatus>(TTopicStatus(*i)) : std::nullopt;
}

// Needs its own loop because kReasons holds name and text pairs rather than plain names, so
// IndexOf cannot search it.
std::optional<TZovReason> ParseZovReason(std::u16string_view name) {
  for (unsigned i = 0; i < kReasons.size(); ++i)
    if (SameText(kReasons[i].name, name)) return TZovReason(i);
  return std::nullopt;
}

std::optional<TZovCureStatus> ParseZovCureStatus(std::u16string_view name) {
  auto i = IndexOf(kCureStatusNames, name);
  return i ? std::optional<TZovCureStatus>(TZovCureStatus(*i)) : std::nullopt;
}
