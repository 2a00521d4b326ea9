/*
 * Implements the layered settings store, the INI file wrapper it reads and writes through, and the
 * process's single store. Construction loads the product and OEM constant files first, so the
 * config folder name and the all-users choice can be read from them before any user file exists.
 * SetAllUser then opens the user file, and only after that does the user layer take part in
 * lookups. Writes go into the in-memory user table and are saved at once unless FUpdating is set,
 * in which case EndUpdate or UpdateSettingINI saves them.
 */
#include "app/TarnSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/TarnDebug.h"
#include "app/TarnFiles.h"
#include "sys/Text.h"

namespace {
// Section names: ordinary settings live under "setting" and the show-again answers under the other
// two, so erasing those sections leaves ordinary settings alone.
constexpr std::u16string_view kSetting = u"setting";
constexpr std::u16string_view kShowAgain = u"ShowAgain";
constexpr std::u16string_view kShowAgainResult = u"ShowAgainModuleResult";

// Borrowed, not owned: each store reads these pointers on every lookup, so the lists must stay
// alive until replaced, and a null pointer skips that layer.
const TextList* g_overwrite = nullptr;
const TextList* g_defaults = nullptr;

// Appends a backslash unless the path already ends in either separator; an empty path stays empty,
// e.g. "C:\Data" becomes "C:\Data\".
std::u16string WithBackslash(std::u16string path) {
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  return path;
}

// Drops one trailing separator but keeps a one-character path such as "\" whole.
std::u16string WithoutBackslash(std::u16string path) {
  if (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

// The first line of that name in an engine list.
bool FindInList(const TextList* list, std::u16string_view name, std::u16string& value) {
  // A missing list or name reports not found and leaves `value` untouched.
  if (!list) return false;
  int i = IndexOfName(*list, name);
  if (i < 0) return false;
  value = ValueOfLine((*list)[size_t(i)]);
  return true;
}
}  // namespace

void SetSettingsEngineLists(const TextList* overwrite, const TextList* defaults) {
  g_overwrite = overwrite;
  g_defaults = defaults;
}

// ---- files ----

void TTarnIniFile::Load(std::u16string file) {
  path = std::move(file);
  std::string bytes;
  // Reset to ANSI first, so a file that cannot be read is later saved as ANSI rather than in the
  // encoding of an earlier load.
  encoding = TextEncoding::Ansi;
  if (tarnio::ReadFileBytes(path, bytes))
    ini.LoadFromText(DecodeTextBytes(bytes, &encoding));
  else
    ini.Clear();
}

void TTarnIniFile::Save() const {
  std::u16string text = ini.ToText();
  // A value the ANSI code page cannot hold would come back as "?"; such a file moves to UTF-8.
  TextEncoding form = encoding == TextEncoding::Ansi && !FitsAnsi(text) ? TextEncoding::Utf8 : encoding;
  tarnio::WriteFileBytes(path, EncodeTextBytes(text, form));
}

// ---- construction ----

TTarnSettings::TTarnSettings(TSettingsPlaces places, std::u16string_view fileName) : FPlaces(std::move(places)) {
  // A custom name serves all three files, e.g. "x.dat" gives user file "x.dat", constants "x.dat"
  // and OEM constants "oem.x.dat".
  FSettingFilename = fileName.empty() ? u"setting.dat" : std::u16string(fileName);
  FConstFilename = fileName.empty() ? u"const.dat" : std::u16string(fileName);

  FConstDataPath = WithBackslash(FPlaces.ProgramFolder);
  FConstValueIni.Load(FConstDataPath + FConstFilename);
  FOemValueIni.Load(FConstDataPath + u"oem." + FConstFilename);

  // FSettingIni is still empty here, so App.ConfigPath comes only from the engine lists and the
  // constant files.
  FConfigPathWord = GetSettingString(u"App.ConfigPath");
  if (FConfigPathWord.empty()) {
    FConfigPathWord = FPlaces.ExeFileName;
    // Without it the program path becomes the folder name, e.g. "C:\Apps\x.exe" becomes
    // "C__Apps_x.exe".
    for (auto& c : FConfigPathWord)
      if (c == u'\\' || c == u':' || c == u'/') c = u'_';
  }
  FUserDataPathCurrentUser = WithBackslash(WithBackslash(FPlaces.UserAppData) + FConfigPathWord);
  FUserDataPathAllUsers = WithBackslash(WithBackslash(FPlaces.CommonAppData) + FConfigPathWord);

  // A nonzero Setting.NoAllUser picks the current-user folder and never touches the flag file.
  // Otherwise a stored all-users flag is turned off when the common folder is not writable, a
  // missing flag is written from the writability test, and the folder then follows the flag as
  // reread from disk.
  if (SafeStrToInt(GetSettingString(u"Setting.NoAllUser"), 0) != 0) {
    SetAllUser(false);
  } else {
    if (IsAllUserFlagExists()) {
      if (GetAllUserFlag() && !IsAllUserPathWriteable()) SetAllUserFlag(false);
    } else {
      SetAllUserFlag(IsAllUserPathWriteable());
    }
    SetAllUser(GetAllUserFlag());
  }

  // Read after SetAllUser so the count belongs to the chosen user file; the increment is saved at
  // once because FUpdating is still false.
  FRunTimes = GetSettingInteger(u"RunTimes");
  SetSettingInteger(u"RunTimes", FRunTimes + 1);
}

void TTarnSettings::SetAllUser(bool value) {
  FAllUser = value;
  std::u16string folder = value ? FUserDataPathAllUsers : FUserDataPathCurrentUser;
  // ForceFolder creates the folder if needed; the long form of its path becomes FUserDataPath.
  tarnio::ForceFolder(folder);
  FUserDataPath = WithBackslash(tarnio::LongPathName(folder));
  // The old table is dropped before switching, so between here and OpenUserFile lookups skip the
  // user layer; a missing user file is created before it is loaded.
  FSettingIni.reset();
  if (!tarnio::FileExists(SettingFilePath())) tarnio::CreatePlaceholderFile(SettingFilePath());
  OpenUserFile();
}

void TTarnSettings::OpenUserFile() {
  // emplace replaces the whole table, so writes not yet saved inside BeginUpdate are lost.
  FSettingIni.emplace();
  FSettingIni->Load(SettingFilePath());
}

void TTarnSettings::SaveUserFile() {
  if (FSettingIni) FSettingIni->Save();
}

// ---- lookups ----

std::u16string TTarnSettings::GetSettingString(std::u16string_view name) {
  std::u16string value;
  if (FindInList(g_overwrite, name, value)) return value;
  if (FSettingIni) {
    // With FNoCache the user file is reloaded from disk on every read, which also discards unsaved
    // in-memory writes.
    if (FNoCache) OpenUserFile();
    if (FSettingIni->ini.Find(kSetting, name, value)) return value;
  }
  if (FOemValueIni.ini.Find(kSetting, name, value)) return value;
  if (FConstValueIni.ini.Find(kSetting, name, value)) return value;
  if (FindInList(g_defaults, name, value)) return value;
  // A name found with an empty value stops the search earlier; only a miss in every layer reaches
  // this log and the empty result.
  TarnDebugLog(u"TarnSettings", u"Setting Not Found :" + std::u16string(name));
  return {};
}

bool TTarnSettings::GetSettingExists(std::u16string_view name) const {
  std::u16string value;
  // Same layer order as GetSettingString, but the user file is never reloaded here, even with
  // FNoCache, and nothing is logged.
  return (FindInList(g_overwrite, name, value)) || (FSettingIni && FSettingIni->ini.Find(kSetting, name, value)) ||
         FOemValueIni.ini.Find(kSetting, name, value) || FConstValueIni.ini.Find(kSetting, name, value) ||
         (FindInList(g_defaults, name, value));
}

// Missing or non-numeric text gives the fallback 0 passed to SafeStrToInt.
int TTarnSettings::GetSettingInteger(std::u16string_view name) { return SafeStrToInt(GetSettingString(name), 0); }

double TTarnSettings::GetSettingFloat(std::u16string_view name) {
  return TextToFloat(GetSettingString(name), tarnio::LocaleDecimalSeparator());
}

// Any nonzero integer is true; a missing setting reads as false.
bool TTarnSettings::GetSettingBool(std::u16string_view name) { return GetSettingInteger(name) != 0; }

void TTarnSettings::GetSettingRect(std::u16string_view name, TRect& rect) {
  TextToRect(GetSettingString(name), rect);
}

// ---- writes ----

void TTarnSettings::SetSettingstring(std::u16string_view name, std::u16string_view value) {
  // Before the user file is open a write is silently dropped.
  if (!FSettingIni) return;
  FSettingIni->ini.WriteString(kSetting, name, value);
  if (!FUpdating) SaveUserFile();
}

void TTarnSettings::SetSettingInteger(std::u16string_view name, int value) { SetSettingstring(name, IntToText(value)); }

void TTarnSettings::SetSettingFloat(std::u16string_view name, double value) {
  // Uses the same locale separator as GetSettingFloat so the text reads back, e.g. 1.5 is stored
  // as "1,5" under a comma locale.
  SetSettingstring(name, FloatToText(value, tarnio::LocaleDecimalSeparator()));
}

void TTarnSettings::SetSettingBool(std::u16string_view name, bool value) { SetSettingstring(name, value ? u"1" : u"0"); }

void TTarnSettings::SetSettingRect(std::u16string_view name, const TRect& rect) {
  SetSettingstring(name, RectToText(rect));
}

// Saves even while FUpdating is set.
void TTarnSettings::UpdateSettingINI() { SaveUserFile(); }

void TTarnSettings::EndUpdate() {
  // A flag, not a counter: one EndUpdate ends any number of BeginUpdate calls and saves once.
  FUpdating = false;
  SaveUserFile();
}

// ---- show-again answers ----

bool TTarnSettings::GetMessageShowAgainFlag(int number) const {
  // Read from the user file only, never from the constant layers; no user file or no entry means
  // show again.
  if (!FSettingIni) return true;
  std::u16string value;
  if (!FSettingIni->ini.Find(kShowAgain, IntToText(number), value)) return true;
  return SafeStrToInt(value, 1) != 0;
}

void TTarnSettings::SetMessageShowAgainFlag(int number, bool value) {
  if (!FSettingIni) return;
  FSettingIni->ini.WriteString(kShowAgain, IntToText(number), value ? u"1" : u"0");
  if (!FUpdating) SaveUserFile();
}

int TTarnSettings::GetMessageShowAgainResult(int number) const {
  // Falls back to 1 when the user file, the entry or a number is missing.
  if (!FSettingIni) return 1;
  std::u16string value;
  if (!FSettingIni->ini.Find(kShowAgainResult, IntToText(number), value)) return 1;
  return SafeStrToInt(value, 1);
}

void TTarnSettings::SetMessageShowAgainResult(int number, int value) {
  if (!FSettingIni) return;
  FSettingIni->ini.WriteString(kShowAgainResult, IntToText(number), IntToText(value));
  if (!FUpdating) SaveUserFile();
}

void TTarnSettings::ClearShowAgainFlag() {
  if (!FSettingIni) return;
  // Erasing both sections resets every message's flag and stored answer together.
  FSettingIni->ini.EraseSection(kShowAgain);
  FSettingIni->ini.EraseSection(kShowAgainResult);
  if (!FUpdating) SaveUserFile();
}

// ---- all-users decision ----

bool TTarnSettings::IsAllUserFlagExists() const {
  // The flag file sits in the current-user folder whichever folder is active, and is read fresh on
  // each call.
  IniFile flags;
  flags.Load(UserFlagPath());
  return flags.ini.ValueExists(u"Flag", u"AllUsers");
}

bool TTarnSettings::GetAllUserFlag() const {
  IniFile flags;
  flags.Load(UserFlagPath());
  // A missing or unparsable flag counts as all users ("1").
  return SafeStrToInt(flags.ini.ReadString(u"Flag", u"AllUsers", u"1"), 1) != 0;
}

void TTarnSettings::SetAllUserFlag(bool value) {
  // The folder is created first because Save writes into it and throws when it cannot.
  tarnio::ForceFolder(FUserDataPathCurrentUser);
  IniFile flags;
  flags.Load(UserFlagPath());
  flags.ini.WriteString(u"Flag", u"AllUsers", value ? u"1" : u"0");
  flags.Save();
}

bool TTarnSettings::IsAllUserPathWriteable() {
  try {
    // Creates the common folder as a side effect; any exception from the checks counts as not
    // writable.
    if (!tarnio::ForceFolder(FUserDataPathAllUsers)) return false;
    return FPlaces.CanWriteFolder ? FPlaces.CanWriteFolder(FUserDataPathAllUsers)
                                  : tarnio::HasWriteAccess(FUserDataPathAllUsers);
  } catch (...) {
    return false;
  }
}

// ---- run days and language file ----

int TTarnSettings::GetRunDays() const {
  // Takes the largest whole-day age among the three folders; llabs keeps a future creation time
  // from going negative. E.g. 10 days and 5 hours is 882000 s, / 86400 = 10. Folders without a
  // creation time are skipped, so none gives 0.
  int64_t now = FPlaces.NowSeconds ? FPlaces.NowSeconds() : tarnio::NowSeconds();
  int best = 0;
  for (const auto& folder : {WithoutBackslash(FConstDataPath), FUserDataPathCurrentUser, FUserDataPathAllUsers}) {
    if (auto created = tarnio::CreationTime(folder)) {
      int64_t days = std::llabs(now - *created) / 86400;
      if (days > best) best = int(std::min<int64_t>(days, INT32_MAX));
    }
  }
  return best;
}

std::u16string TTarnSettings::SlowGetLanguageString(std::u16string_view section, std::u16string_view key,
                                                    std::u16string_view fallback) {
  // Language.Force overrides Language, and the file is loaded anew on every call, e.g.
  // Path.Languages "Lang" and language "English" read ConstDataPath + "Lang\English.lan".
  std::u16string language = GetSettingString(u"Language.Force");
  if (language.empty()) language = GetSettingString(u"Language");
  IniFile file;
  file.Load(FConstDataPath + GetSettingString(u"Path.Languages") + u"\\" + language + u".lan");
  return file.ini.ReadString(section, key, fallback);
}

// ---- text forms ----

std::u16string TTarnSettings::FloatToText(double value, char16_t decimalSeparator) {
  char buffer[64];
  // %.15G gives up to 15 significant digits with an upper-case exponent, e.g. 0.1 gives "0.1" and
  // 1e20 gives "1E+20"; the point is then swapped for the separator.
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::u16string text = Utf8ToUtf16(buffer);
  for (auto& c : text)
    if (c == u'.') c = decimalSeparator;
  return text;
}

double TTarnSettings::TextToFloat(std::u16string_view text, char16_t decimalSeparator) {
  std::string s;
  // After trimming, the separator becomes '.', while a literal '.' that is not the separator or
  // any non-ASCII character gives 0; e.g. with ',' "1,5" gives 1.5 but "1.5" gives 0.
  for (char16_t c : Trim(text)) {
    if (c == decimalSeparator) s += '.';
    else if (c < 0x80 && c != u'.') s += char(c);
    else return 0;
  }
  // Only digits, signs, 'e' and '.' may pass, which keeps strtod from reading "inf", "nan" or hex
  // forms; a partial parse or an infinite value such as "1e999" also gives 0.
  if (s.empty() || s.find_first_not_of("0123456789+-eE.") != std::string::npos) return 0;
  char* end = nullptr;
  double value = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(value)) return 0;
  return value;
}

// ---- the process's store ----

namespace {
// Function-local static, so the slot exists from first use until static destruction.
std::unique_ptr<TTarnSettings>& GlobalSlot() {
  static std::unique_ptr<TTarnSettings> settings;
  return settings;
}
}  // namespace

TTarnSettings& GlobalSettings(std::u16string_view fileName) {
  auto& slot = GlobalSlot();
  // `fileName` matters only when the store is first built; later calls return the existing one and
  // ignore it.
  if (!slot) slot = std::make_unique<TTarnSettings>(ProgramSettingsPlaces(), fileName);
  return *slot;
}

bool GlobalSettingsExists() { return GlobalSlot() != nullptr; }

// A later GlobalSettings call builds a new store, rereading the files and counting another run.
void FreeGlobalSettings() { GlobalSlot().reset(); }

std::unique_ptr<TTarnSettings> SetGlobalSettings(std::unique_ptr<TTarnSettings> settings) {
  // Swapping hands the old store, possibly null, back to the caller; passing null empties the
  // slot.
  std::swap(GlobalSlot(), settings);
  return settings;
}
