// The engine's topic list: loading and saving the database, enabling, category and caption lists,
// sorting and cured status.
#include <gtest/gtest.h>

#include "engine/ProfileFile.h"
#include "engine/ZovEngine.h"
#include "support/TestSupport.h"

namespace {

// Fixture databases live under the source tree in tests/data/topicdb. The path is returned as
// UTF-16 because LoadTopics takes one.
std::u16string DataFile(const char* name) {
  return (SourceDir() / "tests" / "data" / "topicdb" / name).u16string();
}

// Collects the names in list order, so comparing against a vector checks both the number of topics
// and their order.
std::vector<std::u16string> Names(const TZovEngine& engine) {
  std::vector<std::u16string> names;
  for (int i = 0; i < engine.TopicCount(); ++i) names.push_back(engine.GetTopic(i)->Name());
  return names;
}

// Writes a database text into a fresh file and returns its path.
std::u16string WriteDb(const ScratchDir& dir, const std::string& name, const std::u16string& text) {
  std::u16string path = (dir.Path() / name).u16string();
  // The UTF-16 text is stored as ANSI bytes, so the loader reads a single-byte file. A failed
  // write counts as a test failure, yet the path is still returned and the load that follows still
  // runs.
  EXPECT_TRUE(WriteWholeFile(path, Utf16ToAnsi(text)));
  return path;
}

void AddTopics(TZovEngine& e, std::vector<std::pair<const char16_t*, TTopicCategory>> topics) {
  // AddTopic returns the index of the new topic (ListOperations gets 3 after three topics).
  // GetTopic turns that index back into the topic, whose category is then set.
  for (auto [name, category] : topics) e.GetTopic(e.AddTopic(name))->SetCategory(category);
}

}  // namespace

TEST(ZovEngineTopics, LoadsTheDatabaseUpToTheFirstTopicWithoutName) {
  TZovEngine engine;
  int loaded = 0;
  // The event names the engine as sender. With three topics read it fires once, for the whole load
  // rather than per topic.
  engine.OnTopicLoaded = [&](TZovEngine* sender) {
    EXPECT_EQ(sender, &engine);
    ++loaded;
  };
  engine.LoadTopics(DataFile("topic.db"));
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(Names(engine), (std::vector<std::u16string>{u"Temporary files", u"Run history", u"Menu delay"}));
  // Loading fills this count. SaveTopics sets it back to 0, as the saving test checks.
  EXPECT_EQ(engine.MaxProcessingCount(), 20 + 10 + 10);
  // The header date prints as month/day/year without leading zeros.
  EXPECT_EQ(FormatTopicDate(engine.TopicDateTime()), u"6/15/2011");

  const TZovTopic& junk = *engine.GetTopic(0);
  EXPECT_EQ(junk.Category(), tcCJunkFile);
  EXPECT_TRUE(junk.Enabled());
  EXPECT_EQ(junk.LocationsCount(), 2);
  EXPECT_EQ(junk.FolderDepth(), 3);
  EXPECT_TRUE(junk.IncludeSubFolder());
  // The profile rules strip only a matching outer quote pair.
  EXPECT_EQ(junk.ExceptOptions(), u"\"desktop.ini\",thumbs.db");
  EXPECT_EQ(junk.Lines().front(), u"NAME=Temporary files");
  // Lines keeps the section's raw key=value lines in file order, with NAME first; this topic has
  // eleven.
  EXPECT_EQ(junk.Lines().size(), 11u);

  const TZovTopic& item = *engine.GetTopic(2);
  EXPECT_FALSE(item.Enabled());
  EXPECT_EQ(item.Level(), 3);
  // Registry items come back in their numbered order, each keeping its own quotes.
  EXPECT_EQ(item.RegItem(), (std::vector<std::u16string>{u"\"MenuShowDelay\"=\"100\"", u"\"@\"=dword:00000001"}));
  EXPECT_TRUE(engine.GetTopic(1)->Enabled());
  EXPECT_TRUE(engine.GetTopic(1)->CheckValues(false));
}

