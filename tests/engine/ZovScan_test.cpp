// Scans on an in-memory registry and a scratch disk with a manual clock and a queue dispatcher: event
// order, walks, numbering, counters, pacing, pause, resume and abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "ScanWorld.h"
#include "cure/ZovCure.h"

namespace {

using Lines = std::vector<std::string>;

// The in-memory registry is declared before the world that is built from it, so it exists when the
// world is constructed.
class ZovScan : public ::testing::Test {
 protected:
  MemoryRegistry reg;
  ScanWorld world{reg};

  // A key below HKEY_CURRENT_USER\Software\Test with the given string values.
  void Key(std::u16string_view path, std::vector<std::pair<std::u16string, std::u16string>> values = {}) {
    // Creates the key if needed, then writes each pair as a string value.
    auto key = reg.OpenOrCreate(RegRoot::CurrentUser, u"Software\\Test\\" + std::u16string(path));
    for (auto& [name, data] : values) key->WriteString(name, data);
  }
  // Builds the location text a topic line expects, for example
  // "lsRegistry,HKEY_CURRENT_USER\Software\Test\K" for the path "K".
  static std::u16string Loc(std::u16string_view path) {
    return u"lsRegistry,HKEY_CURRENT_USER\\Software\\Test\\" + std::u16string(path);
  }
  // A topic that reports every place of one registry location.
  static std::vector<TZovTopicLine> History(std::u16string name, std::u16string category, std::u16string path,
                                            bool enabled = true) {
    // ENABLED uses "-1" for true and "0" for false. CHECKVALUES is kept last, because
    // RegistryKeyWalk overwrites lines.back() to change it.
    return {{u"NAME", name},          {u"Category", category}, {u"ENABLED", enabled ? u"-1" : u"0"},
            {u"Rule", u"rsRegistryHistory"}, {u"Rule_Caption", name + u" caption"}, {u"LOCATION_0", Loc(path)},
            {u"CHECKVALUES", u"-1"}};
  }
};

}  // namespace

TEST_F(ZovScan, MinTopicTimeSpreadsTwentySecondsWithHalvesToEven) {
  // The 20000 ms budget is divided by the topic count and rounded half to even: 20000/64 = 312.5
  // becomes 312, and 20000/3 = 6666.7 becomes 6667.
  EXPECT_EQ(TZovScanThread::MinTopicTime(64), 312);
  EXPECT_EQ(TZovScanThread::MinTopicTime(3), 6667);
  EXPECT_EQ(TZovScanThread::MinTopicTime(1), 20000);
  EXPECT_EQ(TZovScanThread::MinTopicTime(320), 62);   // 62.5
  EXPECT_EQ(TZovScanThread::MinTopicTime(1600), 12);  // 12.5
  // Zero topics give zero rather than a division by zero.
  EXPECT_EQ(TZovScanThread::MinTopicTime(0), 0);
}

// Categories map to numbers: tcARegFix is 1 and tcCJunkFile is 3. Disabled topics B and D leave no
// trace. Each enabled topic gets its own category start and finish, even when two topics in a row
// share a category. Match numbers run on across topics.
TEST_F(ZovScan, EventsArriveInTheDocumentedOrder) {
  Key(u"A", {{u"a1", u"x"}, {u"a2", u"y"}});
  Key(u"C", {{u"c1", u"x"}});
  TZovEngine engine(world.Services());
  EventLog log;
  log.Attach(engine);
  AddTopic(engine, History(u"A", u"tcARegFix", u"A"));
  AddTopic(engine, History(u"B", u"tcARegFix", u"A", false));
  AddTopic(engine, History(u"C", u"tcCJunkFile", u"C"));
  AddTopic(engine, History(u"D", u"tcBPrivacySweep", u"C", false));  // no enabled topic of its category
  AddTopic(engine, History(u"E", u"tcCJunkFile", u"C"));
  world.RunScan(engine);
  EXPECT_EQ(log.lines, (Lines{"started", "category+1", "match 0 A", "match 1 A", "topic A", "category-1",
                              "category+3", "match 2 C", "topic C", "category-3", "category+3", "match 3 E",
                              "topic E", "category-3", "finished"}));
  EXPECT_FALSE(engine.IsRunning());
  EXPECT_FALSE(engine.IsScanning());
  // Every enabled topic lasted its minimum time (20 s over 5 topics), in 40 ms steps; disabled ones none.
  EXPECT_GE(world.Time().TotalSleptMs(), 3u * 4000u);
  EXPECT_LT(world.Time().TotalSleptMs(), 3u * 4040u);
}

