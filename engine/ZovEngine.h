#pragma once
// The scan engine component: owns the ordered topic list (loading, saving, enabling, category and caption
// lists, sorting, cured status) and runs scans on a TZovScanThread.
#include <atomic>
#include <cstdint>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ZovRule.h"
#include "engine/ZovTopic.h"
#include "engine/ZovTypes.h"
#include "sys/Files.h"
#include "sys/TextUtils.h"

class Clock;
class TZovCure;
class TZovScanThread;
class UiDispatcher;

// What scans work with. The defaults are the real machine; tests put in an in-memory registry, scratch
// folders, a manual clock and a queue dispatcher. Everything referenced must outlive every scan.
struct TZovScanServices {
  UiDispatcher* Ui = nullptr;            // required for scanning: events reach the user-interface thread
  Clock* Timing = nullptr;               // pacing and times; SystemClock() when null
  std::optional<TRuleContext> Rules;     // registry, disk, environment, shortcuts; DefaultRuleContext()
  std::u16string ExeFileName;            // the sweep program lies beside it; ExeFileName() when empty
};

// A topic database that cannot be used: a DATETIME that is not a month/day/year date, or a file that
// cannot be written. The message names the problem and the file.
class ETopicDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A caption with the topic it belongs to (the child lists of the selection tree).
struct TZovTopicRef {
  std::u16string Caption;
  TZovTopic* Topic = nullptr;
};

// "m/d/YYYY" with "/" separators, no leading zeros required, as a date (days since 1899-12-30). Two-digit
// years fall in the 100 years around today (50 back). nullopt for anything else.
std::optional<TDateTime> ParseTopicDate(std::u16string_view text);
// The date part of a TDateTime as "m/d/YYYY".
std::u16string FormatTopicDate(TDateTime date);
// Today's local date.
TDateTime TodayDate();

class TZovEngine {
 public:
  // An engine for the topic list only (scans need a dispatcher).
  TZovEngine();
  explicit TZovEngine(TZovScanServices aServices);
  // Aborts a running scan; a scan thread still running then reports to nobody.
  ~TZovEngine();
  TZovEngine(const TZovEngine&) = delete;
  TZovEngine& operator=(const TZovEngine&) = delete;

  // ---- Topic list
  int TopicCount() const { return int(FTopicList.size()); }
  // nullptr when the index is outside the list.
  TZovTopic* GetTopic(int aIndex) const;
  // The first topic whose Name equals aName without regard to case, or nullptr.
  TZovTopic* GetTopicByName(std::u16string_view aName) const;
  void ClearTopicList() { FTopicList.clear(); }
  // Appends a topic whose only line is NAME=aName; returns its index.
  int AddTopic(std::u16string_view aName);
  // Ignored outside the list; later topics move down by one, keeping their order.
  void DeleteTopic(int aIndex);
  void SetTopicEnabled(int aIndex, bool aEnabled);
  void SetAllEnabled(bool aEnabled);
  void SetTopicEnabledByName(std::u16string_view aName, bool aEnabled);
  void SetTopicEnabledByCategory(TTopicCategory aCategory, bool aEnabled);
  // Appends the decimal index of every topic of the category, in list order; the list is not emptied
  // first. Returns the number appended (0 without a list).
  int GetCategoryList(TTopicCategory aCategory, TextList* aList) const;
  // Appends each Root_Caption of the category's topics not yet in aList (compared without regard to case).
  int GetRootList(TTopicCategory aCategory, TextList* aList) const;
  // Appends the Rule_Caption of every topic of the category whose Root_Caption equals aRoot (without
  // regard to case), with the topic attached.
  int GetChildList(TTopicCategory aCategory, std::u16string_view aRoot, std::vector<TZovTopicRef>* aList) const;
  // Exchange sort by category ordinal (no category counts as 127); not stable, and scans follow its order.
  void SortByCategory();
  // Every topic back to tsUncured.
  void ResetStatus();
  // The cure engine's per-topic report: sets the status of the topic of that name, if any.
  void TopicCured(const std::u16string& aTopicName, TTopicStatus aStatus);

  // Loads the database. A missing file or a wrong MAGICWORD loads nothing and leaves the list as it was.
  // Throws ETopicDatabaseError when DATETIME is not a date (before any topic is read).
  void LoadTopics(const std::u16string& aFileName);
  // Writes a new database; an existing file is never written. Throws ETopicDatabaseError
  // ("Unable to write to <file>") when the file cannot be written.
  void SaveTopics(const std::u16string& aFileName);

  TDateTime TopicDateTime() const { return FTopicDateTime; }
  // Sum of the topics' WORKINGPERCENT (default 10): the maximum of the progress bar.
  int64_t MaxProcessingCount() const { return FMaxProcessingCount; }

  // Raised in the caller's thread after LoadTopics read at least one topic.
  TZovNotifyEvent OnTopicLoaded;

  // ---- Scanning (all on the user-interface thread)
  // Aborts any running scan, raises OnStarted and starts a scan thread over a copy of the topics.
  void StartScan();
  // Returns at once; OnAbort follows when the thread reaches its next checkpoint.
  void Abort();
  void Pause();
  void Resume();
  // A scan thread exists that has neither finished nor been asked to stop.
  bool IsScanning() const;
  // From StartScan until the thread of the latest scan has ended.
  bool IsRunning() const { return FIsRunning; }
  // Counters of the last finished or aborted scan.
  const TZovSummary& Summary() const { return FSummary; }
  // Whole seconds of the last finished or aborted scan.
  int64_t ProcessedTime() const { return FProcessedTime; }

  // Progress is sampled, not pushed: while ProgressTimerEnabled, the host calls ProgressTimerTick every
  // kProgressIntervalMs on the user-interface thread (a window timer, or the console's wait loop), and
  // the tick raises OnTopicProcessing with the place being checked.
  static constexpr uint32_t kProgressIntervalMs = 150;
  bool ProgressTimerEnabled() const { return FItemScanTimerEnabled; }
  void ProgressTimerTick();

  // The cure engine that receives every matched item; the engine becomes its OnTopicCured handler.
  void SetZovCure(TZovCure* aCure);
  TZovCure* ZovCure() const { return FZovCure; }

  TZovNotifyEvent OnStarted;
  TZovNotifyEvent OnFinished;
  TZovNotifyEvent OnAbort;
  TOnTopicProcessing OnTopicProcessing;
  TOnTopicMatched OnTopicMatched;
  TOnTopicFinished OnTopicFinished;
  TOnCategoryEvent OnCategoryStarted;
  TOnCategoryEvent OnCategoryFinished;

 private:
  void ThreadMatched(TZovScanThread& aThread);
  void ThreadFinished(TZovScanThread& aThread);
  void ThreadTerminated(TZovScanThread& aThread);
  void ThreadEnded(uint64_t aRunId);
  Clock& Timing() const;

  TZovScanServices FServices;
  // False once the engine is gone; handlers of threads still running then do nothing.
  std::shared_ptr<std::atomic<bool>> FAlive;
  std::shared_ptr<TZovScanThread> FZovScanThread;
  uint64_t FRunId = 0;
  bool FItemScanTimerEnabled = false;
  bool FIsRunning = false;
  uint64_t FStartTime = 0;
  int64_t FProcessedTime = 0;
  TZovSummary FSummary;
  TZovCure* FZovCure = nullptr;

  std::vector<std::unique_ptr<TZovTopic>> FTopicList;
  TDateTime FTopicDateTime = 0;
  int64_t FMaxProcessingCount = 0;
};