TEST(ZovEngineTopics, UnusableFilesLoadNothingAndKeepTheList) {
  ScratchDir dir;
  struct Row {
    const char* name;
    std::u16string text;
  };
  // Each row is a file the loader must refuse: one with no magic word, one with a wrong magic
  // word, and one with no bytes at all.
  const Row rows[] = {
      {"nomagic.db", u"[GLOBAL]\r\nDATETIME=1/1/2020\r\n[TOPIC_0]\r\nNAME=x\r\n"},
      {"wrongmagic.db", u"[GLOBAL]\r\nMAGICWORD=ZOVX\r\n[TOPIC_0]\r\nNAME=x\r\n"},
      {"empty.db", u""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TZovEngine engine;
    // A topic already in the list shows that a refused file leaves the list in place instead of
    // clearing it first.
    AddTopics(engine, {{u"kept", tcARegFix}});
    bool loaded = false;
    engine.OnTopicLoaded = [&](TZovEngine*) { loaded = true; };
    engine.LoadTopics(WriteDb(dir, row.name, row.text));
    EXPECT_EQ(Names(engine), (std::vector<std::u16string>{u"kept"}));
    EXPECT_EQ(engine.MaxProcessingCount(), 0);
    EXPECT_FALSE(loaded);
  }
  TZovEngine engine;
  AddTopics(engine, {{u"kept", tcARegFix}});
  // A path that does not exist and a path to a folder are refused the same way, and neither
  // throws.
  engine.LoadTopics(dir.Text() + u"missing.db");
  EXPECT_EQ(engine.TopicCount(), 1);
  engine.LoadTopics(dir.Text());  // a folder
  EXPECT_EQ(engine.TopicCount(), 1);

  // A magic word in another case and a default date are fine; no topics raise no event.
  bool loaded = false;
  engine.OnTopicLoaded = [&](TZovEngine*) { loaded = true; };
  // Section, key and a quoted value in lower case still pass the magic-word check. Numbering
  // starts at TOPIC_0, so a file that begins at TOPIC_1 yields no topics. Even so, the accepted
  // file still empties the old list.
  engine.LoadTopics(WriteDb(dir, "notopics.db", u"[global]\r\nmagicword=\"zov\"\r\n[TOPIC_1]\r\nNAME=x\r\n"));
  EXPECT_EQ(engine.TopicCount(), 0);
  EXPECT_FALSE(loaded);
  // Without a DATETIME key the header date falls back to 5/31/2010.
  EXPECT_EQ(FormatTopicDate(engine.TopicDateTime()), u"5/31/2010");
}

TEST(ZovEngineTopics, ABadDateIsAClearErrorBeforeAnyTopicIsRead) {
  ScratchDir dir;
  // Day-first, ISO, two-part, non-numeric, impossible-day and five-digit-year texts all fail
  // month/day/year parsing.
  for (const char16_t* date : {u"31/5/2010", u"2010-05-31", u"5/31", u"a/b/c", u"2/30/2020", u"1/1/20200"}) {
    SCOPED_TRACE(Utf16ToUtf8(date));
    TZovEngine engine;
    AddTopics(engine, {{u"kept", tcARegFix}});
    std::u16string path =
        WriteDb(dir, "bad.db", u"[GLOBAL]\r\nMAGICWORD=ZOV\r\nDATETIME=" + std::u16string(date) +
                                   u"\r\n[TOPIC_0]\r\nNAME=x\r\n");
    try {
      engine.LoadTopics(path);
      // Reached only when LoadTopics returns normally, which this test treats as a failure.
      ADD_FAILURE() << "no error";
    } catch (const ETopicDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("not a valid date"), std::string::npos);
    }
    // Checked after the catch: the date is validated before the list is touched, so the earlier
    // topic survives the throw.
    EXPECT_EQ(Names(engine), (std::vector<std::u16string>{u"kept"}));
  }
}

TEST(ZovEngineTopics, DatesReadAsMonthDayYear) {
  struct Row {
    const char16_t* text;
    const char16_t* formatted;
  };
  // Leading zeros and surrounding blanks are accepted, leap days are checked per year, and year 1
  // prints without padding.
  const Row rows[] = {{u"5/31/2010", u"5/31/2010"}, {u"05/09/2011", u"5/9/2011"}, {u" 12/1/1999 ", u"12/1/1999"},
                      {u"2/29/2024", u"2/29/2024"}, {u"1/1/0001", u"1/1/1"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.text));
    auto date = ParseTopicDate(row.text);
    ASSERT_TRUE(date);
    EXPECT_EQ(FormatTopicDate(*date), row.formatted);
  }
  // The parsed value is a day count with 12/30/1899 as day 0. So 12/31/1899 is day 1 and 1/1/1900
  // is day 2.
  EXPECT_EQ(*ParseTopicDate(u"12/30/1899"), 0.0);
  EXPECT_EQ(*ParseTopicDate(u"1/1/1900"), 2.0);
  // 2023 is not a leap year, so February 29 gives nullopt. Months outside 1..12 also give nullopt.
  EXPECT_EQ(ParseTopicDate(u"2/29/2023"), std::nullopt);
  EXPECT_EQ(ParseTopicDate(u"13/1/2020"), std::nullopt);
  EXPECT_EQ(ParseTopicDate(u"0/1/2020"), std::nullopt);
}

