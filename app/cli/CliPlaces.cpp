/*
 * Resolves the topic database beside the executable and the backup folder, creating the backup
 * folder on every call.
 */
#include "app/cli/CliPlaces.h"

#include "app/TarnSettings.h"
#include "cure/CureFiles.h"
#include "sys/Files.h"
#include "sys/PathUtils.h"

std::u16string DefaultTopicDatabase() { return JoinPath(ExeFolder(), u"data\\topic.db"); }

std::u16string BackupFolder() {
  std::u16string folder = JoinPath(GlobalSettings().UserDataPath(), u"backup");
  SystemCureFiles().CreateFolders(folder);
  return folder;
}
