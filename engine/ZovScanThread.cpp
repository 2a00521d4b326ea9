#include "engine/ZovScanThread.h"

#include <exception>
#include <thread>

#include "engine/RulePaths.h"
#include "engine/ThreadCom.h"
#include "platform/Clock.h"
#include "platform/UiDispatcher.h"
#include "sys/Files.h"
#include "sys/PathUtils.h"
#include "sys/RegStrings.h"
#include "sys/Text.h"
#include "sys/TextUtils.h"

namespace {
std::atomic<int> gLiveThreads{0};
}

int TZovScanThread::LiveThreads() { return gLiveThreads; }

struct TZovScanThread::TopicScan {
  std::u16string Name;
  TTopicCategory Category = tcUnknow;
  TTopicStatus Status = tsUncured;
  std::u16string Rule;
  std::u16string RuleCaption;
  std::u16string ExceptOptions;
  TextList RegItems;
  int32_t WorkingPercent = 50;
  int32_t FolderDepth = -1;
  int32_t Level = 1;
  bool IncludeSubFolder = false;
  bool CheckValues = false;  // for the key walk
  bool ValueCheck = true;    // for the matched item
  // The topic's rule, parsed once and moved from place to place; none for a topic without a rule, which
  // has nothing to judge by and never matches.
  std::optional<TZovRuleProcessor> Processor;
};

TZovScanThread::TZovScanThread(const std::vector<std::unique_ptr<TZovTopic>>& aTopics, Services aServices,
                               TZovScanThreadEvents aEvents)
    : FCategoryHasEnabled(256, false), FServices(std::move(aServices)), FEvents(std::move(aEvents)) {
  FTopicList.reserve(aTopics.size());
  for (const auto& topic : aTopics) {
    FTopicList.emplace_back();
    FTopicList.back().Assign(*topic);
    if (topic->Enabled()) FCategoryHasEnabled[topic->Category()] = true;
  }
  FMinTopicTime = MinTopicTime(FTopicList.size());
  ++gLiveThreads;
}

TZovScanThread::~TZovScanThread() { --gLiveThreads; }

int64_t TZovScanThread::MinTopicTime(size_t aTopicCount) {
  if (aTopicCount == 0) return 0;
  int64_t n = int64_t(aTopicCount);
  int64_t q = 20000 / n, r = 20000 % n;
  if (2 * r > n || (2 * r == n && q % 2 == 1)) ++q;
  return q;
}

void TZovScanThread::Start() {
  std::thread([self = shared_from_this()] { self->Run(); }).detach();
}

TZovScanedItem TZovScanThread::ScannedItemSnapshot() {
  std::lock_guard<std::mutex> lock(FLock);
  return FZovScannedItem;
}

TZovScanedItem TZovScanThread::TakeMatchedItem() {
  std::lock_guard<std::mutex> lock(FLock);
  return std::move(FZovMatchedItem);
}

bool TZovScanThread::Checkpoint() {
  while (FPauseFlag) std::this_thread::yield();
  return !FTerminated;
}

void TZovScanThread::Synchronize(const std::function<void()>& call) {
  if (!call || (FEvents.Alive && !*FEvents.Alive)) return;
  // One pointer in the capture keeps the hand-over free of a heap allocation.
  struct Pending {
    const TZovScanThreadEvents& events;
    const std::function<void()>& call;
    std::exception_ptr error;
  } pending{FEvents, call, nullptr};
  FServices.Ui.Send([p = &pending] {
    if (p->events.Alive && !*p->events.Alive) return;
    try {
      p->call();
    } catch (...) {
      p->error = std::current_exception();
    }
  });
  if (pending.error) std::rethrow_exception(pending.error);
}

void TZovScanThread::Raise(const std::function<void(TZovScanThread&)>& handler) {
  if (handler) Synchronize([&] { handler(*this); });
}

void TZovScanThread::RaiseCategory(const TOnCategoryEvent& handler, TTopicCategory aCategory) {
  if (!handler || !FCategoryHasEnabled[aCategory]) return;
  Synchronize([&] { handler(aCategory); });
}

void TZovScanThread::Run() {
  ThreadComScope com;
  bool reported = false;  // the finished or terminated handler was raised
  try {
    if (Execute()) {
      reported = true;
    } else {
      reported = true;
      Raise(FEvents.Terminated);
    }
  } catch (...) {
    // A failure inside the scan ends it as an abort, so that nobody waits for a finish that never comes.
    if (!reported) {
      try {
        Raise(FEvents.Terminated);
      } catch (...) {
      }
    }
  }
  FFinished = true;
  try {
    Synchronize(FEvents.Ended);
  } catch (...) {
  }
}

