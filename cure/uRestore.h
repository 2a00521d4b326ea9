#pragma once
// The restore center's state and commands, without any window: the backup list built from "info.rec"
// (newest first, old backups pruned), restoring and deleting a backup, making a restore point and
// starting the system's restore tool. The dialog shows the rows and the message named by each outcome.
#include <functional>
#include <string>
#include <vector>

class CureFiles;
class ProgramStarter;
class RestorePointApi;

// Imports a registry-export file; true only when it was applied.
using RegFileImporter = std::function<bool(const std::u16string& fileName)>;
// The importer of cure/RegUtils.h on the machine's registry and disk.
RegFileImporter SystemRegImporter();

struct TRestoreRow {
  std::u16string DateTime;    // first field of the index line
  int Changes = 0;            // blocks in the backup file
  std::u16string BackupFile;  // full path
  size_t InfoLine = 0;        // position of its line in the index
};

enum class TRestoreOutcome {
  NoSelection,         // "MSGBox.NoRestoreSelected", warning
  Restored,            // "MSGBox.RestoreSuccessed", information
  RestoreFailed,       // "MSGBox.RestoreFailed", warning
  Deleted,             // no message
  NoRestoreTool,       // "MSGBox.RSTRUI", information
  RestoreToolStarted,  // no message
  RestorePointFailed,  // "Cannot create restore point.", error
  RestorePointCreated  // "MSGBox.RestorePointCreated", information
};

// The language key of the message to show for an outcome; empty when none is shown.
std::u16string RestoreMessageKey(TRestoreOutcome outcome);

struct TRestoreCenterConfig {
  std::u16string BackupFolder;
  int MaxBackup = 0;             // "Backup.MaxBackup"; below 1 keeps every backup
  RegFileImporter Importer;
  std::function<void()> ResetTopicStatus;  // marks every topic of the scan engine uncured again
};

class TRestoreCenter {
 public:
  TRestoreCenter(CureFiles& files, TRestoreCenterConfig config);

  // Reads the index, prunes backups beyond the maximum, builds the rows and writes the index back.
  // False when the index could not be written.
  bool Load();
  const std::vector<TRestoreRow>& Rows() const { return FRows; }
  const std::vector<std::u16string>& InfoLines() const { return FInfoFile; }
  const std::vector<std::u16string>& BackupFileNames() const { return FBkFileNames; }

  // `row` < 0 means nothing is selected.
  TRestoreOutcome Restore(int row);
  TRestoreOutcome DeleteBackup(int row);
  TRestoreOutcome CreateRestorePoint(RestorePointApi& api, const std::u16string& appName);
  // `systemFolder` is the Windows system folder.
  TRestoreOutcome ViewSystemRestore(ProgramStarter& programs, const std::u16string& systemFolder);

 private:
  bool ReadInfoFile();  // false when the index is there but cannot be read
  bool SaveInfoFile();

  CureFiles& FFiles;
  TRestoreCenterConfig FConfig;
  std::vector<std::u16string> FInfoFile;
  std::vector<std::u16string> FBkFileNames;
  std::vector<TRestoreRow> FRows;
};
