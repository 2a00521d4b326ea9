#pragma once
// The rule processor: evaluates one topic's rule at a scanned place. The scan makes one processor per topic
// and moves it from place to place (MoveTo), so that the rule string is parsed once per topic.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ZovTypes.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "sys/TextUtils.h"

// What the rules read: the registry, the disk, the environment and shortcut targets. Tests put their own
// pieces in; the scan uses the system's.
struct TRuleContext {
  Registry& Reg;
  FileSystem& Files;
  Environment& Env;
  // Target of a shortcut file; empty for a file that is not a readable shortcut; nullopt when shortcuts
  // cannot be read at all (the rule then reports nothing).
  std::function<std::optional<std::u16string>(std::u16string_view)> ResolveShortcut;
};
TRuleContext DefaultRuleContext();

// The text "@Empty" that marks an empty key in data.
inline constexpr std::u16string_view kEmptyMarker = u"@Empty";

class TZovRuleProcessor {
 public:
  TZovRuleProcessor(std::u16string_view aRuleString, std::u16string_view aRuleCaption, TLocationStyle aLocationStyle,
                    std::u16string_view aRoot, std::u16string_view aPath, std::u16string_view aSection,
                    std::u16string_view aName, const TextList& aRegItemList, TTopicStatus aTopicStatus,
                    std::u16string_view aTopicExceptOptions, const TRuleContext& aContext = DefaultRuleContext());

  // Points the processor at another place of the same topic. `aListed` is what the folder listing said of a
  // disk entry, and `aListedFolderIsLink` whether the listed folder itself is a link; without them the
  // junk-file rule asks the disk.
  void MoveTo(TLocationStyle aLocationStyle, std::u16string_view aRoot, std::u16string_view aPath,
              std::u16string_view aSection, std::u16string_view aName, const FileEntry* aListed = nullptr,
              std::optional<bool> aListedFolderIsLink = std::nullopt);

  // True when the place is a problem; Ret.Msg and Ret.Reason are set then (and Ret.MatchFlag by the
  // junk-file rule). Ret.MatchFlag is cleared first. Never throws: a failure inside a check counts as no
  // problem.
  bool DoSearch(TZovResultItem& Ret);

  const std::u16string& RuleString() const { return FRuleString; }
  const std::u16string& RuleCaption() const { return FRuleCaption; }
  TLocationStyle LocationStyle() const { return FLocationStyle; }
  const std::u16string& RootName() const { return FRoot; }
  const std::u16string& PathName() const { return FPath; }
  const std::u16string& Section() const { return FSection; }
  const std::u16string& Name() const { return FName; }
  TRuleStyle RuleStyle() const { return FRuleStyle; }
  // The rule string's elements; element 0 is the rule-kind name as written. Empty for an empty rule string.
  const TextList& RuleParams() const { return FRuleParams; }
  // The elements one per line, CR LF between (the scanned item's RuleParams).
  std::u16string RuleParamsText() const;
  const TextList& ExceptOptions() const { return FExceptOptions; }

 private:
  bool Check(TZovResultItem& Ret);
  // Registry-reference rules.
  bool CheckRegistryBoostOrFix(TZovResultItem& Ret);
  bool CheckActiveX(TZovResultItem& Ret);
  bool CheckUninstall(TZovResultItem& Ret);
  bool CheckFonts(TZovResultItem& Ret);
  bool CheckSharedDlls(TZovResultItem& Ret);
  bool CheckHelp(TZovResultItem& Ret);
  bool CheckDrivers(TZovResultItem& Ret);
  bool CheckHistoryNMRU(TZovResultItem& Ret);
  bool CheckStartup(TZovResultItem& Ret);
  bool CheckFileType(TZovResultItem& Ret);
  bool CheckEmptyKey(TZovResultItem& Ret);
  // Disk rules.
  bool CheckJunkFile(TZovResultItem& Ret);
  bool CheckShortcuts(TZovResultItem& Ret);

  std::u16string Element0() const { return FRuleParams.empty() ? std::u16string() : FRuleParams[0]; }

  std::u16string FRuleString;
  std::u16string FRuleCaption;
  TLocationStyle FLocationStyle;
  std::u16string FRoot, FPath, FSection, FName;
  TRuleStyle FRuleStyle = rsNoRule;
  TextList FRuleParams;
  TextList FRegItemList;
  TTopicStatus FTopicStatus;
  TextList FExceptOptions;
  TRuleContext FContext;
  std::optional<FileEntry> FListed;
  std::optional<bool> FListedFolderIsLink;
};
