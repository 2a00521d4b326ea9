// The scanning half of the scan engine: starting, pausing and aborting scan threads and turning their
// reports into the engine's events.
#include "engine/ZovEngine.h"

#include "cure/ZovCure.h"
#include "engine/ZovScanThread.h"
#include "platform/Clock.h"
#include "platform/UiDispatcher.h"

// FAlive is shared with the handlers of every scan, so they can tell when the engine is gone.
TZovEngine::TZovEngine() : FAlive(std::make_shared<std::atomic<bool>>(true)) {}

TZovEngine::TZovEngine(TZovScanServices aServices)
    : FServices(std::move(aServices)), FAlive(std::make_shared<std::atomic<bool>>(true)) {}

TZovEngine::~TZovEngine() {
  // The scan is asked to stop before the token is cleared; handlers that run after the token is
  // cleared do nothing.
  Abort();
  *FAlive = false;
}

Clock& TZovEngine::Timing() const { return FServices.Timing ? *FServices.Timing : SystemClock(); }

void TZovEngine::StartScan() {
  // Throws before any state changes, so a failed start leaves the engine as it was.
  if (!FServices.Ui) throw std::logic_error("TZovEngine::StartScan needs a user-interface dispatcher");
  // The old thread may still end after this, but its Ended report carries the old run id.
  Abort();
  FIsRunning = true;
  if (OnStarted) OnStarted(this);

  // Each scan gets a new id; ThreadEnded compares against it.
  const uint64_t runId = ++FRunId;
  // The internal handlers reach the engine only while it is alive (the thread checks the token on the
  // user-interface thread, where the engine is destroyed too).
  TZovScanThreadEvents events;
  events.Alive = FAlive;
  events.OnTopicFinished = OnTopicFinished;
  events.OnCategoryStarted = OnCategoryStarted;
  events.OnCategoryFinished = OnCategoryFinished;
  // Any service left unset is replaced by its default here, once per scan.
  TZovScanThread::Services services{
      *FServices.Ui, Timing(), FServices.Rules ? *FServices.Rules : DefaultRuleContext(),
      FServices.ExeFileName.empty() ? ExeFileName() : FServices.ExeFileName};
  events.Finished = [this](TZovScanThread& t) { ThreadFinished(t); };
  events.Matched = [this](TZovScanThread& t) { ThreadMatched(t); };
  events.Terminated = [this](TZovScanThread& t) { ThreadTerminated(t); };
  events.Ended = [this, runId] { ThreadEnded(runId); };
  auto thread = std::make_shared<TZovScanThread>(FTopicList, std::move(services), std::move(events));
  FZovScanThread = thread;
  thread->Start();
  FItemScanTimerEnabled = true;
  // The start time feeds the whole-second times computed in ThreadFinished and ThreadTerminated.
  FStartTime = Timing().NowMs();
}

void TZovEngine::Abort() {
  FItemScanTimerEnabled = false;
  if (!FZovScanThread) return;
  // The thread is taken out first, so IsScanning and the progress tick already see no scan.
  std::shared_ptr<TZovScanThread> thread = std::move(FZovScanThread);
  FZovScanThread.reset();
  // The pause is lifted before the stop request, so the stop is not left waiting behind a pause.
  thread->SetPauseFlag(false);
  if (!thread->Terminated()) thread->Terminate();
}

void TZovEngine::Pause() {
  if (!FZovScanThread) return;
  FZovScanThread->SetPauseFlag(true);
  FItemScanTimerEnabled = false;
}

void TZovEngine::Resume() {
  if (!FZovScanThread) return;
  FZovScanThread->SetPauseFlag(false);
  FItemScanTimerEnabled = true;
}

bool TZovEngine::IsScanning() const {
  return FZovScanThread && !FZovScanThread->Finished() && !FZovScanThread->Terminated();
}

void TZovEngine::ProgressTimerTick() {
  if (!FItemScanTimerEnabled || !FZovScanThread) return;
  // The tick switches itself off when the thread is stopping or paused; Resume switches it back
  // on.
  if (FZovScanThread->Terminated() || FZovScanThread->PauseFlag()) {
    FItemScanTimerEnabled = false;
    return;
  }
  // A report goes out only after the thread has scanned an item and a handler is set. The item is
  // read through the thread's snapshot call rather than shared fields.
  if (FZovScanThread->ItemScaned() && OnTopicProcessing && IsScanning()) {
    TZovScanedItem item = FZovScanThread->ScannedItemSnapshot();
    OnTopicProcessing(item.TopicName, item.LocationStyle, item.ScanedRoot, item.ScanedPath, item.ScanedSection,
                      item.ScanedName, item.CurrentPer);
  }
}

void TZovEngine::SetZovCure(TZovCure* aCure) {
  FZovCure = aCure;
  if (!aCure) return;
  auto alive = FAlive;
  // Cure reports that arrive after the engine is destroyed are dropped through the alive token.
  aCure->OnTopicCured = [this, alive](const std::u16string& aTopicName, TTopicStatus aStatus) {
    if (*alive) TopicCured(aTopicName, aStatus);
  };
}

void TZovEngine::ThreadMatched(TZovScanThread& aThread) {
  TZovScanedItem item = aThread.TakeMatchedItem();
  if (OnTopicMatched) OnTopicMatched(item);
  if (FZovCure) FZovCure->AddMatchedItem(std::move(item));
}

void TZovEngine::ThreadFinished(TZovScanThread& aThread) {
  // Milliseconds since StartScan become whole seconds: 2999 ms gives 2.
  FProcessedTime = int64_t((Timing().NowMs() - FStartTime) / 1000);
  FSummary = aThread.Summary();
  // Only this scan's own reference is dropped: a scan started since keeps its thread.
  if (FZovScanThread.get() == &aThread) FZovScanThread.reset();
  if (OnFinished) OnFinished(this);
}

void TZovEngine::ThreadTerminated(TZovScanThread& aThread) {
  FProcessedTime = int64_t((Timing().NowMs() - FStartTime) / 1000);
  FSummary = aThread.Summary();
  // The thread reference is not dropped here, because Abort already took it out.
  if (OnAbort) OnAbort(this);
}

void TZovEngine::ThreadEnded(uint64_t aRunId) {
  // The end of an older, aborted scan must not mark a newer one as stopped.
  if (aRunId == FRunId) FIsRunning = false;
}
