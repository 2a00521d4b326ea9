#include "cure/ZovCure.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "cure/CureFiles.h"
#include "cure/CurePrograms.h"
#include "cure/RegUtils.h"
#include "cure/ZovCureThread.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/UiDispatcher.h"
#include "sys/Text.h"

namespace {

TCureDateTime NextSecond(TCureDateTime t) {
  std::tm tm{};
  tm.tm_year = t.Year - 1900;
  tm.tm_mon = t.Month - 1;
  tm.tm_mday = t.Day;
  tm.tm_hour = t.Hour;
  tm.tm_min = t.Minute;
  tm.tm_sec = t.Second + 1;
  tm.tm_isdst = -1;
  if (std::mktime(&tm) == std::time_t(-1)) return t;
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

uint32_t CurePacingMs(int itemCount) {
  if (itemCount <= 0) return 0;
  return uint32_t(std::nearbyint(12.0 / itemCount * 1000.0));  // default rounding: halves to even
}

TZovCureServices DefaultCureServices(UiDispatcher& ui) {
  TZovCureServices s;
  s.Reg = &SystemRegistry();
  s.Files = &SystemCureFiles();
  s.Timing = &SystemClock();
  s.Ui = &ui;
  s.Programs = &SystemProgramStarter();
  s.Importer = SystemRegImporter();
  s.Now = LocalDateTimeNow;
  s.TempFolder = SystemTempFolder();
  if (const char* kill = std::getenv("QUELLON_CURE_KILL_AFTER")) s.KillAfterItems = std::atoi(kill);
  return s;
}

TZovCure::TZovCure(TZovCureServices services)
    : FServices(std::move(services)), FAlive(std::make_shared<std::atomic<bool>>(true)) {
  if (!FServices.Now) FServices.Now = LocalDateTimeNow;
}

TZovCure::~TZovCure() {
  FAlive->store(false);
  Abort();
  for (auto& r : FThreads) r.worker->Terminate();
  ReapFinishedThreads(true);
}

void TZovCure::ReapFinishedThreads(bool all) {
  for (auto it = FThreads.begin(); it != FThreads.end();) {
    if (it->worker->Ended()) {
      it->thread.join();
      it = FThreads.erase(it);
    } else if (all) {
      // A worker still waiting for the user-interface thread cannot be joined from it; it owns what it
      // needs and ends on its own.
      it->thread.detach();
      it = FThreads.erase(it);
    } else {
      ++it;
    }
  }
}

void TZovCure::AddMatchedItem(TZovScanedItem aItem) {
  if (size_t(FItemCount) < FItems.size())
    FItems[size_t(FItemCount)] = std::move(aItem);
  else
    FItems.push_back(std::move(aItem));
  ++FItemCount;
}

void TZovCure::SetItemCount(int aCount) {
  if (aCount < 0) aCount = 0;
  if (size_t(aCount) > FItems.size()) FItems.resize(size_t(aCount));
  FItemCount = aCount;
}

void TZovCure::SetChecked(int aIndex, bool aChecked) {
  if (aIndex >= 0 && aIndex < FItemCount) FItems[size_t(aIndex)].Checked = aChecked;
}

TZovScanedItem TZovCure::GetMatchedItem(int aIndex) const {
  if (aIndex >= 0 && aIndex < FItemCount) return FItems[size_t(aIndex)];
  return {};
}

int TZovCure::GetCheckedItem() const {
  int count = 0;
  for (int i = 0; i < FItemCount; ++i) count += FItems[size_t(i)].Checked ? 1 : 0;
  return count;
}

void TZovCure::Abort() {
  if (!FZovCureThread) return;
  auto worker = std::move(FZovCureThread);
  FZovCureThread.reset();
  if (!worker->Terminated()) worker->Terminate();
}

bool TZovCure::StartCure() {
  Abort();
  ReapFinishedThreads(false);
  CureFiles& files = *FServices.Files;
  files.CreateFolders(FBackupPath);
  // The backup's name is claimed by creating the file, which never empties one: a name taken by an earlier
  // run, or by another process curing in the same second, moves this run on by one second. The file holds
  // its header before the first change can be made; when it cannot be made, no registry change is.
  TCureDateTime start = FServices.Now();
  TBackupWriter backup;
  for (int tries = 0; tries < 3600; ++tries, start = NextSecond(start))
    if (backup.Open(files, JoinFolderName(FBackupPath, BackupFileNameFor(start))) != TBackupOpen::Taken) break;
  std::u16string fileName = BackupFileNameFor(start);
  if (!AppendInfoRecLine(files, FBackupPath, InfoRecLine(start, FItemCount, fileName))) {
    if (backup.IsOpen()) {
      backup.Close();
      files.RemoveFile(JoinFolderName(FBackupPath, fileName));  // only its header: nothing was changed
    }
    return false;
  }

  if (OnStarted) OnStarted(this);

  FRunningWorkers.fetch_add(1);
  FLastBackupFile = JoinFolderName(FBackupPath, fileName);
  auto worker = std::make_shared<TZovCureThread>(FLastBackupFile, std::move(backup), *this);
  FZovCureThread = worker;
  FStartTime = start;
  FThreads.push_back({std::thread([worker] { worker->Execute(); }), worker});
  return true;
}
