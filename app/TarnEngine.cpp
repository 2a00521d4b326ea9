/*
 * Holds the GUI program's shared state around the settings: texts from LanguageData, captions from
 * SkinData, message dialogs, the title, update starts, page URLs and a download cache. The first
 * engine constructed becomes the global one and lends its SettingOverwrite and SettingDefault
 * lists to the settings until it is destroyed. Start-up runs in two steps. Loaded applies the
 * stored skin and language with FInLoaded set, so their change callbacks stay quiet, then builds
 * the menus and posts InitPost. InitPost fires those callbacks, sets the title, may start an
 * automatic update, hands over a command file and ends initialising. Several outside actions go
 * through optional function members; some fall back to default routines when unassigned, and
 * others are simply skipped.
 */
#include "app/TarnEngine.h"

#include <algorithm>
#include <cmath>

#include "app/TarnFiles.h"
#include "app/TarnSettings.h"
#include "platform/Registry.h"
#include "sys/PathUtils.h"
#include "sys/RegStrings.h"
#include "sys/Shell.h"
#include "sys/Text.h"
#include "sys/WindowsVersion.h"

namespace {
TTarnEngine* g_engine = nullptr;

constexpr uint64_t kSessionEndingMs = 300000;

// Days since 1899-12-30 (the settings' date form) for seconds since 1970.
double DateTimeFromSeconds(int64_t seconds) { return double(seconds) / 86400.0 + 25569.0; }
}  // namespace

TTarnEngine* GlobalEngine() { return g_engine; }

TTarnEngine::TTarnEngine(TTarnSettings& settings, TEngineWindow* window) : FSettings(settings), FWindow(window) {
  // Only the first engine becomes global. A second one created while the first is alive is not
  // registered and does not touch the settings' lists.
  if (!g_engine) {
    g_engine = this;
    SetSettingsEngineLists(&SettingOverwrite, &SettingDefault);
  }
}

TTarnEngine::~TTarnEngine() {
  // Only the global engine unregisters, so destroying a second engine leaves the first one in
  // place.
  if (g_engine == this) {
    g_engine = nullptr;
    SetSettingsEngineLists(nullptr, nullptr);
  }
}

std::u16string TTarnEngine::ProgramFolder() const { return FSettings.ConstDataPath(); }

// ---- texts and messages ----

std::u16string TTarnEngine::GetAppString(std::u16string_view name) {
  std::u16string value;
  // Empty when there is no language data or the name is missing.
  if (LanguageData) LanguageData->GetProp(u"AppRes", u"", name, value);
  return value;
}

std::u16string TTarnEngine::GetLibString(std::u16string_view name) {
  std::u16string value;
  if (LanguageData) LanguageData->GetProp(u"LibRes", u"", name, value);
  return value;
}

std::u16string TTarnEngine::GetAppStringEx(std::u16string_view name, const TextList& args) {
  return FormatPlaceholders(GetAppString(name), args);
}

std::u16string TTarnEngine::GetLibStringEx(std::u16string_view name, const TextList& args) {
  return FormatPlaceholders(GetLibString(name), args);
}

std::u16string TTarnEngine::AppName() {
  std::u16string name = LanguageData ? LanguageData->AppName() : u"";
  // The language file's application name wins; the App.Name setting is the fallback.
  return name.empty() ? FSettings.GetSettingString(u"App.Name") : name;
}

std::u16string TTarnEngine::ButtonCaption(std::u16string_view name) {
  if (SkinData) {
    // The skin's own resource strings come first, looked up by name case-insensitively. The
    // language's SkinRes section is the fallback.
    int i = IndexOfName(SkinData->ResourceStrings, name);
    if (i >= 0) return ValueOfLine(SkinData->ResourceStrings[size_t(i)]);
  }
  std::u16string value;
  if (LanguageData) LanguageData->GetProp(u"SkinRes", u"", name, value);
  return value;
}

