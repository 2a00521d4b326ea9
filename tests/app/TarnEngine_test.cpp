/*
 * Exercises the engine that ties settings, language tables, skins, message boxes, update starts
 * and web addresses together, using fakes for the dialog, the main window and the menus. The
 * fixture writes a constant settings file and creates empty lang and skins folders, then opens the
 * settings. It loads the built-in table as both the default and the current language. It then
 * builds the engine with the fake window and hands it the fake dialog, the language and skin data,
 * and lambdas for the platform check and for opening addresses. Each test then changes settings or
 * files and checks what the engine shows, saves, calls back or returns.
 */
#include <gtest/gtest.h>

#include "app/TarnBuiltInTable.h"
#include "app/TarnEngine.h"
#include "app/TarnForm.h"
#include "platform/MemoryRegistry.h"
#include "tests/app/SettingsFixture.h"

namespace {

// Records every request it is given and answers with whatever next holds, so a test sets the
// answer before each call and reads back what the engine asked.
struct FakeDialog final : TMessageDialog {
  std::vector<TMessageRequest> shown;
  TMessageAnswer next{mrOk, false};
  TMessageAnswer Show(const TMessageRequest& request) override {
    shown.push_back(request);
    return next;
  }
};

// Keeps every title the engine sets, in order, and counts requests to post the deferred start-up
// step, so tests can check both the last title and whether a call set one at all.
struct FakeWindow final : TEngineWindow {
  std::vector<std::u16string> titles;
  int posts = 0;
  void SetTitle(std::u16string_view title) override { titles.emplace_back(title); }
  void PostInitPost() override { ++posts; }
};

// Stores each item's caption, check state and click handler in parallel vectors indexed by item
// position; tests call clicks[i]() to act as the user choosing item i.
struct FakeMenu final : TChoiceMenu {
  std::vector<std::u16string> captions;
  std::vector<bool> checks;
  std::vector<std::function<void()>> clicks;
  bool hidden = false;
  void AddItem(std::u16string_view caption, bool checked, std::function<void()> onClick) override {
    captions.emplace_back(caption);
    checks.push_back(checked);
    clicks.push_back(std::move(onClick));
  }
  // at() throws on an index the engine never added, so a wrong index fails the test instead of
  // writing out of range.
  void SetChecked(size_t index, bool checked) override { checks.at(index) = checked; }
  void Hide() override { hidden = true; }
};

class TarnEngineTest : public ::testing::Test {
 protected:
  TarnEngineTest() {
    // The engine falls back to these settings; the name FromSettings differs from the language
    // table's name so tests can tell which source answered. URL.home ends in '?', URL.support
    // already carries a query and URL.blank is only spaces, the three address shapes PageAddresses
    // checks.
    folders.WriteProgramFile(u"const.dat",
                             "[setting]\r\nApp.Name=FromSettings\r\nApp.Ver=2.3.9.2 beta\r\nApp.PID=QU EL\r\n"
                             "App.SubVer=7\r\nApp.RegPath=Quellon\r\nURL.help=%EXEPATH%\\res\\help.html\r\n"
                             "URL.home=http://example.test/home?\r\nURL.support=http://example.test/s?x=1\r\n"
                             "URL.blank=   \r\n");
    // Both folders exist before the settings open, and tests add .lan and .skn files to them
    // later.
    tarnio::ForceFolder(folders.places.ProgramFolder + u"lang");
    tarnio::ForceFolder(folders.places.ProgramFolder + u"skins");
    settings = folders.Open();
    language.SetDefaultData(BuiltInLanguageTable());
    language.SetCurrentData(BuiltInLanguageTable());
    engine = std::make_unique<TTarnEngine>(*settings, &window);
    // The engine takes ownership of the dialog; the raw pointer stays valid only while the engine
    // lives, so a test that resets the engine must not touch it afterwards.
    auto dialogOwned = std::make_unique<FakeDialog>();
    dialog = dialogOwned.get();
    engine->MessageDialog = std::move(dialogOwned);
    engine->LanguageData = &language;
    engine->SkinData = &skin;
    // Reads the fixture flag at call time, so a test can flip vista64 between SetSkin calls.
    engine->IsVista64 = [this] { return vista64; };
    // Records each address instead of opening it and reports success.
    engine->OpenUrl = [this](std::u16string_view url) {
      opened.emplace_back(url);
      return true;
    };
  }
  void WriteLan(std::u16string_view name, std::string_view text) {
    tarnio::WriteFileBytes(folders.places.ProgramFolder + u"lang\\" + std::u16string(name), text);
  }
  void WriteSkin(std::u16string_view name, std::string_view text) {
    tarnio::WriteFileBytes(folders.places.ProgramFolder + u"skins\\" + std::u16string(name), text);
  }

