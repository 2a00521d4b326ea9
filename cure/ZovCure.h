#pragma once
// The cure engine: keeps the matched items of the last scan, and on StartCure writes the backup index line
// and runs a TZovCureThread over a copy of the items. Every registry change is preceded by its backup on
// disk, so a run that is killed half way can still be undone from the restore center.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <deque>
#include <vector>

#include "cure/BackupIndex.h"
#include "cure/uRestore.h"
#include "engine/ZovTypes.h"

class Clock;
class CureFiles;
class ProgramStarter;
class Registry;
class UiDispatcher;
class TZovCure;
class TZovCureThread;

using TZovCureNotifyEvent = std::function<void(TZovCure* Sender)>;

// What a cure run works with. The defaults are the real machine; tests put in-memory registries, scratch
// folders, a manual clock and a queue dispatcher. Everything referenced must outlive every run.
struct TZovCureServices {
  Registry* Reg = nullptr;
  CureFiles* Files = nullptr;
  Clock* Timing = nullptr;  // pacing
  UiDispatcher* Ui = nullptr;
  ProgramStarter* Programs = nullptr;
  RegFileImporter Importer;               // applies the cure file at the end of a run
  std::function<TCureDateTime()> Now;     // local time for the backup's name and index line
  std::u16string TempFolder;              // where the temporary cure file goes
  // Debug aid for crash tests: stop the process hard after this many items were cured (0 = never). The
  // environment variable QUELLON_CURE_KILL_AFTER sets it when the services are made by DefaultCureServices.
  int KillAfterItems = 0;
};

// The real registry, disk, clock and programs; `ui` hands events to the user-interface thread.
TZovCureServices DefaultCureServices(UiDispatcher& ui);

// Pacing interval: 12 s spread over the items, rounded to the nearest millisecond (halves to even).
uint32_t CurePacingMs(int itemCount);

class TZovCure {
 public:
  explicit TZovCure(TZovCureServices services);
  ~TZovCure();  // asks running workers to stop; destroy the engine only when IsRunning is false
  TZovCure(const TZovCure&) = delete;
  TZovCure& operator=(const TZovCure&) = delete;

  void AddMatchedItem(TZovScanedItem aItem);
  void SetChecked(int aIndex, bool aChecked);
  TZovScanedItem GetMatchedItem(int aIndex) const;
  int GetCheckedItem() const;
  void Clear() { FItemCount = 0; }
  int ItemCount() const { return FItemCount; }
  void SetItemCount(int aCount);

  // Writes the index line and starts a worker. False (and nothing started) when the index could not be
  // written.
  bool StartCure();
  void Abort();
  void Pause() {}
  void Resume() {}

  bool IsRunning() const { return FRunningWorkers.load() > 0; }
  const std::u16string& BackupPath() const { return FBackupPath; }
  void SetBackupPath(const std::u16string& aPath) { FBackupPath = aPath; }
  // Full path of the last run's backup file.
  const std::u16string& LastBackupFile() const { return FLastBackupFile; }

  TZovOnCuredEvent OnCured;
  TZovCureNotifyEvent OnFinished, OnAbort, OnStarted;
  TOnTopicCuredEvent OnTopicCured;

 private:
  friend class TZovCureThread;
  void ReapFinishedThreads(bool all);

  TZovCureServices FServices;
  std::deque<TZovScanedItem> FItems;  // grows by blocks: a long list is never moved as a whole
  int FItemCount = 0;
  std::u16string FBackupPath;
  std::u16string FLastBackupFile;
  std::shared_ptr<TZovCureThread> FZovCureThread;
  TCureDateTime FStartTime;
  std::atomic<int> FRunningWorkers{0};
  std::shared_ptr<std::atomic<bool>> FAlive;
  struct Running {
    std::thread thread;
    std::shared_ptr<TZovCureThread> worker;
  };
  std::vector<Running> FThreads;
};