TEST_F(ZovScan, EmptyListAndSingleTopicEdgeCases) {
  {
    TZovEngine engine(world.Services());
    EventLog log;
    log.Attach(engine);
    world.RunScan(engine);
    // With no topics the scan still reports its start and finish, sleeps for no time at all, and
    // leaves the summary empty.
    EXPECT_EQ(log.lines, (Lines{"started", "finished"}));
    EXPECT_EQ(engine.Summary(), TZovSummary{});
    EXPECT_EQ(world.Time().TotalSleptMs(), 0u);
  }
  Key(u"K", {{u"v", u"x"}});
  struct Row {
    const char16_t* category;
    Lines expected;
  };
  const Row rows[] = {
      {u"tcDSystemOptimization", {"started", "category+4", "match 0 One", "topic One", "category-4", "finished"}},
      // No start for "no category" before or in the loop, but the closing finish still names it.
      {u"tcUnknow", {"started", "match 0 One", "topic One", "category-0", "finished"}},
      {u"misspelt", {"started", "category+255", "match 0 One", "topic One", "category-255", "finished"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.category));
    TZovEngine engine(world.Services());
    EventLog log;
    log.Attach(engine);
    AddTopic(engine, History(u"One", row.category, u"K"));
    world.RunScan(engine);
    EXPECT_EQ(log.lines, row.expected);
  }
}

TEST_F(ZovScan, MatchesAreNumberedFromZeroInEveryScanAndCounted) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  // Each name gets a three-digit suffix (v100 to v129), so the expected order holds whether values
  // come back in insertion order or text order.
  for (int i = 0; i < 30; ++i) values.emplace_back(std::u16string(u"v") + IntToText(100 + i), u"data");
  Key(u"Many", values);
  TZovEngine engine(world.Services());
  EventLog log;
  log.Attach(engine);
  // The topic's LEVEL is copied into the level of every result.
  AddTopic(engine, History(u"Many", u"tcBPrivacySweep", u"Many")).SetValue(u"LEVEL", u"2");
  // The second run repeats the first exactly, so the numbering and the summary both start afresh
  // with each scan.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    log.matches.clear();
    world.RunScan(engine);
    ASSERT_EQ(log.matches.size(), 30u);
    for (int i = 0; i < 30; ++i) {
      const TZovScanedItem& m = log.matches[i];
      EXPECT_EQ(m.SID, i);
      EXPECT_EQ(m.ScanedSection, std::u16string(u"v") + IntToText(100 + i));
      EXPECT_EQ(m.ScanedRoot, u"HKEY_CURRENT_USER");
      EXPECT_EQ(m.ScanedPath, u"Software\\Test\\Many");
      EXPECT_EQ(m.ScanedName, u"data");
      EXPECT_EQ(m.RuleStyle, rsRegistryHistory);
      EXPECT_EQ(m.RuleParams, u"rsRegistryHistory");
      EXPECT_EQ(m.RuleCaption, u"Many caption");
      EXPECT_EQ(m.ZovResult.Reason, frRegistryHistory);
      EXPECT_EQ(m.ZovResult.Msg, u"rsRegistryHistory");
      EXPECT_EQ(m.ZovResult.Level, 2);
      EXPECT_TRUE(m.Checked);
      EXPECT_TRUE(m.ValueCheck);
      EXPECT_EQ(m.Category, tcBPrivacySweep);
      // CurrentPer counts the places visited so far, capped at 50. Here the first item gets 1 and
      // the thirtieth gets 30.
      EXPECT_EQ(m.CurrentPer, std::min(i + 1, 50));
    }
    TZovSummary expected;
    expected.AllCount = expected.RegistryItemCount = 30;
    expected.MatchedAllCount = expected.MatchedRegItemCount = 30;
    // Every one of the 30 visited values is both counted and matched.
    EXPECT_EQ(engine.Summary(), expected);
  }
}

