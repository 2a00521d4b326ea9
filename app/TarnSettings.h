#pragma once
// The settings store: one per process. Reads go through five layers, first hit wins: the engine's
// overwrite list, the user file "setting.dat", the OEM constants "oem.const.dat", the product constants
// "const.dat" and the engine's default list. Writes go to the user file only and are saved at once
// unless inside BeginUpdate/EndUpdate.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/MemIni.h"
#include "app/TextFile.h"
#include "sys/Rect.h"
#include "sys/TextUtils.h"

// Where the store finds its files. The program takes them from the system (ProgramSettingsPlaces);
// tests point them at scratch folders.
struct TSettingsPlaces {
  std::u16string ProgramFolder;  // folder of the constant files, with a trailing backslash
  std::u16string ExeFileName;    // full path of the program; names the data folders
  std::u16string UserAppData;    // the user's application-data folder
  std::u16string CommonAppData;  // the common (all-users) application-data folder
  // Whether the current user may write to a folder; the real access check when empty.
  std::function<bool(std::u16string_view folder)> CanWriteFolder;
  // Current time in seconds since 1970 (for GetRunDays); the system clock when empty.
  std::function<int64_t()> NowSeconds;
};

// The places of the running program: its own folder and the shell folders "AppData" and "Common AppData".
// quellon.exe and quellon-cli.exe beside it get the same answer, so both open the same store.
TSettingsPlaces ProgramSettingsPlaces();

// The engine's two lists take part in every lookup while a global engine exists; the engine registers
// them here when it becomes the global engine and clears them when it goes.
// Each list holds "name=value" lines; the first line of a name counts.
void SetSettingsEngineLists(const TextList* overwrite, const TextList* defaults);

// One INI file read whole into memory and written whole, in the encoding it was read in.
struct TTarnIniFile {
  TMemIni ini;
  TextEncoding encoding = TextEncoding::Ansi;
  std::u16string path;
  // A missing or unreadable file is an empty table.
  void Load(std::u16string file);
  // Throws std::system_error when the file cannot be written. A text the ANSI code page cannot hold is
  // written as UTF-8 instead of losing characters.
  void Save() const;
};

class TTarnSettings {
 public:
  // `fileName` replaces both "setting.dat" and "const.dat" when not empty.
  explicit TTarnSettings(TSettingsPlaces places, std::u16string_view fileName = {});

  bool AllUser() const { return FAllUser; }
  // Chooses the all-users or the current-user folder and (re)opens the user file there.
  void SetAllUser(bool value);
  const std::u16string& UserDataPath() const { return FUserDataPath; }
  const std::u16string& UserDataPathCurrentUser() const { return FUserDataPathCurrentUser; }
  const std::u16string& UserDataPathAllUsers() const { return FUserDataPathAllUsers; }
  const std::u16string& ConstDataPath() const { return FConstDataPath; }
  const std::u16string& ConfigPathWord() const { return FConfigPathWord; }
  std::u16string SettingFilePath() const { return FUserDataPath + FSettingFilename; }
  int RunTimes() const { return FRunTimes; }
  bool NoCache() const { return FNoCache; }
  void SetNoCache(bool value) { FNoCache = value; }

  std::u16string GetSettingString(std::u16string_view name);
  int GetSettingInteger(std::u16string_view name);
  double GetSettingFloat(std::u16string_view name);
  bool GetSettingBool(std::u16string_view name);
  void GetSettingRect(std::u16string_view name, TRect& rect);
  bool GetSettingExists(std::u16string_view name) const;

  void SetSettingstring(std::u16string_view name, std::u16string_view value);
  void SetSettingInteger(std::u16string_view name, int value);
  void SetSettingFloat(std::u16string_view name, double value);
  void SetSettingBool(std::u16string_view name, bool value);
  void SetSettingRect(std::u16string_view name, const TRect& rect);

  bool GetMessageShowAgainFlag(int number) const;
  void SetMessageShowAgainFlag(int number, bool value);
  int GetMessageShowAgainResult(int number) const;
  void SetMessageShowAgainResult(int number, int value);
  void ClearShowAgainFlag();

  bool IsAllUserFlagExists() const;
  bool GetAllUserFlag() const;
  void SetAllUserFlag(bool value);
  bool IsAllUserPathWriteable();

  int GetRunDays() const;
  std::u16string SlowGetLanguageString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view fallback);

  void UpdateSettingINI();
  void BeginUpdate() { FUpdating = true; }
  void EndUpdate();

  // Text form of floats as stored in the files.
  static std::u16string FloatToText(double value, char16_t decimalSeparator);
  static double TextToFloat(std::u16string_view text, char16_t decimalSeparator);

 private:
  using IniFile = TTarnIniFile;
  void OpenUserFile();
  void SaveUserFile();
  std::u16string UserFlagPath() const { return FUserDataPathCurrentUser + u"UserFlag.ini"; }

  TSettingsPlaces FPlaces;
  bool FAllUser = false;
  IniFile FConstValueIni;
  IniFile FOemValueIni;
  std::optional<IniFile> FSettingIni;
  std::u16string FConstDataPath;
  std::u16string FUserDataPath;
  std::u16string FUserDataPathCurrentUser;
  std::u16string FUserDataPathAllUsers;
  int FRunTimes = 0;
  bool FUpdating = false;
  std::u16string FConfigPathWord;
  std::u16string FSettingFilename;
  std::u16string FConstFilename;
  bool FNoCache = false;
};

// The process's store, created on first use with the program's places (ProgramSettingsPlaces).
// Both programs call this and so open the same files.
TTarnSettings& GlobalSettings(std::u16string_view fileName = {});
bool GlobalSettingsExists();
// Destroys the store (after the message loop). Nothing is saved: every change was saved when made.
void FreeGlobalSettings();
// Installs a store built elsewhere (tests); returns the one it replaces.
std::unique_ptr<TTarnSettings> SetGlobalSettings(std::unique_ptr<TTarnSettings> settings);

// The store as the programs open it: quellon.exe and quellon-cli.exe call this and get the same
// constant files beside the program and the same user data folder.
inline TTarnSettings& OpenGlobalSettingsForProgram() { return GlobalSettings(); }
