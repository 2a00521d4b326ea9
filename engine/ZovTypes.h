#pragma once
// Records and enumerations of a scan: what the scan engine produces and the cure engine and the user
// interface consume. Ordinals are fixed: the topic database stores categories, location kinds and rule
// kinds by name, and the user interface builds language keys from reason names.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Scan category of a topic. Values 1 to 4 index every per-category array and text of the user interface.
enum TTopicCategory : uint8_t {
  tcUnknow = 0,
  tcARegFix = 1,
  tcBPrivacySweep = 2,
  tcCJunkFile = 3,
  tcDSystemOptimization = 4,
  // A category name that does not parse: the topic is in no category list and sorts last.
  tcNoCategory = 255,
};

// Per topic, in memory only: a cured topic yields no matches until its status is reset.
enum TTopicStatus : uint8_t { tsUncured = 0, tsCured = 1 };

// What a topic location names.
enum TLocationStyle : uint8_t {
  lsUnknow = 0,        // ignored
  lsRegistry = 1,      // a registry key to walk
  lsDisk = 2,          // a disk folder to list
  lsRegistryItem = 3,  // a registry key whose listed values are compared with expected values
};

// The rule evaluated at each scanned place.
enum TRuleStyle : uint8_t {
  rsRegistryBoostOrFix = 0,
  rsActiveX = 1,
  rsUninstall = 2,
  rsAppPaths = 3,
  rsFonts = 4,
  rsSharedDlls = 5,
  rsHelp = 6,
  rsDrivers = 7,
  rsShortcuts = 8,
  rsHistoryNMRU = 9,
  rsStartup = 10,
  rsFileType = 11,
  rsEmptyKey = 12,
  rsJunkFile = 13,
  rsRegistryHistory = 14,
  rsSweepHelper = 15,
  // A rule-kind name that does not parse: no rule exists, every evaluation reports no problem.
  rsNoRule = 255,
};

// Why an item is a problem. The user interface shows the language text "Reason." + the name.
enum TZovReason : uint8_t {
  frActiveXServerCmdNotExists = 0,
  frActiveXTypeLibNotExists = 1,
  frActiveXAppIDNotExists = 2,
  frActiveXEmptyKey = 3,
  frUninstallFileNotExists = 4,
  frEmptyUninstallInfo = 5,
  frAppPathNotExists = 6,
  frFontNotFound = 7,
  frSharedDllNotFound = 8,
  frSharedDllIsNotUsed = 9,
  frHelpFileNotFound = 10,
  frDriverNotFound = 11,
  frShortcutLinkError = 12,
  frHistoryNMRU = 13,
  frStartupItemNotCorrect = 14,
  frNoAppOpenWithFile = 15,
  frEmptyKey = 16,
  frJunkFile = 17,
  frRegistryHistory = 18,
  frIEStartPageIsNotBlank = 19,
  frNeedRegistryBoostOrFix = 20,
  frNeedSweep = 21,
};

// Outcome of curing one item.
enum TZovCureStatus : uint8_t {
  csUncured = 0,  // the action was attempted and failed
  csCured = 1,    // the action succeeded
  csIgnored = 2,  // nothing was done for the item
};

// Name <-> value. Names are the enumerators as written above; parsing ignores case (ASCII and beyond, by
// the registry case rule) and accepts nothing else: no blanks, no numbers.
// A value without a name (such as tcNoCategory) gives an empty name.
std::u16string_view EnumName(TTopicCategory value);
std::u16string_view EnumName(TTopicStatus value);
std::u16string_view EnumName(TLocationStyle value);
std::u16string_view EnumName(TRuleStyle value);
std::u16string_view EnumName(TZovReason value);
std::u16string_view EnumName(TZovCureStatus value);

// Unparsed names give the documented fallbacks: no category, lsUnknow, no rule.
TTopicCategory ParseTopicCategory(std::u16string_view name);  // tcNoCategory when not a name
TLocationStyle ParseLocationStyle(std::u16string_view name);  // lsUnknow when not a name
TRuleStyle ParseRuleStyle(std::u16string_view name);          // rsNoRule when not a name
// These have no fallback value.
std::optional<TTopicStatus> ParseTopicStatus(std::u16string_view name);
std::optional<TZovReason> ParseZovReason(std::u16string_view name);
std::optional<TZovCureStatus> ParseZovCureStatus(std::u16string_view name);