TEST(ZovEngineTopics, NumberedKeysAndSectionsStopAtTheFirstGap) {
  ScratchDir dir;
  TZovEngine engine;
  // LOCATION_1 and REGITEM_1 are absent, so LOCATION_2 and REGITEM_2 are never read. TOPIC_3 has
  // no NAME, so loading stops there, and TOPIC_4 is skipped although it has one.
  engine.LoadTopics(WriteDb(dir, "gaps.db",
                            u"[GLOBAL]\r\nMAGICWORD=ZOV\r\n"
                            u"[TOPIC_0]\r\nNAME=a\r\nLOCATION_0=lsDisk,C:\\\r\nLOCATION_2=lsDisk,D:\\\r\n"
                            u"REGITEM_0=\"x\"=\"1\"\r\nREGITEM_2=\"z\"=\"3\"\r\n"
                            u"[TOPIC_1]\r\nNAME=b\r\n[TOPIC_2]\r\nNAME=c\r\n"
                            u"[TOPIC_3]\r\nCategory=tcARegFix\r\n[TOPIC_4]\r\nNAME=e\r\n"));
  EXPECT_EQ(Names(engine), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(engine.GetTopic(0)->LocationsCount(), 1);
  EXPECT_EQ(engine.GetTopic(0)->RegItemsCount(), 1);
}

TEST(ZovEngineTopics, ListOperations) {
  TZovEngine e;
  AddTopics(e, {{u"A", tcCJunkFile}, {u"B", tcARegFix}, {u"C", tcCJunkFile}, {u"D", tcNoCategory}});
  // Indexes outside 0..count-1 give nullptr rather than throwing.
  EXPECT_EQ(e.GetTopic(-1), nullptr);
  EXPECT_EQ(e.GetTopic(4), nullptr);
  // Name lookup ignores case: "c" finds topic C.
  EXPECT_EQ(e.GetTopicByName(u"c"), e.GetTopic(2));
  EXPECT_EQ(e.GetTopicByName(u"x"), nullptr);
  // A new topic starts with a NAME line, then a Category line holding the enumerator's own
  // spelling.
  EXPECT_EQ(e.GetTopic(0)->Lines(), (std::vector<std::u16string>{u"NAME=A", u"Category=tcCJunkFile"}));

  // Enabling by name ignores case. The unknown name and the out-of-range index 9 change nothing,
  // and D, in no listed category, stays disabled.
  e.SetTopicEnabledByCategory(tcCJunkFile, true);
  e.SetTopicEnabledByName(u"b", true);
  e.SetTopicEnabledByName(u"nobody", true);
  e.SetTopicEnabled(9, true);
  std::vector<bool> enabled;
  for (int i = 0; i < e.TopicCount(); ++i) enabled.push_back(e.GetTopic(i)->Enabled());
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false}));
  e.SetAllEnabled(false);
  EXPECT_FALSE(e.GetTopic(0)->Enabled());
  // The enabled state is stored as an ENABLED value in the topic's text, with "0" meaning off.
  EXPECT_EQ(e.GetTopic(0)->Value(u"ENABLED"), u"0");

  TextList list{u"x"};
  // Matching indices are appended as text after what the list already holds. The return value
  // counts only the appended entries: topics 0 and 2 here.
  EXPECT_EQ(e.GetCategoryList(tcCJunkFile, &list), 2);
  EXPECT_EQ(list, (TextList{u"x", u"0", u"2"}));
  // Without a list nothing is counted.
  EXPECT_EQ(e.GetCategoryList(tcCJunkFile, nullptr), 0);
  // No topic carries tcUnknow, so this request finds none.
  EXPECT_EQ(e.GetCategoryList(tcUnknow, &list), 0);
  EXPECT_EQ(e.GetCategoryList(tcNoCategory, &list), 1);  // only an exact request finds them

  // An out-of-range delete is ignored. Deleting index 1 shifts C and D down by one.
  e.DeleteTopic(7);
  e.DeleteTopic(1);
  EXPECT_EQ(Names(e), (std::vector<std::u16string>{u"A", u"C", u"D"}));
  // AddTopic appends, so the new index equals the previous count.
  EXPECT_EQ(e.AddTopic(u"E"), 3);
  e.ClearTopicList();
  EXPECT_EQ(e.TopicCount(), 0);
}