int TTarnEngine::ShowMessageEx(std::u16string_view name, const TextList& args, int number, TMsgDlgType kind,
                               unsigned buttons, int suppressedResult, bool library) {
  std::u16string text = library ? GetLibString(name) : GetAppString(name);
  // A missing text shows its key instead, so the name NoFile shows "[AppRes]NoFile" rather than an
  // empty box.
  if (text.empty()) text = (library ? u"[LibRes]" : u"[AppRes]") + std::u16string(name);
  text = FormatPlaceholders(text, args);

  // A numbered message the user chose not to see again is not shown. A non-zero suppressedResult
  // overrides the answer that was stored at that time.
  if (number != 0 && !FSettings.GetMessageShowAgainFlag(number))
    return suppressedResult != 0 ? suppressedResult : FSettings.GetMessageShowAgainResult(number);

  TMessageRequest request;
  request.Caption = AppName();
  request.Text = text;
  request.Kind = kind;
  request.Buttons = buttons;
  // Only numbered messages offer the check box, since only they have a place in the settings to
  // remember the choice.
  request.ShowCheckBox = number != 0;
  if (request.ShowCheckBox) {
    request.CheckBoxCaption = ButtonCaption(u"MSG_CAP_SHOWFLAG");
    if (request.CheckBoxCaption.empty()) request.CheckBoxCaption = u"Do not display this message again";
  }
  const std::pair<int, const char16_t*> captions[] = {{mrOk, u"MSG_BTN_OK"},       {mrCancel, u"MSG_BTN_CANCEL"},
                                                      {mrAbort, u"MSG_BTN_ABORT"}, {mrRetry, u"MSG_BTN_RETRY"},
                                                      {mrIgnore, u"MSG_BTN_IGNORE"}, {mrYes, u"MSG_BTN_YES"},
                                                      {mrNo, u"MSG_BTN_NO"}};
  for (auto [result, key] : captions) request.ButtonCaptions[result] = ButtonCaption(key);

  // The dialog is created on first use and kept for later messages.
  if (!MessageDialog) MessageDialog = CreateSystemMessageDialog(OwnerHandle);
  TMessageAnswer answer = CheckedAnswer(buttons, MessageDialog->Show(request));
  // Ticking the box stores both the flag and the button pressed; the suppression check above
  // returns that button on later calls.
  if (number != 0 && answer.Checked) {
    FSettings.SetMessageShowAgainFlag(number, false);
    FSettings.SetMessageShowAgainResult(number, answer.Result);
  }
  return answer.Result;
}

void TTarnEngine::ShowErrorMessage(std::u16string_view name, std::u16string_view arg, bool library) {
  ShowMessageEx(name, TextList{std::u16string(arg)}, 0, TMsgDlgType::mtError, mbOK, 0, library);
}

// ---- language ----

void TTarnEngine::SetLanguage(std::u16string_view value) {
  if (!LanguageData) return;
  // An empty value means "Default". A name equal to the current language does nothing.
  std::u16string name = value.empty() ? u"Default" : std::u16string(value);
  if (name == FLanguage) return;
  // With Path.Languages "Lang" and name "Deutsch" this is ProgramFolder() + "Lang\Deutsch.lan".
  std::u16string file = ProgramFolder() + FSettings.GetSettingString(u"Path.Languages") + u"\\" + name + u".lan";
  bool loaded = false;
  if (tarnio::FileExists(file)) {
    try {
      LanguageData->LoadCurrentFromFile(file);
      loaded = true;
    } catch (const std::exception&) {
      // Unreadable after all: treated like a missing file.
    }
  }
  // Any failure falls back to the built-in English table. This includes "Default" when no
  // Default.lan exists.
  if (loaded) {
    FLanguage = name;
  } else {
    // On the first call FLanguage is still empty and no file has been loaded, so there is nothing
    // to clear.
    if (!FLanguage.empty()) LanguageData->ClearCurrentAll();
    FLanguage = u"English";
  }
  FLanguageTranslator = LanguageData->CurrentLanguageTranslator();
  FSettings.SetSettingstring(u"Language", FLanguage);
  // The menu is re-marked only once BuildMenu has filled it. During Loaded the menu is built after
  // this call.
  if (FLanguageMenuBuilt) MarkMenu(LanguageMenuItem, LanguageList(), FLanguage);
  if (SkinData) {
    // The standard dialogs follow the new language; names the language lacks come from the default table.
    SkinData->ResourceStrings.clear();
    LanguageData->GetSectionStrings(u"SkinRes", SkinData->ResourceStrings);
  }
  // Suppressed during Loaded; InitPost fires it once instead.
  if (!FInLoaded && OnLanguageChanged) OnLanguageChanged();
  ComposeTitle();
}

