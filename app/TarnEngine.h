#pragma once
// The application engine: named texts and message boxes, language and skin switching, the window title,
// web page addresses and "yoxa:" commands, the banner download cache, update triggers, and the settings
// overwrite and default lists. The first engine created is the global one (GlobalEngine()).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/TarnMessageDialog.h"
#include "app/TarnMultiLang.h"
#include "app/TarnSkin.h"
#include "sys/TextUtils.h"

class Registry;
class TTarnSettings;

// The window the engine lives on.
class TEngineWindow {
 public:
  virtual ~TEngineWindow() = default;
  // The owner window's caption and the application's taskbar title.
  virtual void SetTitle(std::u16string_view title) = 0;
  // Posts "Tarn InitPost" to the owner window so InitPost runs after loading.
  virtual void PostInitPost() = 0;
};

// A menu under which the engine lists languages or skins.
class TChoiceMenu {
 public:
  virtual ~TChoiceMenu() = default;
  virtual void AddItem(std::u16string_view caption, bool checked, std::function<void()> onClick) = 0;
  virtual void SetChecked(size_t index, bool checked) = 0;
  virtual void Hide() = 0;
};

// The five start flags of an update window, in the update window's order.
struct TUpdateStart {
  bool ShowModal = false;
  bool ShowConnecting = false;
  bool DoUpdate = false;
  bool Process = false;
  bool AutoClose = false;
  bool operator==(const TUpdateStart&) const = default;
};

// What the page addresses report about the system.
struct TUrlSystemInfo {
  int OSMajor = 0;
  int OSMinor = 0;
  std::u16string ServicePack;
  int DefaultLanguageId = 0;
  int Second = 0;       // current time: seconds 0-59
  int Millisecond = 0;  // and milliseconds 0-999
};

using TDownloadDone = std::function<void(const std::u16string& fileName, int64_t fileSize)>;
// Starts an HTTP download of `url` into `fileName`; `done` runs on the user-interface thread when it
// completes. The returned object keeps the transfer alive.
using TDownloadStarter =
    std::function<std::shared_ptr<void>(const std::u16string& url, const std::u16string& fileName, TDownloadDone done)>;

class TTarnEngine {
 public:
  // `settings` is the process's store (GlobalSettings() in the program).
  TTarnEngine(TTarnSettings& settings, TEngineWindow* window);
  ~TTarnEngine();
  TTarnEngine(const TTarnEngine&) = delete;
  TTarnEngine& operator=(const TTarnEngine&) = delete;

  // ---- lists that take part in every settings lookup ----
  TextList SettingOverwrite;
  TextList SettingDefault{u"Path.Skins=skins", u"Path.Languages=lang"};

  // ---- seams (the program sets the real ones; tests their fakes) ----
  std::unique_ptr<TMessageDialog> MessageDialog;  // created on first use when empty
  void* OwnerHandle = nullptr;                    // owner window for the message dialog and the browser
  std::function<bool(std::u16string_view url)> OpenUrl;  // OpenURLInBrowser when empty
  std::function<TUrlSystemInfo()> SystemInfo;            // the real system when empty
  Registry* MachineRegistry = nullptr;                   // SystemRegistry() when null (distribution channel)
  std::function<bool()> IsVista64;                       // the real check when empty
  std::function<int64_t()> NowSeconds;                   // the system clock when empty
  TDownloadStarter StartDownload;                        // no downloads without it
  std::function<void(const TUpdateStart&)> StartUpdate;  // runs an update window; nothing without it
  std::function<void()> OnAbout;                         // shows the about window
  std::function<void()> OnSplashClose;                   // closes the splash window if it exists
  std::function<void()> OnHandOverCommandFile;           // the command-file step of InitPost

  // ---- texts and messages ----
  std::u16string GetAppString(std::u16string_view name);
  std::u16string GetLibString(std::u16string_view name);
  std::u16string GetAppStringEx(std::u16string_view name, const TextList& args);
  std::u16string GetLibStringEx(std::u16string_view name, const TextList& args);
  int ShowMessageEx(std::u16string_view name, const TextList& args, int number, TMsgDlgType kind, unsigned buttons,
                    int suppressedResult = 0, bool library = false);
  void ShowErrorMessage(std::u16string_view name, std::u16string_view arg, bool library = false);
  std::u16string AppName();

