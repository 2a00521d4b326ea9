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
#include "app/TarnBuiltInTable.h"
#include "app/TarnMultiLangLan.h"
#include "engine/ProfileFile.h"
#include "engine/ZovEngine.h"
#include "engine/ZovRule.h"
#include "platform/MemoryRegistry.h"
#include "engine/ZovTopic.h"
#include "support/TestSupport.h"
#include "sys/TextUtils.h"
#include "tests/engine/RuleWorld.h"

namespace {

std::string ReadBytes(const std::string& relative) {
  std::ifstream in(SourceDir() / relative, std::ios::binary);
  EXPECT_TRUE(in.good()) << relative;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A shipped text file; without a byte-order mark it must be plain ASCII so that every code page reads it
// alike.
std::u16string ReadText(const std::string& relative) {
  std::string bytes = ReadBytes(relative);
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return Utf8ToUtf16(bytes.substr(3));
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; }))
      << relative << " holds non-ASCII bytes without a UTF-8 byte-order mark";
  return Utf8ToUtf16(bytes);
}

// The database and the constants as the profile functions read them.
const ProfileFile& TopicDb() {
  static const ProfileFile db = ProfileFile::FromBytes(ReadBytes("data/topic.db"));
  return db;
}
const ProfileFile& Constants() {
  static const ProfileFile constants = ProfileFile::FromBytes(ReadBytes("const.dat"));
  return constants;
}

// The topics as the program loads them.
struct LoadedTopics {
  TZovEngine engine;
  std::vector<TZovTopic> topics;
  LoadedTopics() {
    engine.LoadTopics((SourceDir() / "data" / "topic.db").u16string());
    for (int i = 0; i < engine.TopicCount(); ++i) topics.push_back(*engine.GetTopic(i));
  }
};
const LoadedTopics& Loaded() {
  static const LoadedTopics loaded;
  return loaded;
}
const std::vector<TZovTopic>& Topics() { return Loaded().topics; }

// A language file's entries of one section, as "name=value" lines with the tokens decoded.
TextList LanSection(TTarnMultiLangLan& lan, std::u16string_view section) {
  TextList lines;
  lan.GetSectionStrings(section, lines);
  return lines;
}
TTarnMultiLangLan LoadLan(const std::string& relative) {
  TTarnMultiLangLan lan;
  lan.LoadFromString(ReadText(relative));
  return lan;
}

TextList Split(std::u16string_view text, std::u16string_view delimiter) {
  TextList parts;
  SplitText(text, delimiter, parts);
  return parts;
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
  const ProfileFile& db = TopicDb();
  EXPECT_TRUE(SameText(db.ReadString(u"GLOBAL", u"MAGICWORD", u""), u"ZOV"));
  // DATETIME is a month/day/year date, written as the program writes it.
  std::u16string date = db.ReadString(u"GLOBAL", u"DATETIME", u"");
  ASSERT_TRUE(ParseTopicDate(date).has_value()) << Utf16ToUtf8(date);
  EXPECT_EQ(FormatTopicDate(Loaded().engine.TopicDateTime()), date);

  // Every TOPIC_ section is reached: a gap or a nameless topic would hide the ones after it.
  std::vector<std::u16string> sections = db.SectionNames();
  size_t topicSections = std::count_if(sections.begin(), sections.end(),
                                       [](const std::u16string& s) { return StartsWithText(s, u"TOPIC_"); });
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

// Each wanted value is written in the form the rule compares with: a computer without the value is offered
// the change, and once the value holds what the item says the topic reports nothing.
TEST(ShippedTopicDb, WantedValuesMatchOnceApplied) {
  int items = 0;
  for (const TZovTopic& t : Topics()) {
    if (ParseRuleStyle(Split(t.Rule(), u",")[0]) != rsRegistryBoostOrFix) continue;
    SCOPED_TRACE(Name(t));
    const std::u16string place = Split(t.Location(0), u",")[1];
    const size_t slash = place.find(u'\\');
    const std::u16string root = place.substr(0, slash), path = place.substr(slash + 1);
    for (const std::u16string& item : t.RegItem()) {
      SCOPED_TRACE(Utf16ToUtf8(item));
      const size_t eq = item.find(u'=');
      const std::u16string name = item.substr(1, eq - 2), data = item.substr(eq + 1);
      MemoryRegistry reg;
      RuleWorld world(reg);
      auto matches = [&] {
        TZovRuleProcessor p(t.Rule(), t.RuleCaption(), lsRegistryItem, root, path, name, item, t.RegItem(),
                            tsUncured, t.ExceptOptions(), world.Context());
        TZovResultItem result;
        return p.DoSearch(result);
      };
      EXPECT_TRUE(matches()) << "a computer without the key is offered the change";
      auto key = reg.OpenOrCreate(RootKeyFromName(root), path);
      ASSERT_TRUE(key);
      if (StartsWithText(data, u"dword:")) {
        const uint32_t n = uint32_t(std::stoul(Utf16ToUtf8(data.substr(6)), nullptr, 16));
        ASSERT_TRUE(key->WriteRaw(name, RegRawValue{kRegDword, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}}));
        EXPECT_FALSE(matches()) << "the wanted number is in place";
        ASSERT_TRUE(key->WriteRaw(name, RegRawValue{kRegDword, {uint8_t(n + 1), 0, 0, 0}}));
      } else {
        ASSERT_TRUE(data.size() >= 2 && data.front() == u'"' && data.back() == u'"');
        ASSERT_TRUE(key->WriteString(name, data.substr(1, data.size() - 2)));
        EXPECT_FALSE(matches()) << "the wanted text is in place";
        ASSERT_TRUE(key->WriteString(name, u"other"));
      }
      EXPECT_TRUE(matches()) << "another value is offered the change";
      ++items;
    }
  }
  EXPECT_GE(items, 8);
}

