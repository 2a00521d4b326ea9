// Scans against the real registry and disk with the real hand-over to this thread's message loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/ZovEngine.h"
#include "engine/ZovScanThread.h"
#include "platform/Clock.h"
#include "platform/MessagePump.h"
#include "platform/UiDispatcher.h"
#include "support/TestSupport.h"

namespace {

// Records every engine event and checks that each is raised on the thread that built the recorder,
// which is the thread running the message loop. allOnUi can only go from true to false, so one
// call from another thread fails the test at the end.
struct Recorder {
  std::thread::id ui = std::this_thread::get_id();
  bool allOnUi = true;
  std::vector<TZovScanedItem> matches;
  std::vector<std::string> ends;
  int processing = 0;

  void Attach(TZovEngine& e) {
    auto onUi = [this] { allOnUi = allOnUi && std::this_thread::get_id() == ui; };
    e.OnTopicMatched = [this, onUi](const TZovScanedItem& item) {
      onUi();
      matches.push_back(item);
    };
    e.OnTopicFinished = [onUi](const TZovTopic&) { onUi(); };
    e.OnCategoryStarted = [onUi](TTopicCategory) { onUi(); };
    e.OnCategoryFinished = [onUi](TTopicCategory) { onUi(); };
    e.OnFinished = [this, onUi](TZovEngine*) {
      onUi();
      ends.push_back("finished");
    };
    e.OnAbort = [this, onUi](TZovEngine*) {
      onUi();
      ends.push_back("abort");
    };
    e.OnTopicProcessing = [this, onUi](const std::u16string&, TLocationStyle, const std::u16string&,
                                       const std::u16string&, const std::u16string&, const std::u16string&,
                                       int32_t) {
      onUi();
      ++processing;
    };
  }
};

// Runs this thread's message loop, ticking the progress sampler, until the scan has ended.
void RunToEnd(TZovEngine& engine) {
  // The first loop pumps messages and samples progress while the engine reports a running scan.
  // The second keeps pumping until no scan thread is alive, so the checks below run only after
  // LiveThreads reaches zero.
  while (engine.IsRunning()) {
    ProcessUiMessages();
    engine.ProgressTimerTick();
  }
  while (TZovScanThread::LiveThreads() > 0) ProcessUiMessages();
}

// Adds an unnamed topic and then replaces all its lines, so NAME and every other key come from
// lines alone. The returned reference points into the engine's own topic store.
TZovTopic& Add(TZovEngine& e, std::vector<TZovTopicLine> lines) {
  TZovTopic& t = *e.GetTopic(e.AddTopic(u""));
  t.SetValueList(std::move(lines));
  return t;
}

}  // namespace

