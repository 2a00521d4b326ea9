/*
 * Holds the processor's life cycle: the constructor splits the rule string on commas once and
 * takes the rule kind from element 0, MoveTo points the processor at each scanned place in turn,
 * and DoSearch runs the check for that kind there. Check sends each rule kind to one Check method,
 * except two kinds that match every place and use element 0 as the message. A rule kind that Check
 * does not list never matches.
 */
#include "engine/ZovRule.h"

#include <exception>

#include "cure/RegUtils.h"
#include "engine/RulePaths.h"
#include "sys/Text.h"

TRuleContext DefaultRuleContext() {
  // Binds the system registry, file system and environment; the lambda wraps ResolveShortcut into
  // the context's std::function.
  return TRuleContext{SystemRegistry(), SystemFileSystem(), SystemEnvironment(),
                      [](std::u16string_view file) { return ResolveShortcut(file); }};
}

TZovRuleProcessor::TZovRuleProcessor(std::u16string_view aRuleString, std::u16string_view aRuleCaption,
                                     TLocationStyle aLocationStyle, std::u16string_view aRoot,
                                     std::u16string_view aPath, std::u16string_view aSection,
                                     std::u16string_view aName, const TextList& aRegItemList,
                                     TTopicStatus aTopicStatus, std::u16string_view aTopicExceptOptions,
                                     const TRuleContext& aContext)
    : FRuleString(aRuleString),
      FRuleCaption(aRuleCaption),
      FLocationStyle(aLocationStyle),
      FRoot(aRoot),
      FPath(aPath),
      FSection(aSection),
      FName(aName),
      FRegItemList(aRegItemList),
      FTopicStatus(aTopicStatus),
      FContext(aContext) {
  // Elements are comma-separated: for example "Fonts,x" gives element 0 "Fonts" and element 1 "x".
  SplitText(FRuleString, u",", FRuleParams);
  // An empty rule string has no element 0, hence no rule kind: the topic never matches.
  FRuleStyle = FRuleParams.empty() ? rsNoRule : ParseRuleStyle(FRuleParams[0]);
  // Except options are upper-cased before they are split, so every stored entry is upper case.
  FExceptOptions = ParseCommaText(UpperText(aTopicExceptOptions));
}

void TZovRuleProcessor::MoveTo(TLocationStyle aLocationStyle, std::u16string_view aRoot, std::u16string_view aPath,
                               std::u16string_view aSection, std::u16string_view aName, const FileEntry* aListed,
                               std::optional<bool> aListedFolderIsLink) {
  FLocationStyle = aLocationStyle;
  FRoot.assign(aRoot);
  FPath.assign(aPath);
  FSection.assign(aSection);
  FName.assign(aName);
  // The listing entry is copied rather than kept as a pointer, and it is cleared when none is
  // given, so the last place's entry is not reused.
  if (aListed)
    FListed = *aListed;
  else
    FListed.reset();
  FListedFolderIsLink = aListedFolderIsLink;
}

std::u16string TZovRuleProcessor::RuleParamsText() const {
  std::u16string text;
  // Example: elements A, B and C give "A\r\nB\r\nC"; no elements give an empty text.
  for (size_t i = 0; i < FRuleParams.size(); ++i) {
    if (i) text += u"\r\n";
    text += FRuleParams[i];
  }
  return text;
}

bool TZovRuleProcessor::DoSearch(TZovResultItem& Ret) {
  // Cleared first, so a result object that is reused carries no match flag from an earlier place.
  Ret.MatchFlag = false;
  // A topic that is already cured never matches.
  if (FTopicStatus == tsCured) return false;
  try {
    return Check(Ret);
  } catch (const std::exception&) {
    // A place that cannot be read is passed over like any other unreadable place.
    Ret.MatchFlag = false;
    return false;
  }
}

bool TZovRuleProcessor::Check(TZovResultItem& Ret) {
  switch (FRuleStyle) {
    case rsRegistryBoostOrFix: return CheckRegistryBoostOrFix(Ret);
    case rsActiveX: return CheckActiveX(Ret);
    case rsUninstall: return CheckUninstall(Ret);
    // App Paths entries are never reported.
    case rsAppPaths: return false;
    case rsFonts: return CheckFonts(Ret);
    case rsSharedDlls: return CheckSharedDlls(Ret);
    case rsHelp: return CheckHelp(Ret);
    case rsDrivers: return CheckDrivers(Ret);
    case rsShortcuts: return CheckShortcuts(Ret);
    case rsHistoryNMRU: return CheckHistoryNMRU(Ret);
    case rsStartup: return CheckStartup(Ret);
    case rsFileType: return CheckFileType(Ret);
    case rsEmptyKey: return CheckEmptyKey(Ret);
    case rsJunkFile: return CheckJunkFile(Ret);
    case rsRegistryHistory:
      // Matches every place, using the rule-kind name as written as the message.
      Ret.Msg = Element0();
      Ret.Reason = frRegistryHistory;
      return true;
    case rsSweepHelper:
      Ret.Msg = Element0();
      Ret.Reason = frNeedSweep;
      return true;
    default: return false;
  }
}
