#include "app/TarnSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/TarnDebug.h"
#include "app/TarnFiles.h"
#include "sys/Text.h"

namespace {
constexpr std::u16string_view kSetting = u"setting";
constexpr std::u16string_view kShowAgain = u"ShowAgain";
constexpr std::u16string_view kShowAgainResult = u"ShowAgainModuleResult";

const TNameValueList* g_overwrite = nullptr;
const TNameValueList* g_defaults = nullptr;

std::u16string WithBackslash(std::u16string path) {
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  return path;
}

std::u16string WithoutBackslash(std::u16string path) {
  if (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

// Decimal integer; surrounding blanks allowed, "$" or "0x" for hexadecimal; anything else gives the
// fallback, as does a value out of range.
int ParseInt(std::u16string_view text, int fallback) {
  std::string s = Utf16ToUtf8(Trim(text));
  if (s.empty()) return fallback;
  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return fallback;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    int digit = -1;
    char c = s[i];
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return fallback;
    value = value * base + digit;
    if (value > int64_t(UINT32_MAX) + 1) return fallback;
  }
  if (negative) value = -value;
  if (base == 16 && !negative && value <= int64_t(UINT32_MAX)) return int(uint32_t(value));
  if (value < INT32_MIN || value > INT32_MAX) return fallback;
  return int(value);
}
}  // namespace

void SetSettingsEngineLists(const TNameValueList* overwrite, const TNameValueList* defaults) {
  g_overwrite = overwrite;
  g_defaults = defaults;
}

// ---- files ----

void TTarnIniFile::Load(std::u16string file) {
  path = std::move(file);
  std::string bytes;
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
  FSettingFilename = fileName.empty() ? u"setting.dat" : std::u16string(fileName);
  FConstFilename = fileName.empty() ? u"const.dat" : std::u16string(fileName);

  FConstDataPath = WithBackslash(FPlaces.ProgramFolder);
  FConstValueIni.Load(FConstDataPath + FConstFilename);
  FOemValueIni.Load(FConstDataPath + u"oem." + FConstFilename);

  FConfigPathWord = GetSettingString(u"App.ConfigPath");
  if (FConfigPathWord.empty()) {
    FConfigPathWord = FPlaces.ExeFileName;
    for (auto& c : FConfigPathWord)
      if (c == u'\\' || c == u':' || c == u'/') c = u'_';
  }
  FUserDataPathCurrentUser = WithBackslash(WithBackslash(FPlaces.UserAppData) + FConfigPathWord);
  FUserDataPathAllUsers = WithBackslash(WithBackslash(FPlaces.CommonAppData) + FConfigPathWord);

  if (ParseInt(GetSettingString(u"Setting.NoAllUser"), 0) != 0) {
    SetAllUser(false);
  } else {
    if (IsAllUserFlagExists()) {
      if (GetAllUserFlag() && !IsAllUserPathWriteable()) SetAllUserFlag(false);
    } else {
      SetAllUserFlag(IsAllUserPathWriteable());
    }
    SetAllUser(GetAllUserFlag());
  }

  FRunTimes = GetSettingInteger(u"RunTimes");
  SetSettingInteger(u"RunTimes", FRunTimes + 1);
}

void TTarnSettings::SetAllUser(bool value) {
  FAllUser = value;
  std::u16string folder = value ? FUserDataPathAllUsers : FUserDataPathCurrentUser;
  tarnio::ForceFolder(folder);
  FUserDataPath = WithBackslash(tarnio::LongPathName(folder));
  FSettingIni.reset();
  if (!tarnio::FileExists(SettingFilePath())) tarnio::CreatePlaceholderFile(SettingFilePath());
  OpenUserFile();
}

void TTarnSettings::OpenUserFile() {
  FSettingIni.emplace();
  FSettingIni->Load(SettingFilePath());
}

void TTarnSettings::SaveUserFile() {
  if (FSettingIni) FSettingIni->Save();
}

// ---- lookups ----

std::u16string TTarnSettings::GetSettingString(std::u16string_view name) {
  std::u16string value;
  if (g_overwrite && g_overwrite->Find(name, value)) return value;
  if (FSettingIni) {
    if (FNoCache) OpenUserFile();
    if (FSettingIni->ini.Find(kSetting, name, value)) return value;
  }
  if (FOemValueIni.ini.Find(kSetting, name, value)) return value;
  if (FConstValueIni.ini.Find(kSetting, name, value)) return value;
  if (g_defaults && g_defaults->Find(name, value)) return value;
  TarnDebugLog(u"TarnSettings", u"Setting Not Found :" + std::u16string(name));
  return {};
}

bool TTarnSettings::GetSettingExists(std::u16string_view name) const {
  std::u16string value;
  return (g_overwrite && g_overwrite->Find(name, value)) || (FSettingIni && FSettingIni->ini.Find(kSetting, name, value)) ||
         FOemValueIni.ini.Find(kSetting, name, value) || FConstValueIni.ini.Find(kSetting, name, value) ||
         (g_defaults && g_defaults->Find(name, value));
}

int TTarnSettings::GetSettingInteger(std::u16string_view name) { return ParseInt(GetSettingString(name), 0); }

double TTarnSettings::GetSettingFloat(std::u16string_view name) {
  return TextToFloat(GetSettingString(name), tarnio::LocaleDecimalSeparator());
}

bool TTarnSettings::GetSettingBool(std::u16string_view name) { return GetSettingInteger(name) != 0; }

void TTarnSettings::GetSettingRect(std::u16string_view name, TTarnRect& rect) {
  TextToRect(GetSettingString(name), rect);
}

// ---- writes ----

void TTarnSettings::SetSettingstring(std::u16string_view name, std::u16string_view value) {
  if (!FSettingIni) return;
  FSettingIni->ini.WriteString(kSetting, name, value);
  if (!FUpdating) SaveUserFile();
}

void TTarnSettings::SetSettingInteger(std::u16string_view name, int value) { SetSettingstring(name, IntToText(value)); }

void TTarnSettings::SetSettingFloat(std::u16string_view name, double value) {
  SetSettingstring(name, FloatToText(value, tarnio::LocaleDecimalSeparator()));
}

void TTarnSettings::SetSettingBool(std::u16string_view name, bool value) { SetSettingstring(name, value ? u"1" : u"0"); }

void TTarnSettings::SetSettingRect(std::u16string_view name, const TTarnRect& rect) {
  SetSettingstring(name, RectToText(rect));
}

void TTarnSettings::UpdateSettingINI() { SaveUserFile(); }

void TTarnSettings::EndUpdate() {
  FUpdating = false;
  SaveUserFile();
}

// ---- show-again answers ----

bool TTarnSettings::GetMessageShowAgainFlag(int number) const {
  if (!FSettingIni) return true;
  std::u16string value;
  if (!FSettingIni->ini.Find(kShowAgain, IntToText(number), value)) return true;
  return ParseInt(value, 1) != 0;
}

void TTarnSettings::SetMessageShowAgainFlag(int number, bool value) {
  if (!FSettingIni) return;
  FSettingIni->ini.WriteString(kShowAgain, IntToText(number), value ? u"1" : u"0");
  if (!FUpdating) SaveUserFile();
}

int TTarnSettings::GetMessageShowAgainResult(int number) const {
  if (!FSettingIni) return 1;
  std::u16string value;
  if (!FSettingIni->ini.Find(kShowAgainResult, IntToText(number), value)) return 1;
  return ParseInt(value, 1);
}

void TTarnSettings::SetMessageShowAgainResult(int number, int value) {
  if (!FSettingIni) return;
  FSettingIni->ini.WriteString(kShowAgainResult, IntToText(number), IntToText(value));
  if (!FUpdating) SaveUserFile();
}

void TTarnSettings::ClearShowAgainFlag() {
  if (!FSettingIni) return;
  FSettingIni->ini.EraseSection(kShowAgain);
  FSettingIni->ini.EraseSection(kShowAgainResult);
  if (!FUpdating) SaveUserFile();
}

// ---- all-users decision ----

bool TTarnSettings::IsAllUserFlagExists() const {
  IniFile flags;
  flags.Load(UserFlagPath());
  return flags.ini.ValueExists(u"Flag", u"AllUsers");
}

bool TTarnSettings::GetAllUserFlag() const {
  IniFile flags;
  flags.Load(UserFlagPath());
  return ParseInt(flags.ini.ReadString(u"Flag", u"AllUsers", u"1"), 1) != 0;
}

void TTarnSettings::SetAllUserFlag(bool value) {
  tarnio::ForceFolder(FUserDataPathCurrentUser);
  IniFile flags;
  flags.Load(UserFlagPath());
  flags.ini.WriteString(u"Flag", u"AllUsers", value ? u"1" : u"0");
  flags.Save();
}

bool TTarnSettings::IsAllUserPathWriteable() {
  try {
    if (!tarnio::ForceFolder(FUserDataPathAllUsers)) return false;
    return FPlaces.CanWriteFolder ? FPlaces.CanWriteFolder(FUserDataPathAllUsers)
                                  : tarnio::HasWriteAccess(FUserDataPathAllUsers);
  } catch (...) {
    return false;
  }
}

// ---- run days and language file ----

int TTarnSettings::GetRunDays() const {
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
  std::u16string language = GetSettingString(u"Language.Force");
  if (language.empty()) language = GetSettingString(u"Language");
  IniFile file;
  file.Load(FConstDataPath + GetSettingString(u"Path.Languages") + u"\\" + language + u".lan");
  return file.ini.ReadString(section, key, fallback);
}

// ---- text forms ----

std::u16string TTarnSettings::RectToText(const TTarnRect& rect) {
  return IntToText(rect.Left) + u"," + IntToText(rect.Top) + u"," + IntToText(rect.Right) + u"," +
         IntToText(rect.Bottom);
}

void TTarnSettings::TextToRect(std::u16string_view text, TTarnRect& rect) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u',') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (text.empty() || parts.size() != 4) return;
  rect = TTarnRect{ParseInt(parts[0], 0), ParseInt(parts[1], 0), ParseInt(parts[2], 0), ParseInt(parts[3], 0)};
}

