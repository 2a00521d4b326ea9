// quellon-cli backups / restore: the restore center's list and restore, without its window.
#include "app/TarnSettings.h"
#include "app/cli/CliCommands.h"
#include "app/cli/CliOutput.h"
#include "app/cli/CliPlaces.h"
#include "cure/CureFiles.h"
#include "cure/uRestore.h"
#include "sys/Json.h"
#include "sys/Text.h"

namespace {

// Builds a fresh center from the current settings on each call. Rows() reflects the backups only
// after Load(). Topic status is not reset, because no engine exists in this process.
TRestoreCenter OpenRestoreCenter() {
  TRestoreCenterConfig config;
  config.BackupFolder = BackupFolder();
  config.MaxBackup = GlobalSettings().GetSettingInteger(u"Backup.MaxBackup");
  config.Importer = SystemRegImporter();
  config.ResetTopicStatus = [] {};  // no scan engine lives between runs of the console tool
  return TRestoreCenter(SystemCureFiles(), config);
}

}  // namespace

// Options are validated before the center is opened, so a wrong argument never touches the backup
// folder. In the JSON form, Changes is widened to int64_t for the writer, and BackupFolder() is
// called again, which also creates the folder if it is missing.
int CmdBackups(CliArgs& args) {
  bool json = TakeFlag(args, u"--json");
  if (int rc = RejectRest(u"backups", args)) return rc;
  TRestoreCenter center = OpenRestoreCenter();
  center.Load();
  if (json) {
    JsonWriter writer(true);
    writer.BeginObject().Field(u"BackupFolder", BackupFolder()).Key(u"backups").BeginArray();
    for (const auto& row : center.Rows())
      writer.BeginObject()
          .Field(u"DateTime", row.DateTime)
          .Field(u"Changes", int64_t(row.Changes))
          .Field(u"BackupFile", row.BackupFile)
          .EndObject();
    writer.EndArray().EndObject();
    WriteOutUtf8(writer.Text());
    return kExitOk;
  }
  if (center.Rows().empty()) WriteOut(u"no backups in " + BackupFolder() + u"\n");
  for (const auto& row : center.Rows())
    WriteOut(row.DateTime + u"  " + IntToText(row.Changes) + u" changes  " + row.BackupFile + u"\n");
  return kExitOk;
}

// "--latest" takes no other argument. Without it, exactly one non-empty argument that does not
// start with "-" must name the backup.
int CmdRestore(CliArgs& args) {
  bool latest = TakeFlag(args, u"--latest");
  if (latest && !args.empty()) return RejectRest(u"restore", args);
  if (!latest && (args.size() != 1 || args[0].empty() || args[0][0] == u'-'))
    return UsageError(u"restore", u"name one backup file, or --latest");
  TRestoreCenter center = OpenRestoreCenter();
  center.Load();
  int row = -1;
  if (latest) {
    if (center.Rows().empty()) {
      WriteErr(u"quellon-cli restore: there is no backup to restore\n");
      return kExitFailed;
    }
    row = 0;  // newest first
  } else {
    const std::u16string& wanted = args[0];
    // A row matches by its full path or by its file name alone. The loop keeps scanning, so when
    // several rows match, the last one wins.
    for (size_t i = 0; i < center.Rows().size(); ++i) {
      const auto& file = center.Rows()[i].BackupFile;
      if (SameText(file, wanted) || SameText(NameOfPath(file), wanted)) row = int(i);
    }
    if (row < 0) {
      // A file outside the index (copied from elsewhere) is imported as it is.
      if (!SystemCureFiles().FileExists(wanted)) {
        return UsageError(u"restore", u"no such backup: " + wanted);
      }
      bool ok = SystemRegImporter()(wanted);
      WriteOut((ok ? u"restored " : u"restore failed: ") + wanted + u"\n");
      return ok ? kExitOk : kExitFailed;
    }
  }
  std::u16string file = center.Rows()[row].BackupFile;
  TRestoreOutcome outcome = center.Restore(row);
  // Only the Restored outcome counts as success; every other outcome gives exit code 1.
  bool ok = outcome == TRestoreOutcome::Restored;
  WriteOut((ok ? u"restored " : u"restore failed: ") + file + u"\n");
  return ok ? kExitOk : kExitFailed;
}