TEST_F(ZovScan, RegistryKeyWalk) {
  Key(u"Five", {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}, {u"d", u"4"}, {u"e", u"5"}});
  Key(u"Empty");
  Key(u"Parent\\Child", {{u"c", u"x"}});
  {
    auto kinds = reg.OpenOrCreate(RegRoot::CurrentUser, u"Software\\Test\\Kinds");
    // The bytes FE FF FF FF are read back as a signed -2.
    kinds->WriteRaw(u"dword", {kRegDword, {0xFE, 0xFF, 0xFF, 0xFF}});
    kinds->WriteRaw(u"bin", {kRegBinary, {1, 2}});
    kinds->WriteRaw(u"multi", {kRegMultiSz, {'a', 0, 0, 0, 0, 0}});
    kinds->WriteRaw(u"exp", {kRegExpandSz, {'%', 0, 'x', 0, '%', 0, 0, 0}});
    // A value with an empty name is the key's default value.
    kinds->WriteRaw(u"", {kRegSz, {'d', 0, 0, 0}});
  }
  struct Row {
    const char16_t* path;
    const char16_t* checkValues;
    std::vector<std::u16string> sections;  // visited places as "section=name"
  };
  const Row rows[] = {
      {u"Five", u"0", {u"a=1"}},
      {u"Five", u"-1", {u"a=1", u"b=2", u"c=3", u"d=4", u"e=5"}},
      {u"Empty", u"0", {u"="}},
      {u"Empty", u"-1", {}},
      {u"Parent", u"0", {u"="}},
      {u"Parent", u"-1", {u"="}},
      {u"Kinds", u"-1", {u"dword=-2", u"bin=Binary Data", u"multi=", u"exp=%x%", u"=d"}},
      {u"Missing", u"-1", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.path) + " CHECKVALUES=" + Utf16ToUtf8(row.checkValues));
    TZovEngine engine(world.Services());
    EventLog log;
    log.Attach(engine);
    auto lines = History(u"T", u"tcARegFix", row.path);
    lines.back().Value = row.checkValues;
    AddTopic(engine, lines);
    world.RunScan(engine);
    std::vector<std::u16string> visited;
    for (const auto& m : log.matches) visited.push_back(m.ScanedSection + u"=" + m.ScanedName);
    EXPECT_EQ(visited, row.sections);
    // AllCount equals the number of places visited.
    EXPECT_EQ(engine.Summary().AllCount, int64_t(row.sections.size()));
  }
}

TEST_F(ZovScan, SubkeysFollowIncludeSubFolderAndFolderDepth) {
  Key(u"Tree", {{u"t", u"0"}});
  Key(u"Tree\\A", {{u"a", u"1"}});
  Key(u"Tree\\A\\Deep", {{u"d", u"2"}});
  Key(u"Tree\\B");
  struct Row {
    const char16_t* include;
    // An empty string means the FolderDepth line is not set at all.
    const char16_t* depth;  // empty: absent
    std::set<std::u16string> paths;
  };
  const std::u16string p = u"Software\\Test\\Tree";
  const Row rows[] = {
      {u"0", u"", {p}},
      {u"-1", u"", {p, p + u"\\A", p + u"\\A\\Deep", p + u"\\B"}},
      {u"-1", u"2", {p, p + u"\\A", p + u"\\B"}},
      {u"-1", u"1", {p}},
      {u"-1", u"0", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.include) + " depth " + Utf16ToUtf8(row.depth));
    TZovEngine engine(world.Services());
    EventLog log;
    log.Attach(engine);
    TZovTopic& t = AddTopic(engine, History(u"T", u"tcARegFix", u"Tree"));
    t.SetValue(u"IncludeSubFolder", row.include);
    t.SetValue(u"CHECKVALUES", u"0");
    // The depth line is only set when the row's text is not empty.
    if (*row.depth) t.SetValue(u"FolderDepth", row.depth);
    world.RunScan(engine);
    std::set<std::u16string> paths;
    for (const auto& m : log.matches) paths.insert(m.ScanedPath);
    EXPECT_EQ(paths, row.paths);
  }
}

