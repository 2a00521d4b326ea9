#pragma once
// One cure run on its own thread. Each item's backup, action and events run on the user-interface thread
// through the dispatcher; the worker itself paces, writes and imports the cure file and closes the backup.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cure/CureFiles.h"
#include "cure/ZovCure.h"

// The backup file, written ahead: the header when it is created, then one whole block per change, each on
// disk before the change is made.
enum class TBackupOpen : uint8_t {
  Created,  // the file is new and holds the header
  Taken,    // something is there already: another name is needed
  Failed,   // it cannot be made here (or its header cannot be written; then it is removed again)
};

class TBackupWriter {
 public:
  TBackupOpen Open(CureFiles& files, const std::u16string& path);
  bool IsOpen() const { return FFile != nullptr; }
  bool Add(const std::u16string& block);  // false when not open: no backup, no change
  void Close() { FFile.reset(); }

 private:
  std::unique_ptr<AppendOnlyFile> FFile;
};

class TZovCureThread : public std::enable_shared_from_this<TZovCureThread> {
 public:
  // Copies the engine's items and events; `aBackup` is the backup file, already created (or not open, and
  // then no registry change is made).
  TZovCureThread(const std::u16string& aRegFile, TBackupWriter aBackup, TZovCure& aZovCure);

  void Execute();
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  bool Ended() const { return FEnded; }

 private:
  void CureOneItem();
  TZovCureStatus CureRegistryItem(const TZovScanedItem& item);
  TZovCureStatus CureDiskItem(const TZovScanedItem& item);
  TZovCureStatus CureOptimizationItem(const TZovScanedItem& item);

  TZovCureServices FServices;
  std::vector<TZovScanedItem> FItems;
  int FItemCount = 0;
  int FCurrentIndex = -1;
  TZovCureStatus FCurrentItemStatus = csIgnored;
  TZovOnCuredEvent FOnCured;
  TOnTopicCuredEvent FOnTopicCured;
  TZovCureNotifyEvent FOnFinished, FOnAbort;
  TZovCure* FEngine;  // the sender of notify events; only used while the engine is alive
  std::shared_ptr<std::atomic<bool>> FEngineAlive;
  TBackupWriter FRegBkExporter;
  std::u16string FRegCureText;  // blocks of the cure file, written out after the last item
  std::u16string FRegBkFileName;
  std::u16string FRegCureFileName;
  uint64_t FBeginTime = 0;
  std::u16string FItemError;  // set when an item's action must end the run
  int FItemsCured = 0;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FEnded{false};
};