std::u16string TTarnSettings::FloatToText(double value, char16_t decimalSeparator) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::u16string text = Utf8ToUtf16(buffer);
  for (auto& c : text)
    if (c == u'.') c = decimalSeparator;
  return text;
}

double TTarnSettings::TextToFloat(std::u16string_view text, char16_t decimalSeparator) {
  std::string s;
  for (char16_t c : Trim(text)) {
    if (c == decimalSeparator) s += '.';
    else if (c < 0x80 && c != u'.') s += char(c);
    else return 0;
  }
  if (s.empty() || s.find_first_not_of("0123456789+-eE.") != std::string::npos) return 0;
  char* end = nullptr;
  double value = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(value)) return 0;
  return value;
}

// ---- the process's store ----

namespace {
std::unique_ptr<TTarnSettings>& GlobalSlot() {
  static std::unique_ptr<TTarnSettings> settings;
  return settings;
}
}  // namespace

TTarnSettings& GlobalSettings(std::u16string_view fileName) {
  auto& slot = GlobalSlot();
  if (!slot) slot = std::make_unique<TTarnSettings>(ProgramSettingsPlaces(), fileName);
  return *slot;
}

bool GlobalSettingsExists() { return GlobalSlot() != nullptr; }

void FreeGlobalSettings() { GlobalSlot().reset(); }

std::unique_ptr<TTarnSettings> SetGlobalSettings(std::unique_ptr<TTarnSettings> settings) {
  std::swap(GlobalSlot(), settings);
  return settings;
}