TEST_F(ZovScan, RegistryItemsAreVisitedOncePerItem) {
  TZovEngine engine(world.Services());
  EventLog log;
  log.Attach(engine);
  // ENABLED also accepts "True". Each REGITEM line becomes one place at the location's key, in the
  // order of its number.
  AddTopic(engine, {{u"NAME", u"Items"},
                    {u"Category", u"tcDSystemOptimization"},
                    {u"ENABLED", u"True"},
                    {u"Rule", u"rsRegistryHistory"},
                    {u"LOCATION_0", u"lsRegistryItem,HKEY_CURRENT_USER\\Control Panel\\Desktop"},
                    {u"REGITEM_0", u"\"MenuShowDelay\"=\"100\""},
                    {u"REGITEM_1", u"@=dword:00000001"},
                    {u"REGITEM_2", u"\"a=b\"=\"c\""},
                    {u"REGITEM_3", u"noquote"}});
  world.RunScan(engine);
  ASSERT_EQ(log.matches.size(), 4u);
  std::vector<std::u16string> sections;
  for (const auto& m : log.matches) {
    sections.push_back(m.ScanedSection);
    EXPECT_EQ(m.LocationStyle, lsRegistryItem);
    EXPECT_EQ(m.ScanedPath, u"Control Panel\\Desktop");
    // Registry items advance no counter and are never marked as checked.
    EXPECT_EQ(m.CurrentPer, 0);
    EXPECT_FALSE(m.Checked);
  }
  // The section is the quoted value name, "@" gives the empty default name, and an item without
  // quotes keeps its whole text.
  EXPECT_EQ(sections, (std::vector<std::u16string>{u"MenuShowDelay", u"", u"a", u"noquote"}));
  // ScanedName keeps the whole item line as written.
  EXPECT_EQ(log.matches[1].ScanedName, u"@=dword:00000001");
  EXPECT_EQ(engine.Summary().RegistryItemCount, 4);
}

TEST_F(ZovScan, DiskWalkVisitsEntriesAndCountsSizes) {
  world.File(u"Junk\\a.tmp", "12345");
  world.File(u"Junk\\b.txt", "1");
  world.File(u"Junk\\Sub\\c.tmp", "123");
  world.Folder(u"Junk\\Sub\\Deeper");
  TZovEngine engine(world.Services());
  EventLog log;
  log.Attach(engine);
  AddTopic(engine, {{u"NAME", u"Junk"},
                    {u"Category", u"tcCJunkFile"},
                    {u"ENABLED", u"1"},
                    {u"Rule", u"rsJunkFile,.tmp"},
                    {u"LOCATION_0", u"lsDisk," + world.At(u"Junk")},
                    {u"LOCATION_1", u"lsDisk," + world.At(u"Missing")},
                    {u"IncludeSubFolder", u"-1"},
                    {u"WORKINGPERCENT", u"20"}});
  world.RunScan(engine);
  std::set<std::u16string> matched;
  for (const auto& m : log.matches) {
    matched.insert(m.ScanedPath + m.ScanedName);
    EXPECT_EQ(m.LocationStyle, lsDisk);
    // For disk entries, the root reported is the entry's folder itself.
    EXPECT_EQ(m.ScanedRoot, m.ScanedPath);
    EXPECT_TRUE(m.ZovResult.MatchFlag);
  }
  EXPECT_EQ(matched, (std::set<std::u16string>{world.At(u"Junk\\a.tmp"), world.At(u"Junk\\Sub\\c.tmp")}));
  const TZovSummary& s = engine.Summary();
  // FileCount also counts folders, so there are five entries, while only files add to the size
  // total.
  EXPECT_EQ(s.FileCount, 5);  // a.tmp, b.txt, Sub, Sub\c.tmp, Sub\Deeper
  EXPECT_EQ(s.AllCount, 5);
  // The sizes are the file lengths in bytes: 5 + 1 + 3 = 9 for the three files.
  EXPECT_EQ(s.FileSizeCount, 5 + 1 + 3);
  EXPECT_EQ(s.MatchedFileCount, 2);
  EXPECT_EQ(s.MatchedFileSizeCount, 5 + 3);
  EXPECT_EQ(s.MatchedAllCount, 2);
  EXPECT_EQ(s.RegistryItemCount, 0);
}