const TextList& TTarnEngine::LanguageList() {
  // Built on the first call and cached. English always comes first, then the .lan files sorted
  // case-insensitively; an English.lan is skipped so English is not listed twice.
  if (!FLanguageList) {
    FLanguageList = std::make_unique<TextList>(TextList{u"English"});
    std::u16string folder = ProgramFolder() + FSettings.GetSettingString(u"Path.Languages");
    TextList files = tarnio::ListFilesWithSuffix(folder, u".lan");
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return CompareText(a, b) < 0; });
    for (auto& file : files) {
      std::u16string entry = FileNameWithoutExt(file);
      if (!SameText(entry, u"English")) FLanguageList->push_back(entry);
    }
  }
  return *FLanguageList;
}

// ---- skin ----

void TTarnEngine::SetSkin(std::u16string_view value) {
  if (!SkinData) return;
  // An empty value means "Default". A name equal to the current skin does nothing.
  std::u16string name = value.empty() ? u"Default" : std::u16string(value);
  if (name == FSkin) return;
  std::u16string folder = ProgramFolder() + FSettings.GetSettingString(u"Path.Skins") + u"\\";
  std::u16string file;
  bool skinnedFrame = true;
  // A ".skn" file takes precedence. A ".nsf.skn" file marks a skin that leaves the window frame
  // unskinned.
  if (tarnio::FileExists(folder + name + u".skn")) {
    file = folder + name + u".skn";
  } else if (tarnio::FileExists(folder + name + u".nsf.skn")) {
    file = folder + name + u".nsf.skn";
    skinnedFrame = false;
  }
  if (!file.empty() && SkinData->LoadFromFile(file)) {
    SkinData->SkinnableForm = skinnedFrame;
    FSkin = name;
  } else {
    // The built-in skin is reloaded only after some skin has been set, and its frame setting comes
    // from the value Loaded saved.
    if (!FSkin.empty()) {
      SkinData->LoadBuiltIn();
      SkinData->SkinnableForm = FBuiltInSkinnableForm;
    }
    FSkin = u"Default";
  }
  // The IsVista64 member, when assigned, replaces the system check. When the check is true the
  // glow effects are switched off for every skin.
  if (IsVista64 ? IsVista64() : ::IsVista64()) {
    SkinData->ButtonGlow = false;
    SkinData->CaptionButtonGlow = false;
  }
  FSettings.SetSettingstring(u"Skin", FSkin);
  if (FSkinMenuBuilt) MarkMenu(SkinMenuItem, SkinList(), FSkin);
  if (!FInLoaded && OnSkinChanged) OnSkinChanged();
}

const TextList& TTarnEngine::SkinList() {
  if (!FSkinList) {
    FSkinList = std::make_unique<TextList>(TextList{u"Default"});
    std::u16string folder = ProgramFolder() + FSettings.GetSettingString(u"Path.Skins");
    TextList files = tarnio::ListFilesWithSuffix(folder, u".skn");
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return CompareText(a, b) < 0; });
    for (auto& file : files) {
      // Stripped twice so that "Name.nsf.skn" is listed as "Name", the same as "Name.skn".
      std::u16string entry = FileNameWithoutExt(FileNameWithoutExt(file));
      if (!SameText(entry, u"Default")) FSkinList->push_back(entry);
    }
  }
  return *FSkinList;
}

// ---- menus ----

