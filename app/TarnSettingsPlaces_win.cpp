/*
 * Takes the running executable's path and folder and the shell's per-user and common
 * application-data folders; both test hooks stay empty.
 */
#include "app/TarnSettings.h"
#include "sys/Files.h"
#include "sys/RegStrings.h"

TSettingsPlaces ProgramSettingsPlaces() {
  TSettingsPlaces places;
  places.ExeFileName = ExeFileName();
  places.ProgramFolder = ExeFolder();
  places.UserAppData = ShellFolderPath(u"AppData");
  places.CommonAppData = CommonShellFolderPath(u"Common AppData");
  return places;
}