TEST_F(ZovScan, FoldersAdvanceNoCounterAndSectionsNameTheLevel) {
  world.File(u"Lvl\\f1");
  world.Folder(u"Lvl\\Sub");
  world.File(u"Lvl\\Sub\\f2");
  TZovEngine engine(world.Services());
  EventLog log;
  log.Attach(engine);
  std::u16string top = world.At(u"Lvl");
  AddTopic(engine, {{u"NAME", u"Every"},
                    {u"ENABLED", u"1"},
                    {u"Rule", u"rsRegistryHistory"},  // reports every place
                    {u"LOCATION_0", u"lsDisk," + top},
                    {u"IncludeSubFolder", u"1"}});
  world.RunScan(engine);
  ASSERT_EQ(log.matches.size(), 3u);
  std::map<std::u16string, TZovScanedItem> byName;
  for (const auto& m : log.matches) byName[m.ScanedName] = m;
  // The section names the folder level without a trailing backslash, while the path carries one.
  EXPECT_EQ(byName[u"f1"].ScanedSection, top);
  EXPECT_EQ(byName[u"Sub"].ScanedSection, top);
  EXPECT_EQ(byName[u"f2"].ScanedSection, top + u"\\Sub");
  EXPECT_EQ(byName[u"f2"].ScanedPath, top + u"\\Sub\\");
  // The counter is passed down: f1 (and nothing for Sub) before the subfolder, then f2.
  EXPECT_EQ(byName[u"f1"].CurrentPer, 1);
  // A folder may get the counter value reached so far, but it never advances the counter itself.
  EXPECT_LE(byName[u"Sub"].CurrentPer, 1);
  EXPECT_EQ(byName[u"f2"].CurrentPer, 2);
}

TEST_F(ZovScan, SpecialFoldersAndTheSweepEntry) {
  // Shown here is that special locations beginning with "@" are resolved to real folders;
  // "@windowsdebug" is written in lower case and still matches.
  world.File(u"Windows\\Temp\\w.tmp");
  world.File(u"Windows\\Debug\\d.log");
  world.File(u"Shell\\Recent\\r.lnk");
  // @Recent is taken from the user's Shell Folders value written here.
  reg.OpenOrCreate(RegRoot::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
      ->WriteString(u"Recent", world.At(u"Shell\\Recent"));
  TZovEngine engine(world.Services());
  EventLog log;
  log.Attach(engine);
  AddTopic(engine, {{u"NAME", u"Specials"},
                    {u"ENABLED", u"1"},
                    {u"Rule", u"rsSweepHelper,/recycle"},
                    {u"LOCATION_0", u"lsDisk,@WindowsTemp"},
                    {u"LOCATION_1", u"lsDisk,@windowsdebug"},
                    {u"LOCATION_2", u"lsDisk,@Recent"},
                    {u"LOCATION_3", u"lsDisk,SweepHelper.exe"},
                    {u"LOCATION_4", u"lsDisk"},
                    {u"LOCATION_5", u"lsNothing,C:\\"}});
  world.RunScan(engine);
  std::set<std::u16string> names;
  for (const auto& m : log.matches) names.insert(m.ScanedSection + u"|" + m.ScanedName);
  std::u16string program = world.At(u"Program\\sweephelper.exe");
  // The section keeps the location text exactly as written, not the resolved folder.
  EXPECT_EQ(names, (std::set<std::u16string>{u"@WindowsTemp|w.tmp", u"@windowsdebug|d.log", u"@Recent|r.lnk",
                                             program + u"|SweepHelper.exe"}));
  auto sweep = std::find_if(log.matches.begin(), log.matches.end(),
                            [](const TZovScanedItem& m) { return m.ScanedName == u"SweepHelper.exe"; });
  ASSERT_NE(sweep, log.matches.end());
  EXPECT_EQ(sweep->ScanedRoot, program);
  // The parts of a rule are passed on separated by CRLF instead of commas.
  EXPECT_EQ(sweep->RuleParams, u"rsSweepHelper\r\n/recycle");
  EXPECT_EQ(sweep->ZovResult.Reason, frNeedSweep);
}

TEST_F(ZovScan, CuredTopicsAndTopicsWithoutARuleVisitButNeverMatch) {
  Key(u"K", {{u"a", u"1"}, {u"b", u"2"}});
  TZovEngine engine(world.Services());
  EventLog log;
  log.Attach(engine);
  AddTopic(engine, History(u"Cured", u"tcARegFix", u"K"));
  AddTopic(engine, History(u"NoRule", u"tcARegFix", u"K")).SetValue(u"Rule", u"");
  TZovTopic& missing = AddTopic(engine, History(u"MissingRule", u"tcARegFix", u"K"));
  auto lines = missing.ValueList();
  // Drops the Rule line entirely, unlike NoRule, which keeps it with empty text.
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const TZovTopicLine& l) { return l.Key == u"Rule"; }),
              lines.end());
  missing.SetValueList(lines);
  AddTopic(engine, History(u"Misspelt", u"tcARegFix", u"K")).SetValue(u"Rule", u"rsNoSuchRule");
  // The lower-case "cured" still marks the topic "Cured", so topic names are matched ignoring
  // case.
  engine.TopicCured(u"cured", tsCured);
  world.RunScan(engine);
  EXPECT_TRUE(log.matches.empty());
  // Four topics each walk the two values, giving 8 places, and none of them matches.
  EXPECT_EQ(engine.Summary().AllCount, 8);
  EXPECT_EQ(engine.Summary().MatchedAllCount, 0);
  EXPECT_EQ(log.lines.back(), "finished");
  // A scan copies the topics: a reset afterwards brings the matches back.
  engine.ResetStatus();
  world.RunScan(engine);
  // Only "Cured" has a valid rule, so its two values are the only matches.
  EXPECT_EQ(log.matches.size(), 2u);
}