void TTarnEngine::BuildMenu(TChoiceMenu* menu, const TextList& list, const std::u16string& current, bool language) {
  if (!menu) return;
  // A list holding only the built-in entry hides the menu and leaves the built flag unset, so
  // later changes do not try to mark it.
  if (list.size() <= 1) {
    menu->Hide();
    return;
  }
  for (auto& entry : list) {
    // Copied so that each item's action keeps its own name.
    std::u16string caption = entry;
    menu->AddItem(entry, SameText(entry, current), [this, caption, language] {
      if (language)
        SetLanguage(caption);
      else
        SetSkin(caption);
    });
  }
  (language ? FLanguageMenuBuilt : FSkinMenuBuilt) = true;
}

void TTarnEngine::MarkMenu(TChoiceMenu* menu, const TextList& list, const std::u16string& current) {
  if (!menu) return;
  // Positions match the order in which BuildMenu added the items, since both walk the same list.
  for (size_t i = 0; i < list.size(); ++i) menu->SetChecked(i, SameText(list[i], current));
}

// ---- title ----

void TTarnEngine::SetTitleIncludeVer(bool value) {
  FTitleIncludeVer = value;
  ComposeTitle();
}

void TTarnEngine::ComposeTitle() {
  std::u16string title = AppName();
  // Two spaces separate name and version, for example "Name  1.2".
  if (FTitleIncludeVer) title += u"  " + FSettings.GetSettingString(u"App.Ver");
  FAppTitle = title;
  // With App.NoAutoTitle the composed title is still kept in FAppTitle, but neither the window nor
  // OnTitleChange hears of it.
  if (FSettings.GetSettingBool(u"App.NoAutoTitle")) return;
  if (FWindow) FWindow->SetTitle(FAppTitle);
  if (OnTitleChange) OnTitleChange();
}

// ---- start-up ----

void TTarnEngine::Loaded() {
  // While this is set, SetSkin and SetLanguage skip their change callbacks; InitPost sends them
  // afterwards.
  FInLoaded = true;
  if (SkinData) {
    // Remembers the built-in skin's frame setting so SetSkin can restore it when a later skin
    // fails to load.
    FBuiltInSkinnableForm = SkinData->SkinnableForm;
    std::u16string skin = FSettings.GetSettingString(u"Skin");
    SetSkin(skin.empty() ? u"Default" : skin);
    BuildMenu(SkinMenuItem, SkinList(), FSkin, false);
  }
  if (LanguageData) {
    std::u16string language = FSettings.GetSettingString(u"Language");
    SetLanguage(language.empty() ? u"English" : language);
    BuildMenu(LanguageMenuItem, LanguageList(), FLanguage, true);
  }
  FInLoaded = false;
  // A posted message is handled only after the current message handling, so InitPost runs from the
  // message loop.
  if (FWindow) FWindow->PostInitPost();
}

void TTarnEngine::InitPost() {
  if (OnLanguageChanged) OnLanguageChanged();
  if (OnSkinChanged) OnSkinChanged();
  ComposeTitle();
  if (FSettings.GetSettingBool(u"Update.BeginAuto")) AppUpdateAuto();
  // FInitialising stays set until every step above has run.
  if (OnHandOverCommandFile) OnHandOverCommandFile();
  FInitialising = false;
}

void TTarnEngine::NoteQueryEndSession(uint64_t tickMs) {
  FQueryEndSessionTick = tickMs;
  FQueryEndSessionSeen = true;
}

bool TTarnEngine::SessionEnding(uint64_t nowTickMs) const {
  // The ticks are unsigned. Noted at 1,000,000 ms and asked at 1,200,000 ms gives 200,000 <
  // 300,000, so the session counts as ending.
  return FQueryEndSessionSeen && nowTickMs - FQueryEndSessionTick < kSessionEndingMs;
}

void TTarnEngine::SplashClose() {
  if (OnSplashClose) OnSplashClose();
}

void TTarnEngine::AppAbout() {
  if (OnAbout) OnAbout();
}

// ---- updates ----