TEST(ZovEngineTopics, RootAndChildListsForTheSelectionTree) {
  TZovEngine e;
  const std::pair<const char16_t*, const char16_t*> topics[] = {
      {u"Windows", u"Run"}, {u"windows", u"Recent"}, {u"Browsers", u"Cookies"}, {u"", u"Loose"}};
  // Each topic gets a root caption and a rule caption as ordinary values. Two of the roots differ
  // only in case, and one root is empty.
  for (auto [root, caption] : topics) {
    TZovTopic* t = e.GetTopic(e.AddTopic(caption));
    t->SetCategory(tcBPrivacySweep);
    t->SetValue(u"Root_Caption", root);
    t->SetValue(u"Rule_Caption", caption);
  }
  e.GetTopic(e.AddTopic(u"other"))->SetCategory(tcCJunkFile);
  TextList roots;
  // Roots are gathered ignoring case, in first-seen order, keeping the first spelling. The empty
  // root counts as one. The junk-file topic is left out because of its category.
  EXPECT_EQ(e.GetRootList(tcBPrivacySweep, &roots), 3);
  EXPECT_EQ(roots, (TextList{u"Windows", u"Browsers", u""}));
  // A second call into the same list adds nothing, because every root is already there, so it
  // returns 0.
  EXPECT_EQ(e.GetRootList(tcBPrivacySweep, &roots), 0);
  std::vector<TZovTopicRef> children;
  // The root is matched ignoring case. Children come in list order, each with its caption and a
  // pointer back to its topic.
  EXPECT_EQ(e.GetChildList(tcBPrivacySweep, u"WINDOWS", &children), 2);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].Caption, u"Run");
  EXPECT_EQ(children[1].Caption, u"Recent");
  EXPECT_EQ(children[1].Topic, e.GetTopic(1));
  // A null list gives 0 even for a category that has a topic.
  EXPECT_EQ(e.GetChildList(tcCJunkFile, u"", nullptr), 0);
}

TEST(ZovEngineTopics, SortByCategoryFollowsTheExchangeProcedure) {
  TZovEngine e;
  // There are two topics per category. Ties come out in reverse of their insertion order (D before
  // B, C before A). This pins the exact swap sequence rather than a stable sort.
  AddTopics(e, {{u"A", tcCJunkFile}, {u"B", tcARegFix}, {u"C", tcCJunkFile}, {u"D", tcARegFix}});
  e.SortByCategory();
  EXPECT_EQ(Names(e), (std::vector<std::u16string>{u"D", u"B", u"C", u"A"}));

  TZovEngine f;
  // With one topic per category, the result shows the category order: tcUnknow, tcBPrivacySweep,
  // tcDSystemOptimization, then tcNoCategory.
  AddTopics(f, {{u"X", tcNoCategory}, {u"Y", tcDSystemOptimization}, {u"Z", tcUnknow}, {u"W", tcBPrivacySweep}});
  f.SortByCategory();
  EXPECT_EQ(Names(f), (std::vector<std::u16string>{u"Z", u"W", u"Y", u"X"}));
}

TEST(ZovEngineTopics, CuredStatusFollowsTheCureReportsUntilReset) {
  TZovEngine e;
  AddTopics(e, {{u"A", tcCJunkFile}, {u"B", tcARegFix}});
  // Cure reports find topics by name ignoring case. A report for an unknown name is ignored.
  e.TopicCured(u"b", tsCured);
  e.TopicCured(u"nobody", tsCured);
  EXPECT_EQ(e.GetTopic(0)->Status(), tsUncured);
  EXPECT_EQ(e.GetTopic(1)->Status(), tsCured);
  e.ResetStatus();
  EXPECT_EQ(e.GetTopic(1)->Status(), tsUncured);
}