TEST_F(ZovScan, MatchedItemsGoToTheCureEngineWhichReportsCuredTopics) {
  Key(u"K", {{u"a", u"1"}});
  TZovEngine engine(world.Services());
  TZovCure cure(DefaultCureServices(world.Ui()));
  engine.SetZovCure(&cure);
  EXPECT_EQ(engine.ZovCure(), &cure);
  AddTopic(engine, History(u"T", u"tcARegFix", u"K"));
  world.RunScan(engine);
  // The single matched value was handed to the cure engine during the scan.
  ASSERT_EQ(cure.ItemCount(), 1);
  EXPECT_EQ(cure.GetMatchedItem(0).ScanedSection, u"a");
  ASSERT_TRUE(cure.OnTopicCured);
  // A topic cured by the cure engine is marked cured in the scan engine, again with the name
  // matched ignoring case.
  cure.OnTopicCured(u"t", tsCured);
  // The engine's topic now carries the cured status.
  EXPECT_EQ(engine.GetTopic(0)->Status(), tsCured);
}

TEST_F(ZovScan, ProgressIsSampledFromTheSnapshot) {
  Key(u"K", {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}});
  TZovEngine engine(world.Services());
  std::vector<std::u16string> sampled;
  engine.OnTopicProcessing = [&](const std::u16string& topic, TLocationStyle kind, const std::u16string& root,
                                 const std::u16string&, const std::u16string& section, const std::u16string&,
                                 int32_t per) {
    EXPECT_EQ(topic, u"T");
    EXPECT_EQ(kind, lsRegistry);
    EXPECT_EQ(root, u"HKEY_CURRENT_USER");
    // Each sample records the section together with the counter value at the time of the tick.
    sampled.push_back(section + IntToText(per));
  };
  // The tick runs where a timer would: on this thread, here while the scan waits in a matched event.
  engine.OnTopicMatched = [&](const TZovScanedItem&) { engine.ProgressTimerTick(); };
  AddTopic(engine, History(u"T", u"tcARegFix", u"K"));
  // The progress timer is off before the first scan starts.
  EXPECT_FALSE(engine.ProgressTimerEnabled());
  world.RunScan(engine);
  // Nothing before the first place is fully visited; then the place being checked.
  EXPECT_EQ(sampled, (std::vector<std::u16string>{u"b2", u"c3"}));
  EXPECT_TRUE(engine.ProgressTimerEnabled());  // stays on after a finish, finding no thread
  // With no scan thread left, a further tick reports nothing.
  engine.ProgressTimerTick();
  EXPECT_EQ(sampled.size(), 2u);
}

TEST_F(ZovScan, PauseHoldsTheScanAndResumeLetsItFinish) {
  Key(u"K", {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}});
  TZovEngine engine(world.Services());
  EventLog log;
  log.Attach(engine);
  engine.OnTopicMatched = [&](const TZovScanedItem& item) {
    log.lines.push_back("match " + std::to_string(item.SID));
    // Pausing from inside the first match holds the scan thread at its next checkpoint.
    if (item.SID == 0) engine.Pause();
  };
  AddTopic(engine, History(u"T", u"tcARegFix", u"K"));
  engine.StartScan();
  world.Ui().RunUntil([&] { return !log.lines.empty() && log.lines.back() == "match 0"; });
  // While paused, the progress timer is off but the scan still counts as scanning.
  EXPECT_FALSE(engine.ProgressTimerEnabled());
  EXPECT_TRUE(engine.IsScanning());
  world.Ui().Pump();
  EXPECT_EQ(log.lines.back(), "match 0");  // held at its checkpoint
  engine.Resume();
  // Resuming turns the progress timer back on.
  EXPECT_TRUE(engine.ProgressTimerEnabled());
  world.Ui().RunUntil([&] { return !engine.IsRunning(); });
  EXPECT_EQ(log.lines, (Lines{"started", "category+1", "match 0", "match 1", "match 2", "topic T", "category-1",
                              "finished"}));
}

