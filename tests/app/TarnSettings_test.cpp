/*
 * Exercises the settings store through a fixture that builds scratch program, user and common
 * folders and opens a store over them. The cases cover the lookup order across const.dat,
 * oem.const.dat, the user file and the engine's overwrite and default lists, and the typed getters
 * and setters with their text forms. They also cover the first-start choice between the common and
 * the per-user folder, the show-again sections, encoding kept on rewrite, update blocks and
 * caching, malformed files and the process-wide store. Each case builds its own fixture, and
 * reopening through the same fixture reads what an earlier store saved.
 */
#include <gtest/gtest.h>

#include "app/TarnDebug.h"
#include "app/TextFile.h"
#include "tests/app/SettingsFixture.h"

namespace {

// One lookup-order case: which of the five sources hold App.Name, and the text GetSettingString
// must then return; an empty expected text means no source holds the name.
struct LayerCase {
  const char* name;
  bool inConst, inOem, inUser, inOverwrite, inDefault;
  const char16_t* expected;
};

// The sources spell the name and section differently (App.Name, app.name with spaces around '=',
// APP.NAME, [Setting] against [setting]), so a hit requires names and section headers to match
// without regard to case and with trimming. Read together, the cases give the order overwrite,
// user, oem, const, default.
TEST(TarnSettingsLayers, FirstLayerHoldingTheNameWins) {
  const LayerCase cases[] = {
      {"const only", true, false, false, false, false, u"const"},
      {"oem beats const", true, true, false, false, false, u"oem"},
      {"user beats oem and const", true, true, true, false, false, u"user"},
      {"overwrite beats user", true, true, true, true, true, u"over"},
      {"default only", false, false, false, false, true, u"default"},
      {"const beats default", true, false, false, false, true, u"const"},
      {"nowhere", false, false, false, false, false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFolders f;
    if (c.inConst) f.WriteProgramFile(u"const.dat", "[setting]\r\nApp.Name=const\r\n");
    if (c.inOem) f.WriteProgramFile(u"oem.const.dat", "[Setting]\r\napp.name = oem\r\n");
    TextList overwrite, defaults;
    if (c.inOverwrite) overwrite.push_back(u"App.Name=over");
    if (c.inDefault) defaults.push_back(u"APP.NAME=default");
    auto s = f.Open();
    // The user value goes through the opened store, so it lands in the user file rather than in a
    // program file.
    if (c.inUser) s->SetSettingstring(u"App.Name", u"user");
    // The lists are installed after the store was opened and still take part in the lookup on the
    // next line, so they are consulted at lookup time.
    EngineListsScope lists(&overwrite, &defaults);
    EXPECT_EQ(s->GetSettingString(u"APP.NAME"), c.expected);
    // Existence follows whether any layer held the name: the expected text is empty only in the
    // nowhere case, so its first character decides.
    EXPECT_EQ(s->GetSettingExists(u"app.name"), c.expected[0] != 0);
  }
}

// An empty value in a higher layer still counts as found and hides lower layers: Key set empty in
// the user file hides const's text, and EmptyInConst= in const.dat hides the default list's value.
TEST(TarnSettingsLayers, EmptyValueIsAHitAndMissesAreLogged) {
  SettingsFolders f;
  f.WriteProgramFile(u"const.dat", "[setting]\r\nKey=from const\r\nEmptyInConst=\r\n");
  auto s = f.Open();
  TextList defaults{u"EmptyInConst=default"};
  EngineListsScope lists(nullptr, &defaults);
  s->SetSettingstring(u"Key", u"");
  EXPECT_EQ(s->GetSettingString(u"Key"), u"");
  EXPECT_TRUE(s->GetSettingExists(u"Key"));
  EXPECT_EQ(s->GetSettingString(u"EmptyInConst"), u"");

  std::u16string logged;
  // Debug output is switched on and a capturing sink installed so the miss can be seen; both are
  // restored before the checks so later tests keep the earlier sink.
  SetTarnDebugActive(true);
  auto previous = SetTarnDebugSink([&](std::u16string_view tag, std::u16string_view msg) {
    logged = std::u16string(tag) + u"|" + std::u16string(msg);
  });
  EXPECT_EQ(s->GetSettingString(u"No.Such"), u"");
  SetTarnDebugSink(previous);
  SetTarnDebugActive(false);
  // The sink gets tag and message apart; the lambda joins them with '|', so this is tag
  // TarnSettings and message "Setting Not Found :No.Such".
  EXPECT_EQ(logged, u"TarnSettings|Setting Not Found :No.Such");
  // For a missing name the typed getters fall back to 0, false and 0.0.
  EXPECT_EQ(s->GetSettingInteger(u"No.Such"), 0);
  EXPECT_FALSE(s->GetSettingBool(u"No.Such"));
  EXPECT_EQ(s->GetSettingFloat(u"No.Such"), 0.0);
}

TEST(TarnSettingsForms, BooleansIntegersAndFloats) {
  SettingsFolders f;
  auto s = f.Open();
  s->SetSettingBool(u"AutoScan.Enabled", true);
  s->SetSettingBool(u"Off", false);
  // The raw file shows booleans stored as 1 and 0 under [setting] with CRLF line ends.
  std::string file = SettingsFolders::Read(s->SettingFilePath());
  EXPECT_NE(file.find("[setting]\r\n"), std::string::npos);
  EXPECT_NE(file.find("AutoScan.Enabled=1\r\n"), std::string::npos);
  EXPECT_NE(file.find("Off=0\r\n"), std::string::npos);
  EXPECT_TRUE(s->GetSettingBool(u"AutoScan.Enabled"));

  // Only a whole decimal with an optional sign gives a number; "true", trailing letters, the
  // overflowing 99999999999 and the empty text all read as 0.
  const std::pair<const char16_t*, int> ints[] = {
      {u"true", 0}, {u"12", 12}, {u"-7", -7}, {u"+3", 3}, {u"12a", 0}, {u"99999999999", 0}, {u"", 0}};
  for (auto [text, expected] : ints) {
    s->SetSettingstring(u"V", text);
    EXPECT_EQ(s->GetSettingInteger(u"V"), expected) << Utf16ToUtf8(text);
    // For every text here GetSettingBool agrees with the integer parse, so "true" itself reads as
    // false.
    EXPECT_EQ(s->GetSettingBool(u"V"), expected != 0) << Utf16ToUtf8(text);
  }

  s->SetSettingFloat(u"F", 46012.25);
  EXPECT_DOUBLE_EQ(s->GetSettingFloat(u"F"), 46012.25);
  // Both conversions take the decimal separator as a parameter: with ',' the text "2.5" is
  // rejected and gives 0.0, as do a non-number and the out-of-range 1e999.
  EXPECT_EQ(TTarnSettings::FloatToText(0.1, u','), u"0,1");
  EXPECT_DOUBLE_EQ(TTarnSettings::TextToFloat(u"2,5", u','), 2.5);
  EXPECT_EQ(TTarnSettings::TextToFloat(u"2.5", u','), 0.0);
  EXPECT_EQ(TTarnSettings::TextToFloat(u"abc", u'.'), 0.0);
  EXPECT_EQ(TTarnSettings::TextToFloat(u"1e999", u'.'), 0.0);
}

// GetSettingRect changes the rectangle only for text with exactly four comma-separated parts;
// three parts, five parts or an empty text leave the caller's value. A part that is not a number
// becomes 0, so "10,x,30,40" gives {10,0,30,40} and ",,," gives all zeros.
TEST(TarnSettingsForms, Rectangles) {
  SettingsFolders f;
  auto s = f.Open();
  const TRect start{1, 2, 3, 4};
  const struct {
    const char16_t* text;
    TRect expected;
  } cases[] = {
      {u"10,20,30,40", {10, 20, 30, 40}},
      {u"10,20,30", start},
      {u"10,x,30,40", {10, 0, 30, 40}},
      {u"1,2,3,4,5", start},
      {u"", start},
      {u",,,", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    s->SetSettingstring(u"Main.Rect", c.text);
    // r is reset every round because a rejected text leaves it untouched.
    TRect r = start;
    s->GetSettingRect(u"Main.Rect", r);
    EXPECT_EQ(r, c.expected) << Utf16ToUtf8(c.text);
  }
  // The four numbers are written in brace order, comma-separated with no spaces, negatives
  // included.
  s->SetSettingRect(u"Main.Rect", TRect{-5, 6, 700, 800});
  EXPECT_EQ(s->GetSettingString(u"Main.Rect"), u"-5,6,700,800");
}

// On a first start with a writable common folder the store picks that folder for all users,
// records the choice in UserFlag.ini in the user folder and counts the run.
TEST(TarnSettingsStart, FirstStartUsesWritableCommonFolderAndCountsRuns) {
  SettingsFolders f;
  {
    auto s = f.Open();
    EXPECT_TRUE(s->AllUser());
    EXPECT_EQ(s->UserDataPath(), f.CommonFolder());
    // RunTimes() reports the count read at open, before this run is added, while the file already
    // holds RunTimes=1.
    EXPECT_EQ(s->RunTimes(), 0);
    EXPECT_NE(SettingsFolders::Read(f.UserFolder() + u"UserFlag.ini").find("[Flag]\r\nAllUsers=1"), std::string::npos);
    std::string file = SettingsFolders::Read(f.CommonFolder() + u"setting.dat");
    EXPECT_EQ(file.substr(0, 1), " ");  // the placeholder the file was created with
    EXPECT_NE(file.find("RunTimes=1\r\n"), std::string::npos);
  }
  // Reopening reads the saved 1 and stores 2, so the accessor and the stored integer differ by
  // one.
  auto again = f.Open();
  EXPECT_EQ(again->RunTimes(), 1);
  EXPECT_EQ(again->GetSettingInteger(u"RunTimes"), 2);
}

TEST(TarnSettingsStart, CommonFolderNotWritableFallsBackToCurrentUser) {
  SettingsFolders f;
  f.Open();  // first start: all users
  bool writable = false;
  // The access check must be asked about the common folder only; answering no moves the store to
  // the user folder with AllUsers=0 recorded.
  f.places.CanWriteFolder = [&](std::u16string_view folder) {
    EXPECT_EQ(folder, f.CommonFolder());
    return writable;
  };
  auto s = f.Open();
  EXPECT_FALSE(s->AllUser());
  EXPECT_EQ(s->UserDataPath(), f.UserFolder());
  EXPECT_NE(SettingsFolders::Read(f.UserFolder() + u"UserFlag.ini").find("AllUsers=0"), std::string::npos);
  EXPECT_EQ(s->RunTimes(), 0);  // a fresh user file
  // Once recorded as false, the flag stays false even when the folder becomes writable again.
  writable = true;
  EXPECT_FALSE(f.Open()->AllUser());
}

// Setting.NoAllUser=1 in const.dat sends the store straight to the user folder: the hook fails the
// test if asked, and no UserFlag.ini is written. The file uses bare LF line ends, which are read
// as well.
TEST(TarnSettingsStart, NoAllUserSettingSkipsTheFlagFile) {
  SettingsFolders f;
  f.WriteProgramFile(u"const.dat", "[setting]\nSetting.NoAllUser=1\n");
  f.places.CanWriteFolder = [](std::u16string_view) -> bool {
    ADD_FAILURE() << "access check made";
    return true;
  };
  auto s = f.Open();
  EXPECT_FALSE(s->AllUser());
  EXPECT_EQ(s->UserDataPath(), f.UserFolder());
  EXPECT_FALSE(tarnio::FileExists(f.UserFolder() + u"UserFlag.ini"));
}

TEST(TarnSettingsStart, ConfigPathWordFromExecutableOrSetting) {
  SettingsFolders f;
  f.places.ExeFileName = u"C:\\Program Files\\X\\x.exe";
  // Without App.ConfigPath the word is the executable path with ':' and '\' each turned into '_',
  // so C:\Program Files\X\x.exe becomes C__Program Files_X_x.exe.
  EXPECT_EQ(f.Open()->ConfigPathWord(), u"C__Program Files_X_x.exe");
  // App.ConfigPath in oem.const.dat replaces that word, and the per-user folder becomes
  // UserAppData, a backslash, the word and a trailing backslash.
  f.WriteProgramFile(u"oem.const.dat", "[setting]\nApp.ConfigPath=Quellon\n");
  auto s = f.Open();
  EXPECT_EQ(s->ConfigPathWord(), u"Quellon");
  EXPECT_EQ(s->UserDataPathCurrentUser(), f.places.UserAppData + u"\\Quellon\\");
  EXPECT_TRUE(tarnio::FileExists(s->UserDataPath() + u"setting.dat"));
}

TEST(TarnSettingsShowAgain, FlagsResultsAndClearing) {
  SettingsFolders f;
  auto s = f.Open();
  // A message id with no record shows again and has result 1.
  EXPECT_TRUE(s->GetMessageShowAgainFlag(10));
  EXPECT_EQ(s->GetMessageShowAgainResult(10), 1);
  s->SetMessageShowAgainFlag(10, false);
  EXPECT_FALSE(s->GetMessageShowAgainFlag(10));
  // Clearing the flag leaves the result at its default of 1.
  EXPECT_EQ(s->GetMessageShowAgainResult(10), 1);
  s->SetMessageShowAgainResult(10, 6);
  auto reopened = f.Open();
  EXPECT_FALSE(reopened->GetMessageShowAgainFlag(10));
  EXPECT_EQ(reopened->GetMessageShowAgainResult(10), 6);
  std::string file = SettingsFolders::Read(reopened->SettingFilePath());
  // Flag and result live in separate sections keyed by the message id.
  EXPECT_NE(file.find("[ShowAgain]\r\n10=0\r\n"), std::string::npos);
  EXPECT_NE(file.find("[ShowAgainModuleResult]\r\n10=6\r\n"), std::string::npos);
  // ClearShowAgainFlag drops both sections from the file, so a fresh store sees the defaults again
  // and no "ShowAgain" text is left.
  reopened->ClearShowAgainFlag();
  EXPECT_TRUE(f.Open()->GetMessageShowAgainFlag(10));
  EXPECT_EQ(SettingsFolders::Read(reopened->SettingFilePath()).find("ShowAgain"), std::string::npos);
}

// A user file written in each encoding is read, then rewritten in that encoding with its comment
// line kept after a new value is saved; an ANSI file that would need characters ANSI cannot hold
// is written as UTF-8 instead.
TEST(TarnSettingsFiles, EncodingIsKeptOnWrite) {
  const struct {
    const char* name;
    TextEncoding encoding;
    const char16_t* value;
    TextEncoding expectedAfter;
  } cases[] = {
      {"ansi", TextEncoding::Ansi, u"caf\u00e9", TextEncoding::Ansi},
      {"utf8", TextEncoding::Utf8, u"\u4e2d\u6587", TextEncoding::Utf8},
      {"utf16le", TextEncoding::Utf16LE, u"\u4e2d\u6587", TextEncoding::Utf16LE},
      {"utf16be", TextEncoding::Utf16BE, u"\u0416", TextEncoding::Utf16BE},
      {"ansi that cannot hold the text", TextEncoding::Ansi, u"\u4e2d\u6587", TextEncoding::Utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFolders f;
    // Reporting the common folder as unwritable makes the store settle on the user folder, where
    // the prepared file sits.
    f.places.CanWriteFolder = [](std::u16string_view) { return false; };
    tarnio::ForceFolder(f.UserFolder());
    tarnio::WriteFileBytes(f.UserFolder() + u"setting.dat",
                           EncodeTextBytes(u"; kept comment\r\n[setting]\r\nOld=\u00e9\r\n", c.encoding));
    auto s = f.Open();
    EXPECT_EQ(s->GetSettingString(u"Old"), u"\u00e9");
    s->SetSettingstring(u"New", c.value);
    TextEncoding found{};
    std::u16string text = DecodeTextBytes(SettingsFolders::Read(s->SettingFilePath()), &found);
    EXPECT_EQ(found, c.expectedAfter);
    EXPECT_NE(text.find(u"; kept comment"), std::u16string::npos);
    EXPECT_EQ(f.Open()->GetSettingString(u"New"), c.value);
  }
}

TEST(TarnSettingsFiles, UpdateBlocksAndNoCache) {
  SettingsFolders f;
  auto a = f.Open();
  auto b = f.Open();
  // Between BeginUpdate and EndUpdate writes stay in memory; EndUpdate saves them.
  a->BeginUpdate();
  a->SetSettingstring(u"Shared", u"a1");
  EXPECT_EQ(SettingsFolders::Read(a->SettingFilePath()).find("Shared"), std::string::npos);
  a->EndUpdate();
  EXPECT_NE(SettingsFolders::Read(a->SettingFilePath()).find("Shared=a1"), std::string::npos);

  EXPECT_EQ(b->GetSettingString(u"Shared"), u"");  // b still holds its own copy
  // With NoCache the store rereads the file for the lookup, so b sees the value a saved.
  b->SetNoCache(true);
  EXPECT_EQ(b->GetSettingString(u"Shared"), u"a1");
  // A value written by another process inside our unfinished block is what NoCache trades away.
  b->BeginUpdate();
  b->SetSettingstring(u"Pending", u"x");
  // With NoCache on inside b's own unfinished block, the lookup rereads the unsaved file and
  // misses the pending value.
  EXPECT_EQ(b->GetSettingString(u"Pending"), u"");
  b->EndUpdate();
}

// Only the first [setting] section is read: names and values are trimmed, the first of two Dup
// lines wins, a ';' line creates no name, and Later, under the repeated header, is not found.
TEST(TarnSettingsFiles, MalformedFilesReadAsFarAsTheyGo) {
  SettingsFolders f;
  f.WriteProgramFile(u"const.dat",
                     "garbage before sections\r\n[setting\r\n=no name\r\n[setting]\r\nno equals sign\r\n"
                     ";Commented=1\r\n  Spaced  =  value  \r\nDup=first\r\nDup=second\r\n[setting]\r\nLater=x\r\n");
  auto s = f.Open();
  EXPECT_EQ(s->GetSettingString(u"Spaced"), u"value");
  EXPECT_EQ(s->GetSettingString(u"Dup"), u"first");
  EXPECT_FALSE(s->GetSettingExists(u";Commented"));
  EXPECT_FALSE(s->GetSettingExists(u"Later"));  // a repeated section is not read
}

TEST(TarnSettingsFiles, RunDaysAndLanguageFile) {
  SettingsFolders f;
  // With the clock hook three days and ten minutes ahead, GetRunDays reports 3, the partial day
  // dropped.
  int64_t now = tarnio::NowSeconds() + 3 * 86400 + 600;
  f.places.NowSeconds = [&] { return now; };
  f.WriteProgramFile(u"const.dat", "[setting]\r\nPath.Languages=lang\r\nLanguage=Deutsch\r\n");
  auto s = f.Open();
  EXPECT_EQ(s->GetRunDays(), 3);

  tarnio::ForceFolder(f.places.ProgramFolder + u"lang");
  // The language file is written after the store opened and is still found, at the program folder
  // plus Path.Languages plus Language with ".lan"; the value comes back with its <BR> unchanged.
  tarnio::WriteFileBytes(f.places.ProgramFolder + u"lang\\Deutsch.lan", "[AppRes]\r\nState.Ready=Bereit<BR>\r\n");
  EXPECT_EQ(s->SlowGetLanguageString(u"AppRes", u"State.Ready", u"-"), u"Bereit<BR>");
  EXPECT_EQ(s->SlowGetLanguageString(u"AppRes", u"Missing", u"-"), u"-");
  // Language.Force is used in place of Language; it names a language with no file, so lookups
  // return the given default.
  s->SetSettingstring(u"Language.Force", u"Nowhere");
  EXPECT_EQ(s->SlowGetLanguageString(u"AppRes", u"State.Ready", u"-"), u"-");
}

TEST(TarnSettingsFiles, SaveFailureReachesTheCaller) {
  SettingsFolders f;
  auto s = f.Open();
  // Replace the user file by a folder: the next save cannot write it.
  std::u16string path = s->SettingFilePath();
  // The file is removed and a folder created at its path, so the setter's save throws
  // std::system_error instead of returning quietly.
  std::filesystem::remove(std::filesystem::path(f.dir.Path()) / "common" / Utf16ToUtf8(f.Word()) / "setting.dat");
  tarnio::ForceFolder(path);
  EXPECT_THROW(s->SetSettingstring(u"X", u"1"), std::system_error);
}

TEST(TarnSettingsGlobal, OneStorePerProcess) {
  SettingsFolders f;
  // SetGlobalSettings returns the store it replaces, which is put back at the end so the
  // process-wide store is left as found.
  auto previous = SetGlobalSettings(f.Open());
  EXPECT_TRUE(GlobalSettingsExists());
  EXPECT_EQ(&GlobalSettings(), &GlobalSettings());
  EXPECT_EQ(GlobalSettings().UserDataPath(), f.CommonFolder());
  FreeGlobalSettings();
  EXPECT_FALSE(GlobalSettingsExists());
  SetGlobalSettings(std::move(previous));
}

}  // namespace
