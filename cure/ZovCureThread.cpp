/*
 * Runs one cure over its own copy of the checked items. Each item is cured through ui.Send, and
 * the state a registry change would lose is written to the append-only backup before the change is
 * made. Wanted values of optimization items are collected into a cure text, which is written to a
 * temporary file and handed to the importer only when every item went through. FEngineAlive guards
 * every use of the engine from the worker. At the end the backup is closed, the temporary file
 * removed, OnFinished raised and the engine's running-worker count lowered.
 */
#include "cure/ZovCureThread.h"

#include <cstdlib>
#include <random>

#include "cure/BackupBlocks.h"
#include "cure/CurePrograms.h"
#include "cure/RegUtils.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/UiDispatcher.h"
#include "sys/Text.h"

namespace {

// Always returns at least one line. "" gives {""}, "a\r\nb" gives {"a","b"}, and a trailing CRLF
// gives a trailing empty line.
std::vector<std::u16string> SplitCrLf(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (true) {
    size_t pos = text.find(u"\r\n", start);
    lines.push_back(text.substr(start, pos == std::u16string::npos ? std::u16string::npos : pos - start));
    if (pos == std::u16string::npos) break;
    start = pos + 2;
  }
  return lines;
}

// A key path that names no key below the root: deleting "it" would delete the whole root.
bool IsRootItself(std::u16string_view path) {
  // An empty path and "\\" both count.
  for (char16_t c : path)
    if (c != u'\\') return false;
  return true;
}

std::u16string UniqueCureFileName(CureFiles& files, const std::u16string& folder) {
  std::random_device seed;
  std::mt19937 gen(seed());
  for (int i = 0; i < 1000; ++i) {
    // Uses 20 random bits written as five digits. After 1000 names that already exist, it falls
    // back to the fixed name.
    std::u16string path = JoinFolderName(folder, u"regcure" + HexText(gen() & 0xFFFFF, 5) + u".reg");
    if (!files.FileExists(path)) return path;
  }
  return JoinFolderName(folder, u"regcure.reg");
}

// A topic's wanted value line as the cure file holds it: the database writes single backslashes and may
// write the number prefix in upper case.
std::u16string CureValueText(const std::u16string& line) {
  // This is the same transformation AddRegItem applies.
  return ReplaceAll(ReplaceAll(line, u"\\", u"\\\\"), u"=DWORD:", u"=dword:");
}

}  // namespace

TBackupOpen TBackupWriter::Open(CureFiles& files, const std::u16string& path) {
  FFile = files.CreateAppendOnly(path);
  // A file that cannot be created but exists is reported as Taken, so StartCure moves on by one
  // second. Any other failure is reported as Failed.
  if (!FFile) return files.FileExists(path) ? TBackupOpen::Taken : TBackupOpen::Failed;
  if (FFile->Append(RegFileHeaderBytes())) return TBackupOpen::Created;
  FFile.reset();
  // A file whose header could not be written is removed again, so its name is not left taken.
  files.RemoveFile(path);
  return TBackupOpen::Failed;
}

bool TBackupWriter::Add(const std::u16string& block) { return FFile && FFile->Append(Utf16LeBytes(block)); }

// The items from 0 up to FItemCount and the event handlers are copied, so later changes to the
// engine's list do not reach this run.
TZovCureThread::TZovCureThread(const std::u16string& aRegFile, TBackupWriter aBackup, TZovCure& aZovCure)
    : FServices(aZovCure.FServices),
      FItems(aZovCure.FItems.begin(), aZovCure.FItems.begin() + aZovCure.FItemCount),
      FItemCount(aZovCure.FItemCount),
      FOnCured(aZovCure.OnCured),
      FOnTopicCured(aZovCure.OnTopicCured),
      FOnFinished(aZovCure.OnFinished),
      FOnAbort(aZovCure.OnAbort),
      FEngine(&aZovCure),
      FEngineAlive(aZovCure.FAlive),
      FRegBkExporter(std::move(aBackup)),
      FRegBkFileName(aRegFile) {}

void TZovCureThread::Execute() {
  UiDispatcher& ui = *FServices.Ui;
  Clock& clock = *FServices.Timing;
  auto self = shared_from_this();  // the engine may forget this worker while it runs
  bool finishedItems = false;
  try {
    FRegCureFileName = UniqueCureFileName(*FServices.Files, FServices.TempFolder);
    const uint32_t pacing = CurePacingMs(FItemCount);
    bool aborted = false;
    for (int i = 0; i < FItemCount; ++i) {
      // Pacing is measured from the start of each item and includes the time the UI thread takes.
      // With 4 items it is 3000 ms, waited out in 40 ms sleeps.
      FBeginTime = clock.NowMs();
      // Termination is checked only before each item.
      if (FTerminated) {
        ui.Send([this] {
          if (FOnAbort && FEngineAlive->load()) FOnAbort(FEngine);
        });
        aborted = true;
        break;
      }
      FCurrentIndex = i;
      ui.Send([this] { CureOneItem(); });
      // An item error ends the run, and the cure file is then neither written nor imported.
      if (!FItemError.empty()) break;
      // The process exits immediately, so none of the closing steps below run. The backup keeps
      // exactly what was appended to it.
      if (FServices.KillAfterItems > 0 && FItemsCured >= FServices.KillAfterItems) std::_Exit(86);
      while (clock.NowMs() - FBeginTime < pacing) clock.SleepMs(40);
    }
    finishedItems = !aborted && FItemError.empty();
    if (finishedItems) {
      std::string bytes = RegFileHeaderBytes() + Utf16LeBytes(FRegCureText);
      FRegCureText.clear();
      // The importer is called only when the file with its header was written.
      if (FServices.Files->WriteAllReplace(FRegCureFileName, bytes) && FServices.Importer)
        FServices.Importer(FRegCureFileName);
    }
  } catch (...) {
    // Nothing may leave the thread; the closing steps below still run.
  }
  // These steps also run after an abort, an item error or an exception.
  FRegBkExporter.Close();
  if (!FRegCureFileName.empty()) FServices.Files->RemoveFile(FRegCureFileName);
  ui.Send([this] {
    if (FOnFinished && FEngineAlive->load()) FOnFinished(FEngine);
    // The running-worker count is lowered on the UI thread, and only while the engine still
    // exists.
    if (FEngineAlive->load()) FEngine->FRunningWorkers.fetch_sub(1);
  });
  // Set only after the final Send has returned.
  FEnded = true;
}