// True for the categories 1 to 4, the ones the user interface has texts and counters for.
inline bool IsListedCategory(TTopicCategory c) { return c >= tcARegFix && c <= tcDSystemOptimization; }
// English text of a reason as in the built-in language table (the key is "Reason." + EnumName).
std::u16string_view ReasonEnglishText(TZovReason reason);

// Result of one rule evaluation.
struct TZovResultItem {
  std::u16string Msg;       // problem description written by the rule
  int32_t Level = 0;        // the topic's LEVEL, set by the scan after a match
  TZovReason Reason = frActiveXServerCmdNotExists;
  bool MatchFlag = false;   // set only by the junk-file rule when it matches
};

// One scanned place, handed from the scan thread to the engine, the cure engine and the user interface.
// Location fields by kind:
//   lsRegistry:     Root = root key name, Path = key path, Section = value name ("" for the key itself),
//                   Name = value data as text.
//   lsDisk:         Root = Path = listed folder (trailing backslash), Section = the location text of this
//                   level, Name = entry name.
//   lsRegistryItem: Root, Path as for lsRegistry, Section = value name of the item, Name = whole item text.
struct TZovScanedItem {
  int32_t SID = 0;  // 0, 1, 2, ... per scan; index in the cure engine's list
  std::u16string TopicName;
  TTopicCategory Category = tcUnknow;
  TRuleStyle RuleStyle = rsRegistryBoostOrFix;
  std::u16string RuleParams;  // rule string elements, one per line, CR LF between
  std::u16string RuleCaption;
  TZovResultItem ZovResult;
  TLocationStyle LocationStyle = lsUnknow;
  std::u16string ScanedRoot;
  std::u16string ScanedPath;
  std::u16string ScanedSection;
  std::u16string ScanedName;
  int32_t CurrentPer = 0;   // progress position at the time of the check
  bool ValueCheck = false;  // cure deletes the value (true) or the whole key (false)
  bool Checked = false;     // whether the cure acts on the item
};

// Scan counters, all zero when a scan starts.
struct TZovSummary {
  int64_t AllCount = 0;
  int64_t RegistryItemCount = 0;
  int64_t FileCount = 0;
  int64_t FileSizeCount = 0;
  int64_t MatchedAllCount = 0;
  int64_t MatchedRegItemCount = 0;
  int64_t MatchedFileCount = 0;
  int64_t MatchedFileSizeCount = 0;
  bool operator==(const TZovSummary&) const = default;
};

class TZovTopic;
class TZovEngine;

// Events: each is optional and called only when set. Engine events arrive on the user-interface thread.
template <class TSender>
using TNotifyEventOf = std::function<void(TSender* Sender)>;
using TZovNotifyEvent = TNotifyEventOf<TZovEngine>;  // started, finished, aborted, topics loaded

using TOnTopicProcessing = std::function<void(const std::u16string& aTopicName, TLocationStyle aLocationStyle,
                                              const std::u16string& aRoot, const std::u16string& aPath,
                                              const std::u16string& aSection, const std::u16string& aName,
                                              int32_t aCurrentPer)>;
// aTopic is the scan's own copy, valid for the duration of the call.
using TOnTopicFinished = std::function<void(const TZovTopic& aTopic)>;
using TOnCategoryEvent = std::function<void(TTopicCategory aCategory)>;
using TOnTopicMatched = std::function<void(const TZovScanedItem& aMatchedItem)>;

// Cure engine events.
using TZovOnCuredEvent = std::function<void(const TZovScanedItem& aItem, TZovCureStatus aStatus,
                                            int32_t aCurrentIndex, int32_t aMax)>;
using TOnTopicCuredEvent = std::function<void(const std::u16string& aTopicName, TTopicStatus aStatus)>;