TEST(ZovEngineTopics, SaveWritesUpperCaseQuotedValuesAndNeverOverwrites) {
  ScratchDir dir;
  TZovEngine e;
  e.LoadTopics(DataFile("topic.db"));
  // On save, the blanks around the value are dropped and the text is upper-cased.
  e.GetTopic(1)->SetValue(u"Rule_Caption", u"  Run history  ");
  // An empty-named topic at index 3 is a gap: it gets no section, and the topic after it is
  // written as TOPIC_4.
  int gap = e.AddTopic(u"");
  e.AddTopic(u"after the gap");
  ASSERT_EQ(gap, 3);
  std::u16string path = dir.Text() + u"saved.db";
  e.SaveTopics(path);
  EXPECT_EQ(e.MaxProcessingCount(), 0);

  ProfileFile saved = ProfileFile::FromBytes(*ReadWholeFile(path));
  EXPECT_EQ(saved.Read(u"GLOBAL", u"MAGICWORD"), u"ZOV");
  // Save stamps today's date, not the date read from topic.db.
  EXPECT_EQ(saved.Read(u"GLOBAL", u"DATETIME"), FormatTopicDate(TodayDate()));
  EXPECT_EQ(saved.Read(u"TOPIC_1", u"Rule_Caption"), u"RUN HISTORY");
  EXPECT_FALSE(saved.HasSection(u"TOPIC_3"));
  EXPECT_TRUE(saved.HasSection(u"TOPIC_4"));

  TZovEngine reread;
  reread.LoadTopics(path);
  // Loading stops at the first missing section, so the topic written after the gap is not read
  // back.
  ASSERT_EQ(reread.TopicCount(), 3);  // the gap ends the list
  EXPECT_EQ(reread.GetTopic(0)->Name(), u"TEMPORARY FILES");
  // Saved values are upper-case, so the category enumerator in capitals must still parse.
  EXPECT_EQ(reread.GetTopic(0)->Category(), tcCJunkFile);  // names parse without regard to case
  EXPECT_EQ(reread.GetTopic(0)->Rule(), u"RSJUNKFILE,.TMP,.BAK");
  // A quoted registry item keeps its own quotes through the extra pair.
  EXPECT_EQ(reread.GetTopic(2)->RegItem()[0], u"\"MENUSHOWDELAY\"=\"100\"");
  // Every line survives the round trip, changed only in case.
  EXPECT_EQ(reread.GetTopic(0)->Lines().size(), e.GetTopic(0)->Lines().size());

  // An existing file stays as it was.
  std::string before = *ReadWholeFile(path);
  // A later save to the same path leaves the file untouched and raises no error.
  e.GetTopic(0)->SetName(u"changed");
  e.SaveTopics(path);
  EXPECT_EQ(*ReadWholeFile(path), before);
}

TEST(ZovEngineTopics, AFailedSaveIsReported) {
  ScratchDir dir;
  TZovEngine e;
  e.AddTopic(u"x");
  // The separator follows the scratch folder's own style, so the path is well formed, yet its
  // middle folder does not exist.
  std::u16string path = dir.Text() + u"no such folder" + (dir.Text().back() == u'/' ? u"/" : u"\\") + u"x.db";
  try {
    e.SaveTopics(path);
    ADD_FAILURE() << "no error";
  } catch (const ETopicDatabaseError& err) {
    // The message quotes the full path, converted to UTF-8.
    EXPECT_EQ(std::string(err.what()), "Unable to write to " + Utf16ToUtf8(path));
  }
}

TEST(ZovEngineTopics, TheShippedDatabaseLoads) {
  auto shipped = SourceDir() / "data" / "topic.db";
  // A tree without data/topic.db skips the test instead of failing it.
  if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "no shipped database in this tree";
  TZovEngine e;
  e.LoadTopics(shipped.u16string());
  ASSERT_GT(e.TopicCount(), 10);
  for (int i = 0; i < e.TopicCount(); ++i) {
    SCOPED_TRACE(Utf16ToUtf8(e.GetTopic(i)->Name()));
    EXPECT_TRUE(IsListedCategory(e.GetTopic(i)->Category()));
    // The rule's text up to the first comma must name a known rule kind.
    EXPECT_NE(ParseRuleStyle(e.GetTopic(i)->Rule().substr(0, e.GetTopic(i)->Rule().find(u','))), rsNoRule);
  }
}
