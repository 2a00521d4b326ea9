#pragma once
// The worker of one scan: visits the enabled topics of its own copy of the topic list in order, walks
// every location (registry keys, disk folders, registry items), has the rule processor judge each place,
// counts what it saw and reports through handlers that run on the user-interface thread while it waits.
// Made per scan; it keeps itself alive until it has ended.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/ZovRule.h"
#include "engine/ZovTopic.h"
#include "engine/ZovTypes.h"

class Clock;
class UiDispatcher;

// What the thread reports through. Every handler runs on the user-interface thread (through the
// dispatcher) while the thread waits. `Alive` false means nobody listens any more: nothing is raised.
class TZovScanThread;
struct TZovScanThreadEvents {
  std::function<void(TZovScanThread&)> Finished;    // the scan ran to its end
  std::function<void(TZovScanThread&)> Matched;     // a match: take it with TakeMatchedItem
  std::function<void(TZovScanThread&)> Terminated;  // the scan stopped (aborted, or failed)
  std::function<void()> Ended;                      // the thread is about to end (always the last call)
  TOnTopicFinished OnTopicFinished;
  TOnCategoryEvent OnCategoryStarted;
  TOnCategoryEvent OnCategoryFinished;
  std::shared_ptr<std::atomic<bool>> Alive;
};

class TZovScanThread : public std::enable_shared_from_this<TZovScanThread> {
 public:
  struct Services {
    UiDispatcher& Ui;
    Clock& Timing;
    TRuleContext Rules;
    std::u16string ExeFileName;  // the sweep program lies beside it
  };

  // Copies every topic (lines and status).
  TZovScanThread(const std::vector<std::unique_ptr<TZovTopic>>& aTopics, Services aServices,
                 TZovScanThreadEvents aEvents);
  ~TZovScanThread();

  // Runs the scan on a new thread, which holds the object until it ends.
  void Start();

  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // True once the scan itself has returned (its finished or terminated handler has run).
  bool Finished() const { return FFinished; }
  void SetPauseFlag(bool aPause) { FPauseFlag = aPause; }
  bool PauseFlag() const { return FPauseFlag; }
  bool ItemScaned() const { return FItemScaned; }

  TZovScanedItem ScannedItemSnapshot();
  // The item of the match being reported; call it once, from the Matched handler (the thread waits then).
  TZovScanedItem TakeMatchedItem();
  // The counters; read them only inside a handler (the thread waits then) or after the end.
  const TZovSummary& Summary() const { return FSummary; }

  // Scan threads (objects) that exist in the process; a thread object lives until its thread has ended.
  static int LiveThreads();

  // 20 seconds spread over the topics, in whole milliseconds (halves to even); 0 for an empty list.
  static int64_t MinTopicTime(size_t aTopicCount);

 private:
  struct TopicScan;  // settings of the topic being scanned, read once

  void Run();
  bool Execute();
  bool ScanTopic(int aIndex);
  bool ScanRegistryLocation(const std::u16string& aPath);
  bool ScanRegistryKey(const std::u16string& aKey, int aDepth);
  bool ScanFolder(const std::u16string& aPath, int aDepth, int aCounter);
  bool ScanRegistryItems(const std::u16string& aPath);
  // `aListed`: the folder listing's entry for a disk place, and whether the listed folder is a link.
  bool CheckItem(TLocationStyle aKind, const std::u16string& aRoot, const std::u16string& aPath,
                 const std::u16string& aSection, const std::u16string& aName, int aCounter,
                 const FileEntry* aListed = nullptr, std::optional<bool> aListedFolderIsLink = std::nullopt);
  std::u16string ResolveFolder(const std::u16string& aPath);

  // WaitWhilePaused, then whether the scan may go on (false once termination was asked for).
  bool Checkpoint();
  // Runs `call` on the user-interface thread and waits; an exception there comes back here.
  void Synchronize(const std::function<void()>& call);
  void Raise(const std::function<void(TZovScanThread&)>& handler);
  void RaiseCategory(const TOnCategoryEvent& handler, TTopicCategory aCategory);

  std::vector<TZovTopic> FTopicList;
  std::vector<bool> FCategoryHasEnabled;  // per category byte: an enabled topic of it exists
  Services FServices;
  TZovScanThreadEvents FEvents;

  std::mutex FLock;  // guards the two snapshots
  TZovScanedItem FZovScannedItem;
  TZovScanedItem FZovMatchedItem;

  std::atomic<bool> FPauseFlag{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FItemScaned{false};

  TZovSummary FSummary;
  int32_t FSid = 0;
  int32_t FCurrentPercent = 0;
  int FCurrentTopic = -1;
  TTopicCategory FCurrentCategory = tcUnknow;
  uint64_t FBeginTime = 0;
  int64_t FMinTopicTime = 0;
  // The location being walked.
  std::u16string FRootName;
  RegRoot FRoot = RegRoot::None;
  int FLocationCounter = 0;
  std::unique_ptr<TopicScan> FTopic;
};