void TTarnEngine::AppUpdate(bool wait) {
  if (StartUpdate) StartUpdate(TUpdateStart{wait, true, true, false, false});
}

void TTarnEngine::AppUpdateAuto() {
  int64_t now = NowSeconds ? NowSeconds() : tarnio::NowSeconds();
  // Whole days between now and the last update date, in either direction. A last date of 45000.0
  // and a now of 45006.7 give 6, which with Update.Days 7 returns early.
  double days = std::trunc(std::fabs(DateTimeFromSeconds(now) - FSettings.GetSettingFloat(u"Update.LastDate")));
  if (days < double(FSettings.GetSettingInteger(u"Update.Days"))) return;
  // An automatic check needs AutoCheck, no NoAutoCheck and RunTimes() above zero. Otherwise
  // StartUpdate is still called, with this flag false.
  bool doUpdate = FSettings.GetSettingBool(u"Update.AutoCheck") && !FSettings.GetSettingBool(u"Update.NoAutoCheck") &&
                  FSettings.RunTimes() > 0;
  if (StartUpdate) StartUpdate(TUpdateStart{false, false, doUpdate, false, FSettings.GetSettingBool(u"Update.AutoClose")});
}

bool TTarnEngine::AppWaitFirstUpdate() {
  // Already updated at least once, so there is nothing to wait for.
  if (FSettings.GetSettingInteger(u"Update.Times") > 0) return true;
  if (StartUpdate) StartUpdate(TUpdateStart{true, true, false, true, false});
  // The count is read again after StartUpdate returns; the result is true only if that update has
  // raised it by then.
  return FSettings.GetSettingInteger(u"Update.Times") > 0;
}

// ---- web ----

std::u16string TTarnEngine::UrlEncodeAnsi(std::u16string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::u16string out;
  // Encodes the ANSI bytes of the text one at a time, so each byte outside the kept set becomes
  // its own %xx.
  for (unsigned char c : Utf16ToAnsi(text)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::u16string_view(u"!$'()*-.@_").find(char16_t(c)) != std::u16string_view::npos) {
      out += char16_t(c);
    } else if (c == ' ') {
      // Form encoding: a space becomes "+" and other bytes become lowercase hex, so "Page 1/2"
      // gives "Page+1%2f2".
      out += u'+';
    } else {
      out += u'%';
      out += char16_t(kHex[c >> 4]);
      out += char16_t(kHex[c & 15]);
    }
  }
  return out;
}

std::u16string TTarnEngine::GetURL(std::u16string_view page, bool addParams) {
  std::u16string address = FSettings.GetSettingString(u"URL." + std::u16string(page));
  if (!Trim(address).empty()) {
    std::u16string folder = ProgramFolder();
    // The folder's last character is dropped before the folder replaces "%exepath%".
    if (!folder.empty()) folder.pop_back();
    address = ReplaceAllText(address, u"%exepath%", folder);
  } else {
    // A blank or missing URL.<page> setting falls back to URL.Redirect.
    address = FSettings.GetSettingString(u"URL.Redirect");
  }
  // Parameters are added only to addresses that start with "http": page Help gets ACTION=Help&
  // followed by GetURLParam().
  if (addParams && StartsWithText(address, u"http"))
    address = AppendUrlParam(address, u"ACTION=" + UrlEncodeAnsi(page) + u"&" + GetURLParam());
  return address;
}