TEST_F(ZovScan, AbortReturnsAtOnceAndTheScanEndsWithOnAbort) {
  Key(u"K", {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}});
  struct Row {
    const char* name;
    bool pauseFirst;
  };
  // Each pass runs the same three-value key, first with an abort from inside the event and then
  // with a pause followed by an abort from outside.
  for (const Row row : {Row{"running", false}, Row{"paused", true}}) {
    SCOPED_TRACE(row.name);
    TZovEngine engine(world.Services());
    EventLog log;
    log.Attach(engine);
    bool abortRequested = false;
    engine.OnTopicMatched = [&](const TZovScanedItem& item) {
      log.lines.push_back("match " + std::to_string(item.SID));
      if (row.pauseFirst) {
        engine.Pause();
      } else {
        engine.Abort();
        abortRequested = true;
        // Abort clears the scanning state at once, but the engine stays running until the thread
        // has ended.
        EXPECT_FALSE(engine.IsScanning());
        EXPECT_TRUE(engine.IsRunning());
      }
    };
    AddTopic(engine, History(u"T", u"tcARegFix", u"K"));
    AddTopic(engine, History(u"U", u"tcARegFix", u"K"));
    engine.StartScan();
    world.Ui().RunUntil([&] {
      // A paused scan is aborted from outside any event.
      if (row.pauseFirst && !abortRequested && log.lines.back() == "match 0") {
        engine.Abort();
        abortRequested = true;
      }
      return !engine.IsRunning();
    });
    // The key walk's result is not looked at, so the topic still reports as scanned before the stop.
    EXPECT_EQ(log.lines, (Lines{"started", "category+1", "match 0", "topic T", "abort"}));
    // Only the first value was visited and matched before the stop.
    EXPECT_EQ(engine.Summary().MatchedAllCount, 1);
    EXPECT_EQ(engine.Summary().AllCount, 1);
  }
}

TEST_F(ZovScan, AbortInTheMinimumWaitIsNoticedAtTheNextCheckpoint) {
  Key(u"K", {{u"a", u"1"}});
  for (int topics : {1, 2}) {
    SCOPED_TRACE(topics);
    TZovEngine engine(world.Services());
    EventLog log;
    log.Attach(engine);
    // The abort is requested while the topic finish event is running, before the topic's minimum
    // wait.
    engine.OnTopicFinished = [&](const TZovTopic& t) {
      log.lines.push_back("topic " + Utf16ToUtf8(t.Name()));
      engine.Abort();
    };
    for (int i = 0; i < topics; ++i) AddTopic(engine, History(std::u16string(u"T") + IntToText(i), u"tcARegFix", u"K"));
    uint64_t slept = world.Time().TotalSleptMs();
    world.RunScan(engine);
    // The wait after the topic runs in full; with no topic after it the scan even finishes.
    EXPECT_GE(world.Time().TotalSleptMs() - slept, uint64_t(TZovScanThread::MinTopicTime(topics)));
    if (topics == 1)
      EXPECT_EQ(log.lines, (Lines{"started", "category+1", "match 0 T0", "topic T0", "category-1", "finished"}));
    else
      EXPECT_EQ(log.lines, (Lines{"started", "category+1", "match 0 T0", "topic T0", "abort"}));
  }
}