TEST(ShippedConstants, AgreeWithTheTopicDatabase) {
  const ProfileFile& constants = Constants();
  ASSERT_TRUE(constants.HasSection(u"setting"));
  auto setting = [&](std::u16string_view key) { return constants.ReadString(u"setting", key, u""); };
  EXPECT_TRUE(SameText(setting(u"App.MagicWord"), TopicDb().ReadString(u"GLOBAL", u"MAGICWORD", u"")));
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
  for (const std::u16string& line : constants.KeyNames(u"setting")) {
    std::u16string key = line;
    if (StartsWithText(key, u"Recommend.")) key = key.substr(10);
    if (StartsWithText(key, u"RegFix.") || StartsWithText(key, u"PrivacySweep.") || StartsWithText(key, u"JunkFiles.")) {
      EXPECT_EQ(topicKeys.count(UpperText(key)), 1u) << Utf16ToUtf8(line);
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
  TTarnMultiLangLan builtIn;
  builtIn.LoadFromString(BuiltInLanguageTable());
  TTarnMultiLangLan english = LoadLan("lang/English.lan");
  std::u16string value;
  for (std::u16string_view name : {u"MSGBox.NoCureItemSelected", u"MSGBox.ThereIsNoItemsToCure",
                                   u"MsgBox.LoadResourceError", u"SState.ScanFinished", u"MSGBox.RSTRUI",
                                   u"MsgBox.SelectAutoScanItemOrDisabledAutoScan", u"EMAIL.Body"}) {
    value.clear();
    EXPECT_TRUE(english.GetProp(u"AppRes", u"", name, value) && !Trim(value).empty()) << Utf16ToUtf8(name);
  }
  value.clear();
  ASSERT_TRUE(english.GetProp(u"LibRes", u"", u"lblTimer.Caption", value));
  EXPECT_NE(value.find(u"{1}"), std::u16string::npos);
  // Whatever English.lan holds beyond that, the built-in table may lack; nothing it holds is left empty.
  for (std::u16string_view section : {u"AppRes", u"LibRes"}) {
    for (const std::u16string& line : LanSection(english, section)) {
      EXPECT_FALSE(Trim(ValueOfLine(line)).empty()) << Utf16ToUtf8(line);
    }
  }
}

// A second language covers every named text of the program: the built-in table's and English.lan's.
TEST(ShippedLanguages, GermanCoversEveryNamedText) {
  TTarnMultiLangLan builtIn;
  builtIn.LoadFromString(BuiltInLanguageTable());
  TTarnMultiLangLan english = LoadLan("lang/English.lan");
  TTarnMultiLangLan german = LoadLan("lang/German.lan");
  std::u16string value;
  ASSERT_TRUE(german.GetProp(u"Info", u"", u"Language", value));
  EXPECT_FALSE(value.empty());

  for (std::u16string_view section : {u"AppRes", u"LibRes"}) {
    TextList wanted = LanSection(builtIn, section);
    EXPECT_GE(wanted.size(), section == u"AppRes" ? 50u : 10u) << "the built-in table lists its texts";
    for (const std::u16string& line : LanSection(english, section)) wanted.push_back(line);
    TextList translated = LanSection(german, section);
    for (const std::u16string& line : wanted) {
      const std::u16string name = NameOfLine(line);
      SCOPED_TRACE(Utf16ToUtf8(std::u16string(section) + u" " + name));
      const int at = IndexOfName(translated, name);
      ASSERT_GE(at, 0) << "missing in German.lan";
      const std::u16string text = ValueOfLine(translated[size_t(at)]);
      EXPECT_FALSE(Trim(text).empty());
      // The placeholders survive the translation.
      for (std::u16string_view token : {u"{1}", u"{2}", u"{AppName}"}) {
        if (name == u"AppName") continue;
        EXPECT_EQ(FindText(ValueOfLine(line), token) == std::u16string::npos,
                  FindText(text, token) == std::u16string::npos)
            << Utf16ToUtf8(token);
      }
    }
  }
}
