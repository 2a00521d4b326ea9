// quellon-cli backups / restore: the restore center's list and restore, without its window.
#include "app/TarnSettings.h"
#include "app/cli/CliArgs.h"
#include "app/cli/CliCommands.h"
#include "app/cli/CliOutput.h"
#include "app/cli/CliPlaces.h"
#include "cure/CureFiles.h"
#include "cure/uRestore.h"
#include "sys/Json.h"
#include "sys/Text.h"

namespace {

TRestoreCenter OpenRestoreCenter() {
  TRestoreCenterConfig config;
  config.BackupFolder = BackupFolder();
  config.MaxBackup = GlobalSettings().GetSettingInteger(u"Backup.MaxBackup");
  config.Importer = SystemRegImporter();
  config.ResetTopicStatus = [] {};  // no scan engine lives between runs of the console tool
  return TRestoreCenter(SystemCureFiles(), config);
}

}  // namespace

int CmdBackups(const CliWords& words) {
  CliArgs args(words, {}, {u"json"});
  if (!args.Ok() || !args.Positional().empty()) return UsageError(args.Ok() ? u"backups takes no words" : args.Error());
  TRestoreCenter center = OpenRestoreCenter();
  center.Load();
  if (args.Flag(u"json")) {
    JsonWriter json(true);
    json.BeginObject().Field(u"BackupFolder", BackupFolder()).Key(u"backups").BeginArray();
    for (const auto& row : center.Rows())
      json.BeginObject()
          .Field(u"DateTime", row.DateTime)
          .Field(u"Changes", int64_t(row.Changes))
          .Field(u"BackupFile", row.BackupFile)
          .EndObject();
    json.EndArray().EndObject();
    OutUtf8(json.Text());
    return kExitOk;
  }
  if (center.Rows().empty()) Out(u"no backups in " + BackupFolder() + u"\n");
  for (const auto& row : center.Rows())
    Out(row.DateTime + u"  " + IntToText(row.Changes) + u" changes  " + row.BackupFile + u"\n");
  return kExitOk;
}

int CmdRestore(const CliWords& words) {
  CliArgs args(words, {}, {u"latest"});
  if (!args.Ok()) return UsageError(args.Error());
  bool latest = args.Flag(u"latest");
  if (latest == (args.Positional().size() == 1) || args.Positional().size() > 1)
    return UsageError(u"usage: restore FILE|--latest");
  TRestoreCenter center = OpenRestoreCenter();
  center.Load();
  int row = -1;
  if (latest) {
    if (center.Rows().empty()) {
      Err(u"quellon-cli: there is no backup to restore\n");
      return kExitProblems;
    }
    row = 0;  // newest first
  } else {
    const std::u16string& wanted = args.Positional()[0];
    for (size_t i = 0; i < center.Rows().size(); ++i) {
      const auto& file = center.Rows()[i].BackupFile;
      if (SameText(file, wanted) || SameText(NameOfPath(file), wanted)) row = int(i);
    }
    if (row < 0) {
      // A file outside the index (copied from elsewhere) is imported as it is.
      if (!SystemCureFiles().FileExists(wanted)) {
        Err(u"quellon-cli: no such backup: " + wanted + u"\n");
        return kExitUsage;
      }
      bool ok = SystemRegImporter()(wanted);
      Out((ok ? u"restored " : u"restore failed: ") + wanted + u"\n");
      return ok ? kExitOk : kExitProblems;
    }
  }
  std::u16string file = center.Rows()[row].BackupFile;
  TRestoreOutcome outcome = center.Restore(row);
  bool ok = outcome == TRestoreOutcome::Restored;
  Out((ok ? u"restored " : u"restore failed: ") + file + u"\n");
  return ok ? kExitOk : kExitProblems;
}