TEST_F(ZovScan, ANewScanAbortsTheRunningOneWhoseEndDoesNotStopTheNewOne) {
  Key(u"K", {{u"a", u"1"}, {u"b", u"2"}});
  TZovEngine engine(world.Services());
  EventLog log;
  log.Attach(engine);
  int scans = 0;
  // Numbering the start events tells the two scans apart.
  engine.OnStarted = [&](TZovEngine*) { log.lines.push_back("started " + std::to_string(++scans)); };
  bool runningAtAbort = false;
  engine.OnAbort = [&](TZovEngine*) {
    log.lines.push_back("abort");
    // Records whether the new scan was already running when the old one reported its abort.
    runningAtAbort = engine.IsRunning();
  };
  engine.OnTopicMatched = [&](const TZovScanedItem& item) {
    log.lines.push_back("match " + std::to_string(item.SID));
    if (scans == 1) {
      // Starting a scan from inside the first scan's event aborts the first scan.
      engine.StartScan();
      engine.Pause();  // hold the new scan until the old thread has gone
    }
  };
  AddTopic(engine, History(u"T", u"tcARegFix", u"K"));
  AddTopic(engine, History(u"U", u"tcARegFix", u"K"));
  engine.StartScan();
  // Waits until only one scan thread is left and the second scan has started.
  world.Ui().RunUntil([&] { return TZovScanThread::LiveThreads() == 1 && scans == 2; });
  EXPECT_TRUE(runningAtAbort);
  EXPECT_TRUE(engine.IsRunning());
  engine.Resume();
  world.Ui().RunUntil([&] { return !engine.IsRunning(); });
  auto at = [&](const std::string& line) { return std::find(log.lines.begin(), log.lines.end(), line); };
  EXPECT_EQ(Lines(log.lines.begin(), log.lines.begin() + 4), (Lines{"started 1", "category+1", "match 0", "started 2"}));
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "abort"), 1);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "finished"), 1);
  EXPECT_LT(at("started 2"), at("abort"));
  EXPECT_EQ(log.lines.back(), "finished");
  // The new scan numbers its matches from zero over both topics (two values each), so "match 3"
  // shows it covered both topics.
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "match 3"), 1);  // the new scan ran in full
}

namespace {
// A registry that fails in the middle of a walk.
class FailingRegistry final : public Registry {
 public:
  // Every read opens with an exception, so any registry walk fails at once, while the other calls
  // report nothing found.
  std::unique_ptr<RegKey> OpenRead(RegRoot, std::u16string_view) override { throw std::runtime_error("broken"); }
  std::unique_ptr<RegKey> OpenExisting(RegRoot, std::u16string_view) override { return nullptr; }
  std::unique_ptr<RegKey> OpenOrCreate(RegRoot, std::u16string_view) override { return nullptr; }
  bool KeyExists(RegRoot, std::u16string_view) override { return false; }
  bool DeleteKey(RegRoot, std::u16string_view) override { return false; }
};
}  // namespace

TEST_F(ZovScan, AFailureInsideTheScanEndsItAsAnAbort) {
  FailingRegistry failing;
  ScanWorld broken(failing);
  TZovEngine engine(broken.Services());
  EventLog log;
  log.Attach(engine);
  AddTopic(engine, History(u"T", u"tcARegFix", u"K"));
  broken.RunScan(engine);
  // The failure ends the scan with an abort, with no match and no topic finish.
  EXPECT_EQ(log.lines, (Lines{"started", "category+1", "abort"}));

  // An event handler that throws ends the scan the same way.
  Key(u"K", {{u"a", u"1"}, {u"b", u"2"}});
  TZovEngine second(world.Services());
  EventLog log2;
  log2.Attach(second);
  second.OnTopicMatched = [&](const TZovScanedItem&) {
    log2.lines.push_back("match");
    // The exception thrown by the event stops the scan after its first match.
    throw std::runtime_error("handler failed");
  };
  AddTopic(second, History(u"T", u"tcARegFix", u"K"));
  world.RunScan(second);
  EXPECT_EQ(log2.lines, (Lines{"started", "category+1", "match", "abort"}));
}

TEST_F(ZovScan, DestroyingTheEngineSilencesARunningScan) {
  Key(u"K", {{u"a", u"1"}, {u"b", u"2"}});
  auto engine = std::make_unique<TZovEngine>(world.Services());
  EventLog log;
  log.Attach(*engine);
  engine->OnTopicMatched = [&](const TZovScanedItem&) {
    log.lines.push_back("match");
    engine->Pause();
  };
  AddTopic(*engine, History(u"T", u"tcARegFix", u"K"));
  engine->StartScan();
  world.Ui().RunUntil([&] { return log.lines.back() == "match"; });
  // The engine is destroyed while its scan is paused inside an event.
  engine.reset();
  // Waiting for the threads makes sure no late event could still reach the log.
  world.WaitForThreads();
  EXPECT_EQ(log.lines, (Lines{"started", "category+1", "match"}));
}

TEST_F(ZovScan, StartScanNeedsADispatcher) {
  TZovEngine topicsOnly;
  // An engine built without services has no dispatcher, so StartScan throws and leaves the engine
  // not running.
  EXPECT_THROW(topicsOnly.StartScan(), std::logic_error);
  EXPECT_FALSE(topicsOnly.IsRunning());
}
