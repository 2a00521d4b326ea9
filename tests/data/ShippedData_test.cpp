// The files shipped beside the program, read the way the program reads them: the topic database must hold
// only names the engine knows, reach every rule and category with an enabled topic, and agree with the
// product constants and the language files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsFixture.h"
#include "engine/ZovTopic.h"
#include "support/TestSupport.h"
#include "sys/TextUtils.h"

namespace {

// An INI file as the Windows profile functions see it: ";" lines are comments, names and values are trimmed,
// names compare without regard to case, a matching outer pair of quotes is dropped from a value, the first
// of duplicate keys wins (ValueList keeps them all in file order).
struct IniFile {
  std::vector<std::pair<std::u16string, std::vector<TZovTopicLine>>> sections;

  const std::vector<TZovTopicLine>* Section(std::u16string_view name) const {
    for (const auto& s : sections) {
      if (SameText(s.first, name)) return &s.second;
    }
    return nullptr;
  }
  std::u16string Value(std::u16string_view section, std::u16string_view key) const {
    if (const auto* lines = Section(section)) {
      for (const TZovTopicLine& line : *lines) {
        if (SameText(line.Key, key)) return line.Value;
      }
    }
    return {};
  }
};

std::u16string ReadText(const std::string& relative) {
  std::ifstream in(SourceDir() / relative, std::ios::binary);
  EXPECT_TRUE(in.good()) << relative;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return Utf8ToUtf16(bytes.substr(3));
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; }))
      << relative << " holds non-ASCII bytes without a UTF-8 byte-order mark";
  return Utf8ToUtf16(bytes);
}

IniFile ReadIni(const std::string& relative) {
  IniFile ini;
  std::u16string text = ReadText(relative);
  TextList lines;
  SplitText(ReplaceAll(text, u"\r\n", u"\n"), u"\n", lines);
  for (const std::u16string& raw : lines) {
    std::u16string line = Trim(raw);
    if (line.empty() || line[0] == u';') continue;
    if (line.front() == u'[' && line.back() == u']') {
      ini.sections.push_back({Trim(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    size_t eq = line.find(u'=');
    if (eq == std::u16string::npos || ini.sections.empty()) continue;
    std::u16string value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'')) {
      value = value.substr(1, value.size() - 2);
    }
    ini.sections.back().second.push_back({Trim(line.substr(0, eq)), value});
  }
  return ini;
}

TextList Split(std::u16string_view text, std::u16string_view delimiter) {
  TextList parts;
  SplitText(text, delimiter, parts);
  return parts;
}

// Topics as the engine loads them: TOPIC_0, TOPIC_1, ... up to the first one without a name.
std::vector<TZovTopic> LoadTopics(const IniFile& db) {
  std::vector<TZovTopic> topics;
  for (int n = 0;; ++n) {
    const auto* lines = db.Section(u"TOPIC_" + IntToText(n));
    if (!lines) break;
    TZovTopic topic;
    topic.SetValueList(*lines);
    if (topic.Name().empty()) break;
    topics.push_back(topic);
  }
  return topics;
}

const IniFile& TopicDb() {
  static const IniFile db = ReadIni("data/topic.db");
  return db;
}
const std::vector<TZovTopic>& Topics() {
  static const std::vector<TZovTopic> topics = LoadTopics(TopicDb());
  return topics;
}

std::string Name(const TZovTopic& t) { return Utf16ToUtf8(t.Name()); }

// A registry item: "name" (or @), "=", then a quoted string, dword:8 hex digits or hex:bytes.
bool IsRegItem(const std::u16string& item) {
  size_t eq = item.find(u"\"=");
  std::u16string data;
  if (item.rfind(u"@=", 0) == 0) {
    data = item.substr(2);
  } else if (item.size() > 3 && item[0] == u'"' && eq != std::u16string::npos && eq > 1) {
    data = item.substr(eq + 2);
  } else {
    return false;
  }
  auto hexDigits = [](std::u16string_view s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); });
  };
  if (StartsWithText(data, u"dword:")) return data.size() == 14 && hexDigits(data.substr(6));
  if (StartsWithText(data, u"hex:")) {
    for (const std::u16string& b : Split(data.substr(4), u",")) {
      if (b.size() != 2 || !hexDigits(b)) return false;
    }
    return true;
  }
  return data.size() >= 2 && data.front() == u'"' && data.back() == u'"';
}

const std::set<std::u16string> kSweeps = {u"EmptyRecycleBin", u"ClearRecentDocs", u"ClearThumbnailCache"};

}  // namespace