  // Declared before engine, so the settings and data the engine refers to are destroyed after it.
  SettingsFolders folders;
  std::unique_ptr<TTarnSettings> settings;
  TTarnMultiLangData language;
  TTarnSkinData skin;
  FakeWindow window;
  FakeDialog* dialog = nullptr;
  bool vista64 = false;
  std::vector<std::u16string> opened;
  std::unique_ptr<TTarnEngine> engine;
};

TEST_F(TarnEngineTest, NamedTextsAndPlaceholders) {
  EXPECT_EQ(engine->GetAppString(u"State.Ready"), u"Ready");
  EXPECT_EQ(engine->GetAppString(u"No.Such"), u"");
  EXPECT_EQ(engine->GetLibString(u"TfrmTarnUpdateForm.Caption"), u"Update Quellon");
  EXPECT_EQ(engine->GetLibStringEx(u"TfrmTarnAboutForm.CopyRightLine3", {u"Deutsch", u"Hans"}),
            u"Deutsch is tranlated by Hans");
  language.SetProp(u"AppRes", u"", u"Twice", u"{1}-{1} {2} {3} {10}");
  // Placeholders are numbered from 1 and may repeat: with {a, b}, {1} becomes a twice and {2}
  // becomes b, while {3} has no argument and {10} is not read as {1} followed by 0, so both stay
  // as written; with no arguments the text is unchanged.
  EXPECT_EQ(engine->GetAppStringEx(u"Twice", {u"a", u"b"}), u"a-a b {3} {10}");
  EXPECT_EQ(engine->GetAppStringEx(u"Twice", {}), u"{1}-{1} {2} {3} {10}");
  // AppName comes from the language table first; once LanguageData is cleared the named texts are
  // empty and the name falls back to App.Name from the settings file.
  EXPECT_EQ(engine->AppName(), u"Quellon");
  engine->LanguageData = nullptr;
  EXPECT_EQ(engine->GetAppString(u"State.Ready"), u"");
  EXPECT_EQ(engine->AppName(), u"FromSettings");
}

TEST_F(TarnEngineTest, MessageBoxesAndTheShowAgainAnswer) {
  // Id 0 asks for no check box; a name missing from the table is shown as its section in brackets
  // followed by the name, AppRes for application texts.
  engine->ShowMessageEx(u"No.Such.Text", {}, 0, TMsgDlgType::mtWarning, mbOK);
  ASSERT_EQ(dialog->shown.size(), 1u);
  EXPECT_EQ(dialog->shown[0].Text, u"[AppRes]No.Such.Text");
  EXPECT_EQ(dialog->shown[0].Caption, u"Quellon");
  EXPECT_FALSE(dialog->shown[0].ShowCheckBox);
  // The third argument selects the library table, so the missing name is shown under LibRes, and
  // as an error.
  engine->ShowErrorMessage(u"Missing", u"x", true);
  EXPECT_EQ(dialog->shown.back().Text, u"[LibRes]Missing");
  EXPECT_EQ(dialog->shown.back().Kind, TMsgDlgType::mtError);

  // Answered Yes without ticking the box: asked again next time.
  dialog->next = {mrYes, false};
  // Id 10 asks with the show-again check box; its caption and the button captions come from the
  // SkinRes texts of the current language.
  EXPECT_EQ(engine->ShowMessageEx(u"MSGBox.CureAfterScan", {}, 10, TMsgDlgType::mtInformation, mbYes | mbNo), mrYes);
  const TMessageRequest& asked = dialog->shown.back();
  EXPECT_EQ(asked.Text, u"Do you want to cure these right now?");
  EXPECT_TRUE(asked.ShowCheckBox);
  EXPECT_EQ(asked.CheckBoxCaption, u"Do not display this message again");
  EXPECT_EQ(asked.ButtonCaptions[mrYes], u"&Yes");
  size_t count = dialog->shown.size();
  dialog->next = {mrYes, true};
  // Ticking the box records the answer: this call still shows the dialog, but it clears show-again
  // flag 10.
  EXPECT_EQ(engine->ShowMessageEx(u"MSGBox.CureAfterScan", {}, 10, TMsgDlgType::mtInformation, mbYes | mbNo), mrYes);
  EXPECT_EQ(dialog->shown.size(), count + 1);

  // From now on nothing is shown.
  dialog->next = {mrNo, false};
  // With flag 10 cleared the dialog is skipped and the remembered Yes is returned; the next call
  // passes mrCancel as its last argument and gets that back instead.
  EXPECT_EQ(engine->ShowMessageEx(u"MSGBox.CureAfterScan", {}, 10, TMsgDlgType::mtInformation, mbYes | mbNo), mrYes);
  EXPECT_EQ(engine->ShowMessageEx(u"MSGBox.CureAfterScan", {}, 10, TMsgDlgType::mtInformation, mbYes | mbNo, mrCancel),
            mrCancel);
  EXPECT_EQ(dialog->shown.size(), count + 1);
  // A second settings object opened from the same folder reads the flag as cleared, so the answer
  // was written out, not only kept in memory.
  EXPECT_FALSE(folders.Open()->GetMessageShowAgainFlag(10));  // saved

  settings->ClearShowAgainFlag();
  // With the flags cleared the dialog shows again, and the unticked No comes back as pressed.
  EXPECT_EQ(engine->ShowMessageEx(u"MSGBox.CureAfterScan", {}, 10, TMsgDlgType::mtInformation, mbYes | mbNo), mrNo);
  EXPECT_EQ(dialog->shown.size(), count + 2);

  // A dialog that ends without one of its buttons (nothing on screen): the negative answer, nothing kept.
  dialog->next = {mrNone, true};
  // mrNone is neither Yes nor No, so the answer falls back to No and the tick is ignored, leaving
  // flag 11 set.
  EXPECT_EQ(engine->ShowMessageEx(u"MSGBox.CureAfterScan", {}, 11, TMsgDlgType::mtInformation, mbYes | mbNo), mrNo);
  EXPECT_TRUE(settings->GetMessageShowAgainFlag(11));
  dialog->next = {mrYes, false};
  // Yes is not in an OK-only button set, so the pressed Yes is replaced by mrOk.
  EXPECT_EQ(engine->ShowMessageEx(u"X", {}, 0, TMsgDlgType::mtWarning, mbOK), mrOk);
}

TEST_F(TarnEngineTest, LanguageSwitching) {
  WriteLan(u"Deutsch.lan",
           "[Info]\r\nLanguage=Deutsch\r\nTranslator=Hans\r\n[AppRes]\r\nAppName=Kwellon\r\nState.Ready=Bereit\r\n"
           "[SkinRes]\r\nMSG_BTN_YES=&Ja\r\n");
  int changes = 0;
  engine->OnLanguageChanged = [&] { ++changes; };
  // Deutsch.lan is laid over the built-in table: names it lacks still come from the built-in
  // texts, the choice is saved as the Language setting, the skin resource strings are merged the
  // same way, and the title is rebuilt from the file's AppName, two spaces and the version from
  // settings.
  engine->SetLanguage(u"Deutsch");
  EXPECT_EQ(engine->Language(), u"Deutsch");
  EXPECT_EQ(engine->LanguageTranslator(), u"Hans");
  EXPECT_EQ(engine->GetAppString(u"State.Ready"), u"Bereit");
  EXPECT_EQ(engine->GetAppString(u"State.Scanning"), u"Scanning...");  // from the built-in table
  EXPECT_EQ(settings->GetSettingString(u"Language"), u"Deutsch");
  EXPECT_EQ(GetNameValue(skin.ResourceStrings, u"MSG_BTN_YES"), u"&Ja");
  EXPECT_EQ(GetNameValue(skin.ResourceStrings, u"MSG_BTN_NO"), u"&No");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(window.titles.back(), u"Kwellon  2.3.9.2 beta");

  // The same name again does nothing, not even saving.
  settings->SetSettingstring(u"Language", u"Changed by hand");
  engine->SetLanguage(u"Deutsch");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(settings->GetSettingString(u"Language"), u"Changed by hand");

  // A missing file: back to the built-in table, saved as English; the skin texts follow.
  engine->SetLanguage(u"Klingon");
  EXPECT_EQ(engine->Language(), u"English");
  EXPECT_EQ(engine->GetAppString(u"State.Ready"), u"Ready");
  EXPECT_EQ(settings->GetSettingString(u"Language"), u"English");
  EXPECT_EQ(GetNameValue(skin.ResourceStrings, u"MSG_BTN_YES"), u"&Yes");
  EXPECT_EQ(window.titles.back(), u"Quellon  2.3.9.2 beta");
  engine->SetLanguage(u"Klingon");  // English current, file missing: stays English
  EXPECT_EQ(engine->Language(), u"English");
  // Three events: Deutsch, the fall back to English, and the second Klingon call, which raises the
  // event even though the language stays English.
  EXPECT_EQ(changes, 3);
}

TEST_F(TarnEngineTest, LoadedBuildsMenusAndInitPostFinishesStart) {
  WriteLan(u"Deutsch.lan", "[Info]\r\nLanguage=Deutsch\r\n");
  WriteLan(u"English.lan", "[AppRes]\r\nState.Ready=Ready!\r\n");
  WriteLan(u"Francais.lan", "[Info]\r\nLanguage=Francais\r\n");
  settings->SetSettingstring(u"Language", u"Francais");
  FakeMenu languages, skins;
  engine->LanguageMenuItem = &languages;
  engine->SkinMenuItem = &skins;
  int languageEvents = 0, skinEvents = 0;
  engine->OnLanguageChanged = [&] { ++languageEvents; };
  engine->OnSkinChanged = [&] { ++skinEvents; };
  // Loaded fills both menus and asks the window to post the rest of start-up, raising no change
  // events yet.
  engine->Loaded();
  EXPECT_EQ(languageEvents + skinEvents, 0);
  EXPECT_EQ(window.posts, 1);
  // English comes first, for the built-in table, followed by Deutsch and Francais from their Info
  // sections; English.lan adds no second entry, and the check follows the saved Language setting.
  EXPECT_EQ(languages.captions, (std::vector<std::u16string>{u"English", u"Deutsch", u"Francais"}));
  EXPECT_EQ(languages.checks, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(skins.hidden);  // only the built-in skin
  EXPECT_EQ(engine->Skin(), u"Default");
  EXPECT_TRUE(engine->Initialising());

  languages.clicks[0]();  // English.lan exists: it completes the built-in table
  EXPECT_EQ(engine->Language(), u"English");
  EXPECT_EQ(engine->GetAppString(u"State.Ready"), u"Ready!");
  EXPECT_EQ(languages.checks, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(languageEvents, 1);

  std::vector<TUpdateStart> updates;
  engine->StartUpdate = [&](const TUpdateStart& start) { updates.push_back(start); };
  settings->SetSettingBool(u"Update.BeginAuto", true);
  int handOvers = 0;
  engine->OnHandOverCommandFile = [&] { ++handOvers; };
  // InitPost applies the language and the skin once each, starts an update because
  // Update.BeginAuto is set, hands over the command file and ends the initialising state.
  engine->InitPost();
  EXPECT_EQ(languageEvents, 2);
  EXPECT_EQ(skinEvents, 1);
  EXPECT_EQ(updates.size(), 1u);
  EXPECT_EQ(handOvers, 1);
  EXPECT_FALSE(engine->Initialising());
}

TEST_F(TarnEngineTest, SkinsFromFiles) {
  WriteSkin(u"Blue.skn", "[Colors]\r\nWindow=#112233\r\nText=bad\r\n[Fonts]\r\nFace=Verdana\r\nSize=99\r\n");
  WriteSkin(u"Blue.nsf.skn", "[Colors]\r\nWindow=#445566\r\n");
  WriteSkin(u"green.nsf.skn", "[Colors]\r\nWindow=00FF00\r\n[Effects]\r\nButtonGlow=0\r\n");
  WriteSkin(u"default.skn", "[Colors]\r\nWindow=#000001\r\n");
  // Default comes first; Blue.skn and Blue.nsf.skn both list as Blue, and default.skn adds no
  // second Default.
  EXPECT_EQ(engine->SkinList(), (TextList{u"Default", u"Blue", u"Blue", u"green"}));
  uint32_t builtInWindow = skin.Color(u"Window");

  engine->SetSkin(u"Blue");
  EXPECT_EQ(engine->Skin(), u"Blue");
  // Colour names are looked up without regard to case; #112233 is read as 0x112233.
  EXPECT_EQ(skin.Color(u"window"), 0x112233u);
  EXPECT_EQ(skin.Color(u"Text"), 0x000000u);  // malformed: the default
  EXPECT_EQ(skin.FontFace(), u"Verdana");
  // The size of 99 is not kept; the test expects 8.
  EXPECT_EQ(skin.FontSize(), 8);
  EXPECT_TRUE(skin.SkinnableForm);
  EXPECT_EQ(settings->GetSettingString(u"Skin"), u"Blue");

  vista64 = true;
  engine->SetSkin(u"green");
  // 00FF00 without a leading # is read as well.
  EXPECT_EQ(skin.Color(u"Window"), 0x00FF00u);
  // Unlike Blue, green (picked with vista64 set) gives a form that is not skinnable, and both glow
  // flags end up off.
  EXPECT_FALSE(skin.SkinnableForm);
  EXPECT_FALSE(skin.ButtonGlow);
  EXPECT_FALSE(skin.CaptionButtonGlow);

  vista64 = false;
  // An unknown name falls back to Default, restores the built-in colours captured before the first
  // switch and saves Default.
  engine->SetSkin(u"Missing");
  EXPECT_EQ(engine->Skin(), u"Default");
  EXPECT_TRUE(skin.IsBuiltIn());
  EXPECT_EQ(skin.Color(u"Window"), builtInWindow);
  EXPECT_EQ(settings->GetSettingString(u"Skin"), u"Default");
}

TEST_F(TarnEngineTest, TitleComposition) {
  // Without the version the title is only the application name, and the window is given it at
  // once.
  engine->SetTitleIncludeVer(false);
  EXPECT_EQ(engine->AppTitle(), u"Quellon");
  EXPECT_EQ(window.titles.back(), u"Quellon");
  int changes = 0;
  engine->OnTitleChange = [&] { ++changes; };
  // With App.NoAutoTitle set, AppTitle still changes, but the window gets no new title and
  // OnTitleChange is not raised.
  settings->SetSettingBool(u"App.NoAutoTitle", true);
  size_t titles = window.titles.size();
  engine->SetTitleIncludeVer(true);
  EXPECT_EQ(engine->AppTitle(), u"Quellon  2.3.9.2 beta");
  EXPECT_EQ(window.titles.size(), titles);
  EXPECT_EQ(changes, 0);
}

TEST_F(TarnEngineTest, PageAddresses) {
  // Fixed system info keeps the parameter string repeatable; the in-memory registry lets the test
  // add a CHL entry later.
  engine->SystemInfo = [] { return TUrlSystemInfo{6, 1, u"Service Pack 1", 1033, 7, 45}; };
  MemoryRegistry machine;
  engine->MachineRegistry = &machine;
  // %EXEPATH% expands to the program folder without its trailing backslash, hence pop_back.
  std::u16string folder = folders.places.ProgramFolder;
  folder.pop_back();
  EXPECT_EQ(engine->GetURL(u"help", true), folder + u"\\res\\help.html");
  // An unknown page name and a stored value of only spaces both give an empty address.
  EXPECT_EQ(engine->GetURL(u"nowhere", true), u"");
  EXPECT_EQ(engine->GetURL(u"blank", true), u"");
  std::u16string params = engine->GetURLParam();
  EXPECT_EQ(params,
            u"07045&PID=QU+EL&LANG=&DAY=0&RUNTIME=0&VER=02030902&SVER=7&WVER=6_1_Service+Pack+1&WLANG=1033&CHL=756E6B6E6F77");
  // A base ending in ? gets ACTION directly, one that already has a query gets &ACTION, and
  // passing false returns the address as stored.
  EXPECT_EQ(engine->GetURL(u"home", true), u"http://example.test/home?ACTION=home&" + params);
  EXPECT_EQ(engine->GetURL(u"support", true), u"http://example.test/s?x=1&ACTION=support&" + params);
  EXPECT_EQ(engine->GetURL(u"support", false), u"http://example.test/s?x=1");

  // URL.Redirect replaces the stored address for every page name, even eula, which const.dat never
  // defines.
  settings->SetSettingstring(u"URL.Redirect", u"HTTP://example.test/r");
  EXPECT_EQ(engine->GetURL(u"eula", true), u"HTTP://example.test/r?ACTION=eula&" + params);
  // The page name is a value of the query, never more parameters.
  EXPECT_EQ(engine->GetURL(u"x&PID=1", true), u"HTTP://example.test/r?ACTION=x%26PID%3d1&" + params);

  // Once the CHL registry entry exists, the CHL value is taken from it; an empty App.PID falls
  // back to App.MagicWord, and ç in the language name is escaped as the single byte %e7.
  machine.OpenOrCreate(RegRoot::LocalMachine, u"Software\\Quellon")->WriteString(u"CHL", u"\"C:\\dl\\ab.exe\"");
  settings->SetSettingstring(u"App.PID", u"");
  settings->SetSettingstring(u"App.MagicWord", u"ZOV");
  settings->SetSettingstring(u"Language", u"Fran\u00e7ais");
  EXPECT_EQ(engine->GetURLParam(),
            u"07045&PID=ZOV&LANG=Fran%e7ais&DAY=0&RUNTIME=0&VER=02030902&SVER=7&WVER=6_1_Service+Pack+1&WLANG=1033"
            u"&CHL=61622E657865");
}

TEST_F(TarnEngineTest, WebCommands) {
  settings->SetSettingstring(u"URL.news", u"file:///news.html");
  // Each row gives an address, whether navigation must be cancelled and what OpenUrl should
  // receive, null meaning it must not be called.
  const struct {
    const char16_t* url;
    bool cancelled;
    const char16_t* opened;
  } cases[] = {
      {u"http://example.test/page", false, nullptr},
      {u"YOXA:?PAGE=news", true, u"file:///news.html"},
      {u"yoxa:cmd?x=1&PAGE=help%20me&y=2", true, u""},
      {u"yoxa:nothing", true, nullptr},
      {u"yoxa:?PAGE=%zz", true, nullptr},
  };
  // Plain addresses pass through; every yoxa row, whatever its case, is cancelled. PAGE is found
  // among the other query pairs and percent-decoded; "help me" names no stored address, so an
  // empty address is opened, while a missing PAGE or a bad escape like %zz opens nothing.
  for (const auto& c : cases) {
    opened.clear();
    bool cancel = false;
    engine->WebBeforeNavigate2(c.url, cancel);
    EXPECT_EQ(cancel, c.cancelled) << Utf16ToUtf8(c.url);
    if (c.opened) {
      ASSERT_EQ(opened.size(), 1u) << Utf16ToUtf8(c.url);
      EXPECT_EQ(opened[0], c.opened);
    } else {
      EXPECT_TRUE(opened.empty()) << Utf16ToUtf8(c.url);
    }
  }
}

TEST_F(TarnEngineTest, DownloadCacheStartsEachAddressOnce) {
  std::vector<std::pair<std::u16string, TDownloadDone>> started;
  // The fake never downloads; it keeps each address and its completion callback so the test can
  // finish downloads by hand.
  engine->StartDownload = [&](const std::u16string& url, const std::u16string&, TDownloadDone done) {
    started.emplace_back(url, std::move(done));
    return std::shared_ptr<void>();
  };
  int first = 0, second = 0, third = 0;
  std::u16string file = folders.dir.Text() + u"cache\\banner.gif";
  // Addresses are compared without regard to case, so this request starts nothing new; the cache
  // folder is created along the way.
  engine->DownloadtoCache(u"http://example.test/a.gif", file, [&](const std::u16string&, int64_t) { ++first; });
  engine->DownloadtoCache(u"HTTP://EXAMPLE.TEST/A.GIF", file, [&](const std::u16string&, int64_t) { ++second; });
  engine->DownloadtoCache(u"http://example.test/b.gif", file, [&](const std::u16string&, int64_t) { ++third; });
  ASSERT_EQ(started.size(), 2u);
  EXPECT_TRUE(tarnio::FolderExists(folders.dir.Text() + u"cache"));
  // Finishing the first download calls only the first caller's callback, not the one given with
  // the duplicate request.
  started[0].second(file, 10);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  // Cancelling, also matched without case, stops the callback when b finishes, but the address
  // stays known, so a later request for it starts nothing.
  engine->DownloadtoCacheCancel(u"http://EXAMPLE.test/b.gif");
  started[1].second(file, 10);
  EXPECT_EQ(third, 0);
  engine->DownloadtoCache(u"http://example.test/b.gif", file, nullptr);
  EXPECT_EQ(started.size(), 2u);  // still remembered
}

TEST_F(TarnEngineTest, UpdateTriggers) {
  std::vector<TUpdateStart> starts;
  engine->StartUpdate = [&](const TUpdateStart& start) { starts.push_back(start); };
  int64_t now = 1'800'000'000;
  engine->NowSeconds = [&] { return now; };
  // now is Unix seconds; today turns it into fractional days counted the TDateTime way, 25569
  // being the day number of 1970-01-01.
  double today = double(now) / 86400.0 + 25569.0;

  // A manual request gives this fixed pattern of the five start flags.
  engine->AppUpdate(true);
  EXPECT_EQ(starts.back(), (TUpdateStart{true, true, true, false, false}));

  // With Update.Days at 3, a last check 2.9 days ago is not yet due and starts nothing; 3.1 days
  // ago is due.
  settings->SetSettingInteger(u"Update.Days", 3);
  settings->SetSettingFloat(u"Update.LastDate", today - 2.9);
  engine->AppUpdateAuto();
  EXPECT_EQ(starts.size(), 1u);
  settings->SetSettingFloat(u"Update.LastDate", today - 3.1);
  settings->SetSettingBool(u"Update.AutoCheck", true);
  settings->SetSettingBool(u"Update.AutoClose", true);
  engine->AppUpdateAuto();
  EXPECT_EQ(starts.back(), (TUpdateStart{false, false, false, false, true}));  // first start: announce nothing

  auto later = folders.Open();  // a second start: RunTimes 1
  TTarnEngine second(*later, nullptr);
  second.StartUpdate = engine->StartUpdate;
  second.NowSeconds = engine->NowSeconds;
  second.AppUpdateAuto();
  EXPECT_EQ(starts.back(), (TUpdateStart{false, false, true, false, true}));

  // The fake marks one update as done, the way a finished first update would.
  engine->StartUpdate = [&](const TUpdateStart& start) {
    starts.push_back(start);
    settings->SetSettingInteger(u"Update.Times", 1);
  };
  // The first call starts an update; the second finds Update.Times at 1 and returns true without
  // starting another.
  EXPECT_TRUE(engine->AppWaitFirstUpdate());
  EXPECT_EQ(starts.back(), (TUpdateStart{true, true, false, true, false}));
  size_t count = starts.size();
  EXPECT_TRUE(engine->AppWaitFirstUpdate());
  EXPECT_EQ(starts.size(), count);
}

TEST_F(TarnEngineTest, GlobalEngineListsTakePartInSettings) {
  // The first engine built becomes the global one; while it lives it supplies Path.Skins to the
  // settings, and its SettingOverwrite entries win over stored values.
  EXPECT_EQ(GlobalEngine(), engine.get());
  EXPECT_EQ(settings->GetSettingString(u"Path.Skins"), u"skins");
  settings->SetSettingstring(u"App.Name", u"User");
  engine->SettingOverwrite.push_back(u"App.Name=Forced");
  EXPECT_EQ(settings->GetSettingString(u"App.Name"), u"Forced");
  {
    // A second engine neither replaces the global one nor clears it when destroyed.
    TTarnEngine other(*settings, nullptr);
    EXPECT_EQ(GlobalEngine(), engine.get());
  }
  // Destroying the global engine clears the pointer and its overrides: App.Name reads the user's
  // value again and Path.Skins is empty.
  engine.reset();
  EXPECT_EQ(GlobalEngine(), nullptr);
  EXPECT_EQ(settings->GetSettingString(u"App.Name"), u"User");
  EXPECT_EQ(settings->GetSettingString(u"Path.Skins"), u"");
}

TEST_F(TarnEngineTest, SessionEndingLastsFiveMinutes) {
  // Times are in milliseconds: after the query at 1000, the session counts as ending up to 299999
  // ms later and stops counting at 300000, five minutes.
  EXPECT_FALSE(engine->SessionEnding(1000));
  engine->NoteQueryEndSession(1000);
  EXPECT_TRUE(engine->SessionEnding(1000 + 299999));
  EXPECT_FALSE(engine->SessionEnding(1000 + 300000));
}

}  // namespace

namespace {

TEST_F(TarnEngineTest, FormConnectsToTheGlobalEngine) {
  // One caption is bound to a local string, so the test can see whether texts are applied.
  TTranslatableForm form(u"TfrmLate");
  std::u16string caption = u"designer";
  form.Add(u"frmLate", u"TfrmLate").Text(u"Caption", [&] { return caption; }, [&](const std::u16string& v) { caption = v; });
  TTarnMultiLang client(form), preset(form);
  TTarnMultiLangData other;
  preset.SetLanguageData(&other);
  // empty stands for a form's skin slot still unset, own for one already filled.
  TTarnSkinData* empty = nullptr;
  TTarnSkinData mine;
  TTarnSkinData* own = &mine;
  int normalised = 0;

  TTarnForm tarnForm;
  tarnForm.LanguageClients = {&client, &preset};
  tarnForm.SkinDataSlots = {&empty, &own};
  tarnForm.NormaliseForm = [&] { ++normalised; };
  tarnForm.Loaded();  // every switch off
  EXPECT_EQ(client.LanguageData(), nullptr);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(normalised, 0);

  // With the switches on, Loaded fills only what is unset from the global engine: client gets its
  // language data while preset keeps its own, the empty slot gets its skin while own keeps mine,
  // and NormaliseForm runs once.
  tarnForm.RuntimeSetSkinData = tarnForm.RuntimeSetLanguageData = tarnForm.RunTimeSetFormProperties = true;
  tarnForm.Loaded();
  EXPECT_EQ(client.LanguageData(), &language);
  EXPECT_EQ(preset.LanguageData(), &other);
  EXPECT_EQ(empty, &skin);
  EXPECT_EQ(own, &mine);
  EXPECT_EQ(normalised, 1);
  EXPECT_EQ(caption, u"designer");  // joining does not apply texts

  // Texts reach the form when a client loads, read from the form's section of the current table.
  language.SetCurrentData(u"[TfrmLate]\r\nfrmLate.Caption=Later window\r\n");
  client.Loaded();
  EXPECT_EQ(caption, u"Later window");

  // With no global engine left, Loaded has nothing to hand out, so the new client stays without
  // language data.
  engine.reset();
  TTarnMultiLang orphan(form);
  tarnForm.LanguageClients = {&orphan};
  tarnForm.Loaded();
  EXPECT_EQ(orphan.LanguageData(), nullptr);
}

}  // namespace
