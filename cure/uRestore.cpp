#include "cure/uRestore.h"

#include <algorithm>

#include "cure/BackupIndex.h"
#include "cure/CureFiles.h"
#include "cure/CurePrograms.h"
#include "cure/RegUtils.h"
#include "cure/sysrestore.h"

namespace {

std::vector<std::u16string> SplitFields(const std::u16string& line) {
  std::vector<std::u16string> fields;
  size_t start = 0;
  while (true) {
    size_t comma = line.find(u',', start);
    fields.push_back(line.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
    if (comma == std::u16string::npos) break;
    start = comma + 1;
  }
  return fields;
}

}  // namespace

RegFileImporter SystemRegImporter() {
  return [](const std::u16string& fileName) { return ImportRegFile(fileName); };
}

std::u16string RestoreMessageKey(TRestoreOutcome outcome) {
  switch (outcome) {
    case TRestoreOutcome::NoSelection: return u"MSGBox.NoRestoreSelected";
    case TRestoreOutcome::Restored: return u"MSGBox.RestoreSuccessed";
    case TRestoreOutcome::RestoreFailed: return u"MSGBox.RestoreFailed";
    case TRestoreOutcome::NoRestoreTool: return u"MSGBox.RSTRUI";
    case TRestoreOutcome::RestorePointFailed: return u"Cannot create restore point.";
    case TRestoreOutcome::RestorePointCreated: return u"MSGBox.RestorePointCreated";
    case TRestoreOutcome::Deleted:
    case TRestoreOutcome::RestoreToolStarted: break;
  }
  return {};
}

TRestoreCenter::TRestoreCenter(CureFiles& files, TRestoreCenterConfig config)
    : FFiles(files), FConfig(std::move(config)) {}

bool TRestoreCenter::SaveInfoFile() {
  return FFiles.WriteAllReplace(JoinFolderName(FConfig.BackupFolder, kInfoRecName), SerializeInfoRec(FInfoFile));
}

bool TRestoreCenter::ReadInfoFile() {
  std::u16string infoPath = JoinFolderName(FConfig.BackupFolder, kInfoRecName);
  if (!FFiles.FileExists(infoPath)) {
    FInfoFile.clear();
    return true;
  }
  auto bytes = FFiles.ReadAll(infoPath);
  if (!bytes) return false;
  FInfoFile = ParseInfoRec(*bytes);
  return true;
}

bool TRestoreCenter::Load() {
  FInfoFile.clear();
  FBkFileNames.clear();
  FRows.clear();
  // Held from the read to the write, so that a cure of another process cannot add a line in between
  // that the write would drop. Without it the list is still built, but nothing is pruned or written.
  auto lock = LockInfoRec(FFiles, FConfig.BackupFolder);
  if (!ReadInfoFile()) return false;  // an index we cannot read is left as it is
  // Newest last in the file, newest first in the list. Lines removed while walking are only marked, so
  // the positions kept in the rows stay those of the final index.
  std::vector<bool> removed(FInfoFile.size(), false);
  struct Pending {
    TRestoreRow row;
    size_t line;
  };
  std::vector<Pending> pending;
  int i = 0;
  for (size_t pos = FInfoFile.size(); pos-- > 0;) {
    ++i;
    auto fields = SplitFields(FInfoFile[pos]);
    if (fields.size() < 3) continue;
    std::u16string file = JoinFolderName(FConfig.BackupFolder, fields[2]);
    if (!FFiles.FileExists(file)) continue;
    if (lock && FConfig.MaxBackup >= 1 && i > FConfig.MaxBackup) {
      FFiles.RemoveFile(file);
      removed[pos] = true;
      continue;
    }
    auto content = FFiles.ReadAll(file);
    if (!content) continue;
    int changes = CountBackupChanges(*content);
    if (changes <= 0) continue;
    pending.push_back({TRestoreRow{fields[0], changes, file, 0}, pos});
  }
  std::vector<size_t> newPosition(FInfoFile.size(), 0);
  std::vector<std::u16string> kept;
  for (size_t pos = 0; pos < FInfoFile.size(); ++pos) {
    if (removed[pos]) continue;
    newPosition[pos] = kept.size();
    kept.push_back(FInfoFile[pos]);
  }
  FInfoFile = std::move(kept);
  for (auto& p : pending) {
    p.row.InfoLine = newPosition[p.line];
    FBkFileNames.push_back(p.row.BackupFile);
    FRows.push_back(std::move(p.row));
  }
  return lock ? SaveInfoFile() : true;
}

TRestoreOutcome TRestoreCenter::Restore(int row) {
  if (row < 0 || size_t(row) >= FRows.size()) return TRestoreOutcome::NoSelection;
  if (!FConfig.Importer || !FConfig.Importer(FRows[size_t(row)].BackupFile)) return TRestoreOutcome::RestoreFailed;
  if (FConfig.ResetTopicStatus) FConfig.ResetTopicStatus();
  return TRestoreOutcome::Restored;
}

TRestoreOutcome TRestoreCenter::DeleteBackup(int row) {
  if (row < 0 || size_t(row) >= FRows.size()) return TRestoreOutcome::NoSelection;
  // The rows' lines by their text: the index is read again under the lock, since a cure of another process
  // may have added lines since the list was built, and their positions are found again in it.
  auto lineOf = [this](const TRestoreRow& r) {
    return r.InfoLine < FInfoFile.size() ? FInfoFile[r.InfoLine] : std::u16string();
  };
  const std::u16string goneLine = lineOf(FRows[size_t(row)]);
  const std::u16string goneFile = FRows[size_t(row)].BackupFile;
  std::vector<std::u16string> rowLines;
  for (const auto& r : FRows) rowLines.push_back(lineOf(r));
  rowLines.erase(rowLines.begin() + row);
  FBkFileNames.erase(FBkFileNames.begin() + row);
  FRows.erase(FRows.begin() + row);
  FFiles.RemoveFile(goneFile);  // already gone is fine

  // Written back only when read afresh under the lock: never over lines we have not seen, nor over an
  // index that cannot be read.
  auto lock = LockInfoRec(FFiles, FConfig.BackupFolder);
  const bool current = lock && ReadInfoFile();
  auto gone = std::find(FInfoFile.begin(), FInfoFile.end(), goneLine);
  if (!goneLine.empty() && gone != FInfoFile.end()) FInfoFile.erase(gone);
  for (size_t i = 0; i < FRows.size(); ++i) {
    auto at = std::find(FInfoFile.begin(), FInfoFile.end(), rowLines[i]);
    FRows[i].InfoLine = size_t(at - FInfoFile.begin());
  }
  if (current) SaveInfoFile();
  return TRestoreOutcome::Deleted;
}

TRestoreOutcome TRestoreCenter::CreateRestorePoint(RestorePointApi& api, const std::u16string& appName) {
  int64_t sequence = 0;
  if (!api.Begin(appName + u" Restore point", sequence)) return TRestoreOutcome::RestorePointFailed;
  if (!api.End(sequence)) return TRestoreOutcome::RestorePointFailed;
  return TRestoreOutcome::RestorePointCreated;
}

TRestoreOutcome TRestoreCenter::ViewSystemRestore(ProgramStarter& programs, const std::u16string& systemFolder) {
  std::u16string tool = JoinFolderName(systemFolder, u"restore\\rstrui.exe");
  if (!FFiles.FileExists(tool)) tool = JoinFolderName(systemFolder, u"rstrui.exe");
  if (!FFiles.FileExists(tool)) return TRestoreOutcome::NoRestoreTool;
  std::u16string folder = tool.substr(0, tool.find_last_of(u"\\/") + 1);
  if (!programs.RunProgram(tool, u"", folder)) return TRestoreOutcome::NoRestoreTool;
  return TRestoreOutcome::RestoreToolStarted;
}