TEST(ShippedTopicDb, IsATopicDatabaseWithoutHiddenTopics) {
  const IniFile& db = TopicDb();
  EXPECT_TRUE(SameText(db.Value(u"GLOBAL", u"MAGICWORD"), u"ZOV"));
  // DATETIME is month/day/year.
  TextList date = Split(db.Value(u"GLOBAL", u"DATETIME"), u"/");
  ASSERT_EQ(date.size(), 3u);
  int month = SafeStrToInt(date[0], 0), day = SafeStrToInt(date[1], 0), year = SafeStrToInt(date[2], 0);
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 2010 && date[2].size() == 4);

  // Every TOPIC_ section is reached: a gap or a nameless topic would hide the ones after it.
  size_t topicSections = std::count_if(db.sections.begin(), db.sections.end(),
                                       [](const auto& s) { return StartsWithText(s.first, u"TOPIC_"); });
  EXPECT_EQ(Topics().size(), topicSections);
  EXPECT_GE(Topics().size(), 30u);

  std::set<std::u16string> names;
  for (const TZovTopic& t : Topics()) {
    EXPECT_TRUE(names.insert(UpperText(t.Name())).second) << "duplicate topic name " << Name(t);
  }
}

TEST(ShippedTopicDb, EveryTopicUsesKnownNamesAndComplete) {
  for (const TZovTopic& t : Topics()) {
    SCOPED_TRACE(Name(t));
    EXPECT_NE(t.Category(), tcNoCategory);
    EXPECT_FALSE(Trim(t.RuleCaption()).empty());
    TextList rule = Split(t.Rule(), u",");
    ASSERT_FALSE(rule.empty());
    const TRuleStyle style = ParseRuleStyle(rule[0]);
    EXPECT_NE(style, rsNoRule) << Utf16ToUtf8(t.Rule());
    EXPECT_TRUE(t.FindValue(u"ENABLED").has_value() && t.BoolValue(u"ENABLED").has_value());
    EXPECT_TRUE(t.IntegerValue(u"LEVEL").has_value());
    EXPECT_TRUE(t.IntegerValue(u"WORKINGPERCENT").has_value()) << "the scan and the total disagree on its default";

    // Numbered keys without gaps, each location a known kind with a path.
    auto countKeys = [&](std::u16string_view prefix) {
      return std::count_if(t.ValueList().begin(), t.ValueList().end(),
                           [&](const TZovTopicLine& l) { return StartsWithText(l.Key, prefix); });
    };
    ASSERT_GE(t.LocationsCount(), 1);
    EXPECT_EQ(countKeys(u"LOCATION_"), t.LocationsCount());
    EXPECT_EQ(countKeys(u"REGITEM_"), t.RegItemsCount());
    std::set<TLocationStyle> kinds;
    for (int n = 0; n < t.LocationsCount(); ++n) {
      TextList location = Split(t.Location(n), u",");
      ASSERT_EQ(location.size(), 2u) << "a path cannot hold a comma: " << Utf16ToUtf8(t.Location(n));
      TLocationStyle kind = ParseLocationStyle(location[0]);
      EXPECT_NE(kind, lsUnknow) << Utf16ToUtf8(location[0]);
      EXPECT_EQ(location[1], Trim(location[1]));
      EXPECT_FALSE(location[1].empty());
      kinds.insert(kind);
      const std::u16string root = Split(location[1], u"\\")[0];
      if (kind == lsRegistry || kind == lsRegistryItem) {
        EXPECT_TRUE(root == u"HKEY_CLASSES_ROOT" || root == u"HKEY_CURRENT_USER" || root == u"HKEY_LOCAL_MACHINE")
            << Utf16ToUtf8(location[1]);
        EXPECT_NE(location[1].back(), u'\\');
      }
      // The history rule compares these parts of the key path case-sensitively.
      if (style == rsHistoryNMRU) {
        EXPECT_TRUE(location[1].find(u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32") !=
                        std::u16string::npos ||
                    location[1].find(u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist") !=
                        std::u16string::npos)
            << Utf16ToUtf8(location[1]);
      }
      // That rule reads every entry below the machine's key, whatever the location says.
      if (style == rsUninstall) {
        EXPECT_EQ(root, u"HKEY_LOCAL_MACHINE");
      }
    }
    EXPECT_EQ(kinds.size(), 1u) << "one kind of place per topic";

    switch (style) {
      case rsSweepHelper:
        ASSERT_EQ(rule.size(), 2u);
        EXPECT_EQ(kSweeps.count(rule[1]), 1u) << "sweephelper.exe knows no sweep " << Utf16ToUtf8(rule[1]);
        EXPECT_EQ(t.LocationsCount(), 1);
        EXPECT_TRUE(SameText(Split(t.Location(0), u",")[1], u"sweephelper.exe"));
        EXPECT_EQ(t.FolderDepth(), 0) << "nothing to list after the sweep entry";
        break;
      case rsJunkFile:
        ASSERT_GE(rule.size(), 2u);
        for (size_t i = 1; i < rule.size(); ++i) {
          EXPECT_TRUE(rule[i].size() >= 2 && rule[i][0] == u'.') << "an empty extension matches every bare name";
        }
        EXPECT_EQ(*kinds.begin(), lsDisk);
        break;
      case rsShortcuts:
        EXPECT_EQ(*kinds.begin(), lsDisk);
        break;
      case rsRegistryBoostOrFix:
        EXPECT_EQ(*kinds.begin(), lsRegistryItem);
        break;
      default:
        EXPECT_EQ(rule.size(), 1u) << "this rule takes no parameters";
        break;
    }
    if (*kinds.begin() == lsRegistryItem) {
      ASSERT_GE(t.RegItemsCount(), 1);
      for (const std::u16string& item : t.RegItem()) EXPECT_TRUE(IsRegItem(item)) << Utf16ToUtf8(item);
    }
  }
}

TEST(ShippedTopicDb, EveryRuleAndCategoryHasAnEnabledTopic) {
  std::set<TRuleStyle> rules;
  std::set<TTopicCategory> categories;
  for (const TZovTopic& t : Topics()) {
    if (!t.Enabled()) continue;
    rules.insert(ParseRuleStyle(Split(t.Rule(), u",")[0]));
    categories.insert(t.Category());
  }
  for (int r = rsRegistryBoostOrFix; r <= rsSweepHelper; ++r) {
    if (r == rsAppPaths) continue;  // that rule has no check
    EXPECT_EQ(rules.count(TRuleStyle(r)), 1u) << Utf16ToUtf8(EnumName(TRuleStyle(r)));
  }
  for (TTopicCategory c : {tcARegFix, tcBPrivacySweep, tcCJunkFile, tcDSystemOptimization}) {
    EXPECT_EQ(categories.count(c), 1u) << Utf16ToUtf8(EnumName(c));
  }
}

TEST(ShippedTopicDb, SelectionsFitTheCategories) {
  std::map<int, int> computerLevels, networkLevels;
  for (const TZovTopic& t : Topics()) {
    SCOPED_TRACE(Name(t));
    const int level = t.Level();
    if (t.Category() == tcBPrivacySweep) {
      const std::u16string root = t.RootCaption();
      EXPECT_TRUE(root == u"Windows" || root == u"Internet Explorer" || root == u"Applications")
          << Utf16ToUtf8(root);
    }
    if (t.Category() == tcDSystemOptimization) {
      // Below 10 a computer profile level reachable by the profiles 0..6, from 10 a network one for 0..3.
      EXPECT_TRUE((level >= 1 && level <= 8) || (level >= 10 && level <= 15)) << level;
      (level < 10 ? computerLevels : networkLevels)[level]++;
    } else {
      EXPECT_TRUE(level == 1 || level == 2) << "1 starts unchecked, 2 checked";
    }
  }
  // The basic profiles already enable something in both groups.
  EXPECT_GT(computerLevels.count(2), 0u);
  EXPECT_GT(networkLevels.count(12), 0u);
}

TEST(ShippedConstants, AgreeWithTheTopicDatabase) {
  IniFile constants = ReadIni("const.dat");
  ASSERT_NE(constants.Section(u"setting"), nullptr);
  auto setting = [&](std::u16string_view key) { return constants.Value(u"setting", key); };
  EXPECT_TRUE(SameText(setting(u"App.MagicWord"), TopicDb().Value(u"GLOBAL", u"MAGICWORD")));
  EXPECT_NE(VersionToInt(setting(u"App.Ver")), 0) << "the version has four parts";
  EXPECT_EQ(setting(u"App.GUID").size(), 38u);

  // Every topic of the first three categories has its selection and recommendation, matching ENABLED.
  std::set<std::u16string> topicKeys;
  for (const TZovTopic& t : Topics()) {
    std::u16string prefix;
    switch (t.Category()) {
      case tcARegFix: prefix = u"RegFix."; break;
      case tcBPrivacySweep: prefix = u"PrivacySweep."; break;
      case tcCJunkFile: prefix = u"JunkFiles."; break;
      default: continue;
    }
    SCOPED_TRACE(Name(t));
    const std::u16string expected = t.Enabled() ? u"1" : u"0";
    EXPECT_EQ(setting(prefix + t.Name()), expected);
    EXPECT_EQ(setting(u"Recommend." + prefix + t.Name()), expected);
    topicKeys.insert(UpperText(prefix + t.Name()));
  }
  // ... and no selection names a topic that does not exist.
  for (const TZovTopicLine& line : *constants.Section(u"setting")) {
    std::u16string key = line.Key;
    if (StartsWithText(key, u"Recommend.")) key = key.substr(10);
    if (StartsWithText(key, u"RegFix.") || StartsWithText(key, u"PrivacySweep.") || StartsWithText(key, u"JunkFiles.")) {
      EXPECT_EQ(topicKeys.count(UpperText(key)), 1u) << Utf16ToUtf8(line.Key);
    }
  }
  // Local pages exist.
  for (std::u16string_view page : {u"help", u"home", u"support", u"eula", u"privary"}) {
    std::u16string url = setting(u"URL." + std::u16string(page));
    ASSERT_TRUE(StartsWithText(url, u"%exepath%\\")) << Utf16ToUtf8(page);
    std::string file = Utf16ToUtf8(ReplaceAll(url.substr(10), u"\\", u"/"));
    EXPECT_TRUE(std::filesystem::exists(SourceDir() / file)) << file;
  }
}

// The constants as the settings store reads them, from a program folder holding the shipped file.
TEST(ShippedConstants, ReadThroughTheSettingsStore) {
  std::ifstream in(SourceDir() / "const.dat", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  SettingsFolders folders;
  folders.WriteProgramFile(u"const.dat", bytes);
  auto settings = folders.Open();
  // Settings and backups are per user, in a folder named by the product.
  EXPECT_FALSE(settings->AllUser());
  EXPECT_EQ(settings->ConfigPathWord(), u"Quellon");
  EXPECT_EQ(settings->GetSettingString(u"App.MagicWord"), u"ZOV");
  EXPECT_EQ(settings->GetSettingString(u"App.Name"), u"Quellon");
  EXPECT_EQ(settings->GetSettingString(u"Path.Languages"), u"lang");
  for (std::u16string_view key : {u"Switch.RegistryFix", u"Switch.PrivacySweep", u"Switch.JunkFilesClean",
                                  u"Switch.SystemOptimization", u"Update.AutoCheck", u"RegFix.FontRegistrations"}) {
    EXPECT_TRUE(settings->GetSettingBool(key)) << Utf16ToUtf8(key);
  }
  for (std::u16string_view key : {u"AutoScan.Enabled", u"AutoSweep.Login", u"General.Startup", u"Update.BeginAuto",
                                  u"Debug.Enabled", u"App.Multiple", u"RegFix.ApplicationPaths"}) {
    EXPECT_FALSE(settings->GetSettingBool(key)) << Utf16ToUtf8(key);
  }
  EXPECT_EQ(settings->GetSettingInteger(u"Backup.MaxBackup"), 20);
  EXPECT_EQ(settings->GetSettingInteger(u"MainForm.W"), 800);
  // No update server is built in, but the key is there to be set.
  EXPECT_TRUE(settings->GetSettingExists(u"URL.Update"));
  EXPECT_EQ(settings->GetSettingString(u"URL.Update"), u"");
  EXPECT_EQ(settings->GetSettingString(u"URL.help"), u"%exepath%\\res\\help.html");
}

TEST(ShippedUtilities, PagesListToolsWithCommands) {
  // The utilities list has no sections; read it as one.
  std::u16string text = u"[all]\n" + ReadText("data/utilities.db");
  TextList lines;
  SplitText(ReplaceAll(text, u"\r\n", u"\n"), u"\n", lines);
  TextList entries;
  for (const std::u16string& line : lines) {
    if (line.find(u'=') != std::u16string::npos && line[0] != u';') entries.push_back(line);
  }
  int tools = 0;
  for (int p = 0; p <= 9; ++p) {
    std::u16string page = u"PAGE_" + IntToText(p);
    if (GetNameValue(entries, page).empty()) continue;
    int n = 0;
    for (;; ++n) {
      std::u16string base = u"TOOLS_" + IntToText(p) + u"_" + IntToText(n);
      if (GetNameValue(entries, base + u"_CAPTION").empty()) break;
      EXPECT_FALSE(GetNameValue(entries, base + u"_EXC").empty()) << Utf16ToUtf8(base);
      EXPECT_GE(SafeStrToInt(GetNameValue(entries, base + u"_ICON"), -1), 0) << Utf16ToUtf8(base);
    }
    EXPECT_GT(n, 0) << "page " << p << " lists no tool";
    tools += n;
  }
  // Every tool line belongs to a listed tool (a gap would hide the tools after it).
  int toolLines = std::count_if(entries.begin(), entries.end(),
                                [](const std::u16string& l) { return StartsWithText(l, u"TOOLS_"); });
  EXPECT_EQ(toolLines, tools * 3);
  EXPECT_GE(tools, 12);
}

// The named texts the program asks for that its built-in English table does not hold.
TEST(ShippedLanguages, EnglishCompletesTheBuiltInTable) {
  IniFile english = ReadIni("lang/English.lan");
  for (std::u16string_view name : {u"MSGBox.NoCureItemSelected", u"MSGBox.ThereIsNoItemsToCure",
                                   u"MsgBox.LoadResourceError", u"SState.ScanFinished", u"MSGBox.RSTRUI",
                                   u"MsgBox.SelectAutoScanItemOrDisabledAutoScan", u"EMAIL.Body"}) {
    EXPECT_FALSE(english.Value(u"AppRes", name).empty()) << Utf16ToUtf8(name);
  }
  EXPECT_FALSE(english.Value(u"LibRes", u"lblTimer.Caption").empty());
  EXPECT_NE(english.Value(u"LibRes", u"lblTimer.Caption").find(u"{1}"), std::u16string::npos);
}

// A second language covers every named text the program shows: the built-in table's and English.lan's.
TEST(ShippedLanguages, GermanCoversEveryNamedText) {
  IniFile english = ReadIni("lang/English.lan");
  IniFile german = ReadIni("lang/German.lan");
  EXPECT_FALSE(german.Value(u"Info", u"Language").empty());
  std::vector<std::pair<std::u16string, std::u16string>> wanted;  // section, name
  for (std::u16string_view section : {u"AppRes", u"LibRes"}) {
    for (const TZovTopicLine& line : *english.Section(section)) wanted.push_back({std::u16string(section), line.Key});
  }
  for (int r = 0; r <= frNeedSweep; ++r) wanted.push_back({u"AppRes", u"Reason." + std::u16string(EnumName(TZovReason(r)))});
  for (std::u16string_view name :
       {u"AppName", u"EMAIL.Subject", u"MSGBox.CureAfterScan", u"MSGBox.NoRestoreSelected", u"MSGBox.NoScanItemSelected",
        u"MSGBox.RestoreFailed", u"MSGBox.RestorePointCreated", u"MSGBox.RestoreSuccessed", u"State.Fixed",
        u"State.NoProblem", u"State.Ready", u"State.Result", u"State.Scaned", u"State.ScanFinished", u"State.Scanning",
        u"Summary.AllCount", u"Summary.FileCount", u"Summary.FileSizeCount", u"Summary.MatchedAllCount",
        u"Summary.MatchedFileCount", u"Summary.MatchedFileSizeCount", u"Summary.MatchedRegItemCount",
        u"Summary.RegistryItemCount", u"Tips.JunkFilesClean", u"Tips.PrivacySweep", u"Tips.RegistryFix",
        u"Tips.SystemOptimization", u"Title.JunkFilesClean", u"Title.PrivacySweep", u"Title.RegistryFix",
        u"Title.SystemOptimization"}) {
    wanted.push_back({u"AppRes", std::u16string(name)});
  }
  for (std::u16string_view name :
       {u"btnOk.Caption", u"btnCancel.Caption", u"cbAutoCheckUpdate.Caption", u"lblSupport.Caption",
        u"TfrmTarnAboutForm.Caption", u"TfrmTarnAboutForm.CopyRightLine1", u"TfrmTarnAboutForm.CopyRightLine2",
        u"TfrmTarnAboutForm.CopyRightLine3", u"TfrmTarnUpdateForm.Caption", u"Update.Connecting",
        u"Update.LastVersionAlready", u"Update.NetError"}) {
    wanted.push_back({u"LibRes", std::u16string(name)});
  }
  for (const auto& [section, name] : wanted) {
    EXPECT_FALSE(german.Value(section, name).empty()) << Utf16ToUtf8(section) << " " << Utf16ToUtf8(name);
  }
  // The placeholders survive the translation.
  for (std::u16string_view section : {u"AppRes", u"LibRes"}) {
    for (const TZovTopicLine& line : *german.Section(section)) {
      for (std::u16string_view token : {u"{1}", u"{2}"}) {
        std::u16string englishText = english.Value(section, line.Key);
        if (!englishText.empty()) {
          EXPECT_EQ(englishText.find(token) == std::u16string::npos, line.Value.find(token) == std::u16string::npos)
              << Utf16ToUtf8(line.Key);
        }
      }
    }
  }
}