  // ---- language ----
  TTarnMultiLangData* LanguageData = nullptr;
  const std::u16string& Language() const { return FLanguage; }
  void SetLanguage(std::u16string_view name);
  const std::u16string& LanguageTranslator() const { return FLanguageTranslator; }
  const TextList& LanguageList();
  TChoiceMenu* LanguageMenuItem = nullptr;
  std::function<void()> OnLanguageChanged;

  // ---- skin ----
  TTarnSkinData* SkinData = nullptr;
  const std::u16string& Skin() const { return FSkin; }
  void SetSkin(std::u16string_view name);
  const TextList& SkinList();
  TChoiceMenu* SkinMenuItem = nullptr;
  std::function<void()> OnSkinChanged;

  // ---- title ----
  bool TitleIncludeVer() const { return FTitleIncludeVer; }
  void SetTitleIncludeVer(bool value);
  const std::u16string& AppTitle() const { return FAppTitle; }
  std::function<void()> OnTitleChange;
  void ComposeTitle();

  // ---- start-up ----
  bool Debug = false;
  // Loads skin and language from the settings, builds the menus and posts "Tarn InitPost".
  void Loaded();
  // Runs when "Tarn InitPost" arrives.
  void InitPost();
  bool Initialising() const { return FInitialising; }
  void NoteQueryEndSession(uint64_t tickMs);
  bool SessionEnding(uint64_t nowTickMs) const;
  std::function<void(const std::u16string& fileName)> OnCmdFile;
  void SplashClose();
  void AppAbout();

  // ---- updates ----
  void AppUpdate(bool wait);
  void AppUpdateAuto();
  bool AppWaitFirstUpdate();

  // ---- web ----
  std::u16string GetURL(std::u16string_view page, bool addParams);
  std::u16string GetURLParam();
  void ShowPage(std::u16string_view page);
  void ShowPageByURL(std::u16string_view address);
  // The embedded browsers' before-navigate handler: "yoxa:" addresses are commands and never load.
  void WebBeforeNavigate2(std::u16string_view url, bool& cancel);
  void DownloadtoCache(std::u16string_view url, std::u16string_view fileName, TDownloadDone onDone);
  void DownloadtoCacheCancel(std::u16string_view url);

  // Form-URL encoding over ANSI bytes (letters, digits and ! $ ' ( ) * - . @ _ stay; space is "+").
  static std::u16string UrlEncodeAnsi(std::u16string_view text);

 private:
  std::u16string ProgramFolder() const;
  void MarkMenu(TChoiceMenu* menu, const TextList& list, const std::u16string& current);
  void BuildMenu(TChoiceMenu* menu, const TextList& list, const std::u16string& current, bool language);
  std::u16string ButtonCaption(std::u16string_view name);

  struct CacheEntry {
    std::u16string Url;
    std::shared_ptr<TDownloadDone> Done;  // emptied to detach
    std::shared_ptr<void> Transfer;
  };

  TTarnSettings& FSettings;
  TEngineWindow* FWindow;
  std::u16string FLanguage;
  std::u16string FLanguageTranslator;
  std::unique_ptr<TextList> FLanguageList;
  std::u16string FSkin;
  std::unique_ptr<TextList> FSkinList;
  bool FTitleIncludeVer = true;
  std::u16string FAppTitle;
  bool FInLoaded = false;
  bool FInitialising = true;
  bool FBuiltInSkinnableForm = true;
  uint64_t FQueryEndSessionTick = 0;
  bool FQueryEndSessionSeen = false;
  std::vector<CacheEntry> FCache;
  bool FLanguageMenuBuilt = false;
  bool FSkinMenuBuilt = false;
};

// The real system's answers for page addresses.
TUrlSystemInfo DefaultUrlSystemInfo();

// The global engine, or null.
TTarnEngine* GlobalEngine();