std::u16string TTarnEngine::GetURLParam() {
  TUrlSystemInfo info = SystemInfo ? SystemInfo() : DefaultUrlSystemInfo();
  auto pad = [](int value, size_t width) {
    std::u16string text = IntToText(value);
    // Numbers longer than the width are kept whole: pad(7, 2) gives "07", pad(45, 3) gives "045",
    // pad(1234, 3) gives "1234".
    return std::u16string(text.size() < width ? width - text.size() : 0, u'0') + text;
  };
  std::u16string pid = FSettings.GetSettingString(u"App.PID");
  // App.MagicWord is used when App.PID is empty.
  if (pid.empty()) pid = FSettings.GetSettingString(u"App.MagicWord");

  Registry& reg = MachineRegistry ? *MachineRegistry : SystemRegistry();
  std::u16string channel =
      ReadRegString(reg, RegRoot::LocalMachine, u"Software\\" + FSettings.GetSettingString(u"App.RegPath"), u"CHL",
                    u"unknow");
  // Quotes are removed and only the file-name part is kept, so a path-like value shrinks to its
  // last component.
  channel = FileNamePart(ReplaceAll(channel, u"\"", u""));

  // The first piece has no name: it follows the "&" that GetURL adds, and 7 s 45 ms gives "07045".
  std::u16string param = pad(info.Second, 2) + pad(info.Millisecond, 3);
  param += u"&PID=" + UrlEncodeAnsi(pid);
  param += u"&LANG=" + UrlEncodeAnsi(FSettings.GetSettingString(u"Language"));
  param += u"&DAY=" + IntToText(FSettings.GetRunDays());
  param += u"&RUNTIME=" + IntToText(FSettings.RunTimes());
  param += u"&VER=" + HexText(uint32_t(VersionToInt(FSettings.GetSettingString(u"App.Ver"))), 8);
  param += u"&SVER=" + IntToText(FSettings.GetSettingInteger(u"App.SubVer"));
  param += u"&WVER=" + UrlEncodeAnsi(IntToText(info.OSMajor) + u"_" + IntToText(info.OSMinor) + u"_" + info.ServicePack);
  param += u"&WLANG=" + IntToText(info.DefaultLanguageId);
  // The channel is sent as hex text rather than URL-encoded.
  param += u"&CHL=" + TextToHex(channel, int(channel.size()));
  return param;
}

void TTarnEngine::ShowPage(std::u16string_view page) { ShowPageByURL(GetURL(page, true)); }

void TTarnEngine::ShowPageByURL(std::u16string_view address) {
  if (OpenUrl)
    OpenUrl(address);
  else
    OpenURLInBrowser(OwnerHandle, address);
}

void TTarnEngine::WebBeforeNavigate2(std::u16string_view url, bool& cancel) {
  // Only the "yoxa:" scheme is intercepted. Any other address navigates normally, with cancel left
  // untouched.
  if (!StartsWithText(url, u"yoxa:")) return;
  TextList items;
  ParseQuery(url, items, true);
  std::u16string page = GetNameValue(items, u"PAGE");
  if (!page.empty()) ShowPage(page);
  // Cancelled even without a PAGE parameter, so such a link never navigates by itself.
  cancel = true;
}

void TTarnEngine::DownloadtoCache(std::u16string_view url, std::u16string_view fileName, TDownloadDone onDone) {
  // A URL already in FCache, compared case-insensitively, is not downloaded again, even when its
  // callback was cancelled.
  for (auto& entry : FCache)
    if (SameText(entry.Url, url)) return;
  CacheEntry entry;
  entry.Url = std::u16string(url);
  // The callback lives in a shared_ptr held by both the entry and the transfer's completion
  // lambda. Cancelling can then empty it while the lambda still has a valid object to check.
  entry.Done = std::make_shared<TDownloadDone>(std::move(onDone));
  std::u16string folder = FolderPart(fileName);
  if (!folder.empty()) tarnio::ForceFolder(folder);
  // Without StartDownload the entry is still recorded, with no transfer behind it.
  if (StartDownload) {
    std::shared_ptr<TDownloadDone> done = entry.Done;
    entry.Transfer = StartDownload(entry.Url, std::u16string(fileName),
                                   [done](const std::u16string& file, int64_t size) {
                                     if (*done) (*done)(file, size);
                                   });
  }
  FCache.push_back(std::move(entry));
}

void TTarnEngine::DownloadtoCacheCancel(std::u16string_view url) {
  // Only silences the completion callback. The transfer is not stopped here, and the entry stays
  // in FCache.
  for (auto& entry : FCache)
    if (SameText(entry.Url, url)) *entry.Done = nullptr;
}