TEST(ZovScanWin, RegistryAndDiskOfTheMachine) {
  Registry& reg = SystemRegistry();
  // The fresh key's Path is used both in the topic's LOCATION_0 and in the expected places.
  ScratchKey key(reg);
  {
    auto k = reg.OpenOrCreate(RegRoot::CurrentUser, key.Path());
    k->WriteString(u"first", u"one");
    // A REG_DWORD written as four raw bytes 7 0 0 0, so its value is 7 and the match reads
    // "number=7".
    k->WriteRaw(u"number", {kRegDword, {7, 0, 0, 0}});
    reg.OpenOrCreate(RegRoot::CurrentUser, key.Sub(u"Sub"))->WriteString(u"deep", u"two");
    // Has no values and no subkeys; with CHECKVALUES set it is not counted, which keeps
    // RegistryItemCount at 3.
    reg.OpenOrCreate(RegRoot::CurrentUser, key.Sub(u"Empty"));
  }
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "sub");
  // Sizes of 5, 1 and 3 bytes make FileSizeCount 9. Only a.tmp and c.TMP match .tmp, which gives
  // MatchedFileSizeCount 5 + 3 = 8, and c.TMP shows that the extension match ignores case.
  std::ofstream(dir.Path() / "a.tmp") << "12345";
  std::ofstream(dir.Path() / "b.txt") << "1";
  std::ofstream(dir.Path() / "sub" / "c.TMP") << "123";

  auto ui = CreateWin32UiDispatcher();
  ManualClock clock;
  TZovScanServices services;
  services.Ui = ui.get();
  services.Timing = &clock;
  TZovEngine engine(services);
  Recorder rec;
  rec.Attach(engine);
  Add(engine, {{u"NAME", u"Keys"},
               {u"Category", u"tcBPrivacySweep"},
               {u"ENABLED", u"-1"},
               {u"Rule", u"rsRegistryHistory"},
               {u"LOCATION_0", u"lsRegistry,HKEY_CURRENT_USER\\" + key.Path()},
               {u"IncludeSubFolder", u"-1"},
               {u"CHECKVALUES", u"-1"}});
  // dir.Text() ends with a separator, as the expectations append "sub\\" to it. pop_back drops
  // that separator, so LOCATION_0 names the folder without it. Matches report the trimmed form as
  // ScanedSection, while ScanedPath keeps the separator.
  std::u16string folder = dir.Text();
  folder.pop_back();
  Add(engine, {{u"NAME", u"Junk"},
               {u"Category", u"tcCJunkFile"},
               {u"ENABLED", u"-1"},
               {u"Rule", u"rsJunkFile,.tmp"},
               {u"LOCATION_0", u"lsDisk," + folder},
               {u"IncludeSubFolder", u"-1"},
               {u"LEVEL", u"2"}});
  // StartScan returns with the scan still in progress; results arrive only as RunToEnd dispatches
  // messages.
  engine.StartScan();
  RunToEnd(engine);

  EXPECT_TRUE(rec.allOnUi);
  EXPECT_EQ(rec.ends, (std::vector<std::string>{"finished"}));
  // SIDs must count up from zero in the order OnTopicMatched arrives. Places go into a set, so the
  // order of topics and files is not asserted.
  std::set<std::u16string> places;
  for (size_t i = 0; i < rec.matches.size(); ++i) {
    EXPECT_EQ(rec.matches[i].SID, int(i));
    places.insert(rec.matches[i].ScanedPath + u"|" + rec.matches[i].ScanedSection + u"=" + rec.matches[i].ScanedName);
  }
  std::u16string p = key.Path();
  EXPECT_EQ(places, (std::set<std::u16string>{p + u"|first=one", p + u"|number=7", p + u"\\Sub|deep=two",
                                              dir.Text() + u"|" + folder + u"=a.tmp",
                                              dir.Text() + u"sub\\|" + dir.Text() + u"sub=c.TMP"}));
  const TZovSummary& s = engine.Summary();
  EXPECT_EQ(s.RegistryItemCount, 3);  // a key without values or subkeys is passed over with CHECKVALUES
  EXPECT_EQ(s.FileCount, 4);  // a.tmp, b.txt, sub, sub\c.TMP
  EXPECT_EQ(s.FileSizeCount, 9);
  EXPECT_EQ(s.MatchedFileCount, 2);
  EXPECT_EQ(s.MatchedFileSizeCount, 8);
  // 3 registry values plus 2 matched files.
  EXPECT_EQ(s.MatchedAllCount, 5);
}

TEST(ZovScanWin, TheShippedDatabaseOverTheWholeMachine) {
  auto shipped = SourceDir() / "data" / "topic.db";
  if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "no shipped database in this tree";
  auto ui = CreateWin32UiDispatcher();
  ManualClock clock;
  TZovScanServices services;
  services.Ui = ui.get();
  services.Timing = &clock;
  TZovEngine engine(services);
  // Sorting and enabling every loaded topic before StartScan lets each topic take part, which the
  // clock check at the end depends on.
  engine.LoadTopics(shipped.u16string());
  ASSERT_GT(engine.TopicCount(), 10);
  engine.SortByCategory();
  engine.SetAllEnabled(true);
  Recorder rec;
  rec.Attach(engine);
  engine.StartScan();
  RunToEnd(engine);

  EXPECT_TRUE(rec.allOnUi);
  ASSERT_EQ(rec.ends, (std::vector<std::string>{"finished"}));
  const TZovSummary& s = engine.Summary();
  // Printed for information only; nothing below depends on it.
  std::printf("shipped database: %d topics, %lld places (%lld registry, %lld disk), %lld matches\n",
              engine.TopicCount(), (long long)s.AllCount, (long long)s.RegistryItemCount, (long long)s.FileCount,
              (long long)s.MatchedAllCount);
  EXPECT_GT(s.AllCount, 100);
  EXPECT_EQ(s.MatchedAllCount, int64_t(rec.matches.size()));
  EXPECT_LE(s.MatchedRegItemCount, s.RegistryItemCount);
  EXPECT_LE(s.MatchedFileCount, s.FileCount);
  EXPECT_LE(s.MatchedFileSizeCount, s.FileSizeCount);
  // Each scanned place is either a registry item or a file, so the two counts add up to AllCount.
  EXPECT_EQ(s.AllCount, s.RegistryItemCount + s.FileCount);
  for (size_t i = 0; i < rec.matches.size(); ++i) {
    EXPECT_EQ(rec.matches[i].SID, int(i));
    // Each match names a topic that the engine can still find by name.
    EXPECT_NE(engine.GetTopicByName(rec.matches[i].TopicName), nullptr);
  }
  // Every enabled topic was paced by the injected clock.
  EXPECT_GE(clock.TotalSleptMs(), uint64_t(engine.TopicCount()) * uint64_t(TZovScanThread::MinTopicTime(engine.TopicCount())));
}