bool TZovScanThread::Execute() {
  FCurrentPercent = 0;
  const int count = int(FTopicList.size());
  if (count >= 2) {
    FCurrentTopic = 0;
    FCurrentCategory = FTopicList[0].Category();
    RaiseCategory(FEvents.OnCategoryStarted, FCurrentCategory);
  }
  for (int i = 0; i < count; ++i) {
    const TZovTopic& topic = FTopicList[i];
    FBeginTime = FServices.Timing.NowMs();
    FCurrentTopic = i;
    TTopicCategory category = topic.Category();
    if (category != FCurrentCategory) {
      RaiseCategory(FEvents.OnCategoryFinished, FCurrentCategory);
      RaiseCategory(FEvents.OnCategoryStarted, category);
      FCurrentCategory = category;
    }
    if (!Checkpoint()) return false;
    if (!topic.Enabled()) continue;
    if (!Checkpoint()) return false;
    if (!ScanTopic(i)) return false;
    FCurrentPercent += topic.WorkingPercent(50);
    if (FEvents.OnTopicFinished) Synchronize([&] { FEvents.OnTopicFinished(topic); });
    // Pacing: every enabled topic lasts at least MinTopicTime. Neither pause nor abort is looked at here.
    while (int64_t(FServices.Timing.NowMs() - FBeginTime) < FMinTopicTime) FServices.Timing.SleepMs(40);
  }
  RaiseCategory(FEvents.OnCategoryFinished, FCurrentCategory);
  Raise(FEvents.Finished);
  return true;
}