void TZovCureThread::CureOneItem() {
  if (FCurrentIndex < 0 || FCurrentIndex >= FItemCount) return;
  const TZovScanedItem& item = FItems[size_t(FCurrentIndex)];
  // Unchecked items produce no events and do not count toward FItemsCured.
  if (!item.Checked) return;
  TZovCureStatus status = csIgnored;
  try {
    switch (item.LocationStyle) {
      case lsRegistry: status = CureRegistryItem(item); break;
      case lsDisk: status = CureDiskItem(item); break;
      case lsRegistryItem: status = CureOptimizationItem(item); break;
      default: break;
    }
  } catch (const std::exception& e) {
    FItemError = Utf8ToUtf16(e.what());
    return;
  } catch (...) {
    FItemError = u"error";
    return;
  }
  if (!FItemError.empty()) return;
  // Counts every checked item handled without error, whatever its status.
  ++FItemsCured;
  FCurrentItemStatus = status;
  if (FOnCured) FOnCured(item, status, FCurrentIndex, FItemCount);
  if (FOnTopicCured) FOnTopicCured(item.TopicName, tsCured);
}

TZovCureStatus TZovCureThread::CureRegistryItem(const TZovScanedItem& item) {
  Registry& reg = *FServices.Reg;
  RegRoot root = RootKeyFromName(item.ScanedRoot);
  if (item.ValueCheck) {
    // If the key is missing, the item is ignored. If only the value is missing, no backup block is
    // added, but DeleteValue is still called.
    auto key = reg.OpenExisting(root, item.ScanedPath);
    if (!key) return csIgnored;
    if (!CanNameInFile(item.ScanedSection)) return csUncured;  // could not be backed up
    if (auto raw = key->ReadRaw(item.ScanedSection)) {
      std::u16string block = ValueBlock(item.ScanedRoot, item.ScanedPath, ExactValueLine(item.ScanedSection, *raw));
      if (!FRegBkExporter.Add(block)) return csUncured;  // no backup, no change
    }
    return key->DeleteValue(item.ScanedSection) ? csCured : csUncured;
  }
  // A path naming the root itself is refused. Otherwise the whole key is backed up before
  // DeleteKey runs.
  if (IsRootItself(item.ScanedPath) || !reg.KeyExists(root, item.ScanedPath)) return csUncured;
  auto block = WholeKeyBlock(reg, item.ScanedRoot, item.ScanedPath);
  if (!block || !FRegBkExporter.Add(*block)) return csUncured;
  return reg.DeleteKey(root, item.ScanedPath) ? csCured : csUncured;
}

TZovCureStatus TZovCureThread::CureDiskItem(const TZovScanedItem& item) {
  if (item.RuleStyle == rsSweepHelper) {
    // The second line of RuleParams is the argument, and ScanedRoot names the program to run. A
    // program that is started gives csIgnored.
    auto lines = SplitCrLf(item.RuleParams);
    if (lines.size() < 2) throw std::runtime_error("sweep item without a parameter");
    ProgramStarter& programs = *FServices.Programs;
    // The parameter travels as exactly one argument, whatever it holds.
    std::u16string argument = QuoteArgument(lines[1]);
    // OS major versions above 6 use RunElevated. Older versions pass the quoted program path as
    // the first argument on the command line.
    if (programs.OSMajorVersion() > 6) {
      if (!programs.RunElevated(item.ScanedRoot, argument)) throw std::runtime_error("sweep program not started");
    } else {
      programs.RunProgram(item.ScanedRoot, QuoteArgument(item.ScanedRoot) + u" " + argument, u"");
    }
    return csIgnored;
  }
  // A file that is already missing is ignored. Any other failure to delete leaves the item
  // uncured.
  switch (FServices.Files->DeletePlainFileNoFollow(item.ScanedPath, item.ScanedName)) {
    case EntryDeleteResult::Deleted: return csCured;
    case EntryDeleteResult::Missing: return csIgnored;
    default: return csUncured;
  }
}

TZovCureStatus TZovCureThread::CureOptimizationItem(const TZovScanedItem& item) {
  // The value as it is now, or a line that removes it when the cure is about to add it.
  if (!CanNameInFile(item.ScanedSection)) return csUncured;
  // Nothing is changed in the registry here. The backup records the current value, or a deletion
  // line when there is none, and the wanted line is applied later by the importer. An empty
  // ScanedName adds nothing to the cure text.
  std::u16string line = DeleteValueLine(item.ScanedSection);
  if (auto key = FServices.Reg->OpenRead(RootKeyFromName(item.ScanedRoot), item.ScanedPath))
    if (auto raw = key->ReadRaw(item.ScanedSection)) line = ExactValueLine(item.ScanedSection, *raw);
  if (!FRegBkExporter.Add(ValueBlock(item.ScanedRoot, item.ScanedPath, line))) return csUncured;
  if (!item.ScanedName.empty())
    FRegCureText += ValueBlock(item.ScanedRoot, item.ScanedPath, CureValueText(item.ScanedName));
  return csIgnored;
}