bool TZovScanThread::ScanTopic(int aIndex) {
  const TZovTopic& topic = FTopicList[aIndex];
  const int locations = topic.LocationsCount();
  if (locations == 0) return true;

  auto scan = std::make_unique<TopicScan>();
  scan->Name = topic.Name();
  scan->Category = topic.Category();
  scan->Status = topic.Status();
  scan->Rule = topic.Rule();
  scan->RuleCaption = topic.RuleCaption();
  scan->ExceptOptions = topic.ExceptOptions();
  scan->RegItems = topic.RegItem();
  scan->WorkingPercent = topic.WorkingPercent(50);
  scan->FolderDepth = topic.FolderDepth();
  scan->Level = topic.Level();
  scan->IncludeSubFolder = topic.IncludeSubFolder();
  scan->CheckValues = topic.CheckValues(false);
  scan->ValueCheck = topic.CheckValues(true);
  if (!Trim(scan->Rule).empty())
    scan->Processor.emplace(scan->Rule, scan->RuleCaption, lsUnknow, u"", u"", u"", u"", scan->RegItems, scan->Status,
                            scan->ExceptOptions, FServices.Rules);
  FTopic = std::move(scan);

  for (int n = 0; n < locations; ++n) {
    if (!Checkpoint()) return false;
    TextList parts;
    SplitText(topic.Location(n), u",", parts);
    TLocationStyle kind = parts.size() < 2 ? lsUnknow : ParseLocationStyle(parts[0]);
    std::u16string path = parts.size() < 2 ? std::u16string() : parts[1];
    if (!Checkpoint()) return false;
    bool ok = true;
    switch (kind) {
      case lsRegistry: ok = ScanRegistryLocation(path); break;
      case lsDisk: ok = ScanFolder(path, FTopic->FolderDepth, 0); break;
      case lsRegistryItem: ok = ScanRegistryItems(path); break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

namespace {
// The first backslash-separated element is the root name; the key path is the location path without any
// occurrence of that name followed by a backslash.
void SplitRegistryPath(const std::u16string& path, std::u16string& rootName, std::u16string& keyPath) {
  TextList parts;
  SplitText(path, u"\\", parts);
  rootName = parts.empty() ? std::u16string() : parts[0];
  keyPath = ReplaceAll(path, rootName + u"\\", u"");
}
}  // namespace

bool TZovScanThread::ScanRegistryLocation(const std::u16string& aPath) {
  if (!Checkpoint()) return false;
  std::u16string keyPath;
  SplitRegistryPath(aPath, FRootName, keyPath);
  FRoot = RootKeyFromName(FRootName);
  if (!Checkpoint()) return false;
  FLocationCounter = 0;
  ScanRegistryKey(keyPath, FTopic->FolderDepth);
  return true;
}

namespace {
// The text a rule sees for a value: strings up to their first NUL, 32-bit numbers in decimal, a fixed
// word for binary data and nothing for the other kinds.
std::u16string ValueText(const RegRawValue& value) {
  switch (DataKindOfType(value.type)) {
    case RegDataKind::String:
    case RegDataKind::ExpandString: return StringFromRegBytes(value.data);
    case RegDataKind::Integer: return IntToText(int32_t(NumberFromRegValue(value.type, value.data).value_or(0)));
    case RegDataKind::Binary: return u"Binary Data";
    default: return {};
  }
}
}  // namespace

bool TZovScanThread::ScanRegistryKey(const std::u16string& aKey, int aDepth) {
  if (aDepth == 0) return true;
  std::unique_ptr<RegKey> key = FServices.Rules.Reg.OpenRead(FRoot, aKey);
  if (!key) return false;
  if (!Checkpoint()) return false;

  // Values come with their data in one read each; without CHECKVALUES a key is one place and its first
  // value stands for it, so only that one is read.
  bool anyValue = false;
  for (uint32_t index = 0;; ++index) {
    if (!Checkpoint()) return false;
    std::optional<RegNamedValue> value = key->EnumValue(index);
    if (!value) break;
    anyValue = true;
    std::u16string data = ValueText(value->value);
    if (!Checkpoint()) return false;
    ++FLocationCounter;
    if (!CheckItem(lsRegistry, FRootName, aKey, value->name, data, FLocationCounter)) return false;
    if (!FTopic->CheckValues) break;
  }
  // A key without values (its default value unset) is itself the place, unless values are what is checked
  // and it has no subkeys either.
  std::optional<std::vector<std::u16string>> subKeys;
  if (FTopic->IncludeSubFolder) subKeys = key->SubKeyNames();
  if (!anyValue) {
    bool hasSubKeys = subKeys ? !subKeys->empty() : key->HasSubKeys();
    ++FLocationCounter;
    if (!hasSubKeys && FTopic->CheckValues) return false;
    if (!CheckItem(lsRegistry, FRootName, aKey, u"", u"", FLocationCounter)) return false;
  }

  if (subKeys) {
    for (const auto& sub : *subKeys) {
      if (!Checkpoint()) return false;
      ScanRegistryKey(aKey + u"\\" + sub, aDepth - 1);
    }
  }
  return true;
}

std::u16string TZovScanThread::ResolveFolder(const std::u16string& aPath) {
  if (aPath.empty() || aPath[0] != u'@') return aPath;
  std::u16string name = aPath.substr(1);
  std::u16string shell = ShellFolderPath(FServices.Rules.Reg, name);
  if (!shell.empty() && FServices.Rules.Files.FolderExists(shell)) return shell;
  std::u16string systemRoot = FServices.Rules.Env.Variable(u"SYSTEMROOT").value_or(u"");
  if (SameText(name, u"Temp")) return TempFolder();
  if (SameText(name, u"WindowsTemp")) return JoinPath(systemRoot, u"Temp");
  if (SameText(name, u"WindowsDebug")) return JoinPath(systemRoot, u"Debug");
  return name;
}

bool TZovScanThread::ScanFolder(const std::u16string& aPath, int aDepth, int aCounter) {
  if (SameText(aPath, u"sweephelper.exe")) {
    std::u16string program = JoinPath(FolderPart(FServices.ExeFileName), u"sweephelper.exe");
    if (!CheckItem(lsDisk, program, program, program, aPath, aCounter)) return false;
  }
  if (aDepth == 0) return true;

  std::u16string folder = ResolveFolder(aPath);
  if (!FServices.Rules.Files.FolderExists(folder)) return true;
  folder = IncludeBackslash(folder);

  auto entries = FServices.Rules.Files.ListFolder(folder);
  if (!entries) return true;
  // Asked once per folder rather than once per entry.
  const bool folderIsLink = FolderIsLink(folder, FServices.Rules.Files);
  for (const auto& entry : *entries) {
    if (!Checkpoint()) return false;
    if (!entry.IsFolder()) ++aCounter;
    if (entry.name == u"." || entry.name == u"..") continue;
    if (!CheckItem(lsDisk, folder, folder, aPath, entry.name, aCounter, &entry, folderIsLink)) return false;
  }
  for (const auto& entry : *entries) {
    if (!Checkpoint()) return false;
    // A folder link (junction or symbolic link) is visited as an entry but never entered: what lies
    // behind it is not part of this folder.
    if (entry.IsFolder() && !entry.IsReparsePoint() && FTopic->IncludeSubFolder && entry.name != u"." &&
        entry.name != u"..")
      ScanFolder(JoinPath(folder, entry.name), aDepth - 1, aCounter);
  }
  return true;
}

bool TZovScanThread::ScanRegistryItems(const std::u16string& aPath) {
  if (!Checkpoint()) return false;
  std::u16string keyPath;
  SplitRegistryPath(aPath, FRootName, keyPath);
  FRoot = RootKeyFromName(FRootName);
  for (const auto& item : FTopic->RegItems) {
    TextList parts;
    SplitText(item, u"=", parts);
    std::u16string name = parts.empty() ? std::u16string() : parts[0];
    if (name == u"@") name.clear();
    if (!name.empty() && name.front() == u'"') name.erase(0, 1);
    if (!name.empty() && name.back() == u'"') name.pop_back();
    if (!CheckItem(lsRegistryItem, FRootName, keyPath, name, item, 0)) return false;
  }
  return true;
}

bool TZovScanThread::CheckItem(TLocationStyle aKind, const std::u16string& aRoot, const std::u16string& aPath,
                               const std::u16string& aSection, const std::u16string& aName, int aCounter,
                               const FileEntry* aListed, std::optional<bool> aListedFolderIsLink) {
  if (!Checkpoint()) return false;
  TopicScan& topic = *FTopic;
  {
    // The progress display shows this place; the topic's own fields change only between topics.
    std::lock_guard<std::mutex> lock(FLock);
    TZovScanedItem& item = FZovScannedItem;
    if (item.TopicName != topic.Name) item.TopicName = topic.Name;
    item.Category = topic.Category;
    item.LocationStyle = aKind;
    item.ScanedRoot = aRoot;
    item.ScanedPath = aPath;
    item.ScanedSection = aSection;
    item.ScanedName = aName;
    item.CurrentPer = FCurrentPercent + std::min<int32_t>(aCounter, topic.WorkingPercent);
  }
  if (!Checkpoint()) return false;

  int64_t size = 0;
  ++FSummary.AllCount;
  if (aKind == lsRegistry || aKind == lsRegistryItem) {
    ++FSummary.RegistryItemCount;
  } else if (aKind == lsDisk) {
    ++FSummary.FileCount;
    // The listing has the size already; a place that was not listed (the sweep program) is asked for it.
    size = aListed ? (aListed->IsFolder() ? 0 : int64_t(aListed->size))
                   : int64_t(FServices.Rules.Files.FileSize(JoinPath(aPath, aName)).value_or(0));
    FSummary.FileSizeCount += size;
  }
  if (!Checkpoint()) return false;

  TZovResultItem result;
  bool matched = false;
  if (topic.Processor) {
    topic.Processor->MoveTo(aKind, aRoot, aPath, aSection, aName, aListed, aListedFolderIsLink);
    matched = topic.Processor->DoSearch(result);
  }
  if (matched) {
    result.Level = topic.Level;
    if (!Checkpoint()) return false;
    {
      std::lock_guard<std::mutex> lock(FLock);
      TZovScanedItem& item = FZovMatchedItem;
      item = FZovScannedItem;
      item.Checked = topic.Level > 1;
      item.SID = FSid;
      item.RuleStyle = topic.Processor->RuleStyle();
      item.RuleCaption = topic.Processor->RuleCaption();
      item.RuleParams = topic.Processor->RuleParamsText();
      item.ZovResult = std::move(result);
      item.ValueCheck = topic.ValueCheck;
    }
    if (!Checkpoint()) return false;
    ++FSummary.MatchedAllCount;
    if (aKind == lsRegistry || aKind == lsRegistryItem) {
      ++FSummary.MatchedRegItemCount;
    } else if (aKind == lsDisk) {
      ++FSummary.MatchedFileCount;
      FSummary.MatchedFileSizeCount += size;
    }
    Raise(FEvents.Matched);
    ++FSid;
  }
  if (!Checkpoint()) return false;
  FItemScaned = true;
  return true;
}
