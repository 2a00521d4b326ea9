#pragma once
// A scan engine wired to test pieces: an in-memory registry (or any other), the shared test disk and
// environment, a manual clock and a queue dispatcher played by the test thread. Events are written to a
// log in arrival order.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/engine/DiskWorld.h"
#include "engine/ZovEngine.h"
#include "engine/ZovScanThread.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/MemoryRegistry.h"
#include "platform/UiDispatcher.h"
#include "support/TestSupport.h"

class ScanWorld : public DiskWorld {
 public:
  explicit ScanWorld(Registry& reg) : DiskWorld(u""), reg_(reg) {}
  ~ScanWorld() { WaitForThreads(); }

  TRuleContext Context() {
    return TRuleContext{reg_, Files(), Env(), [](std::u16string_view) { return std::u16string(); }};
  }
  TZovScanServices Services() {
    TZovScanServices s;
    s.Ui = &ui_;
    s.Timing = &clock_;
    s.Rules.emplace(Context());
    s.ExeFileName = Base() + u"Program\\quellon.exe";
    return s;
  }

  QueueDispatcher& Ui() { return ui_; }
  ManualClock& Time() { return clock_; }

  // Plays the user-interface thread until the engine's latest scan has ended.
  void RunScan(TZovEngine& engine) {
    engine.StartScan();
    ui_.RunUntil([&] { return !engine.IsRunning(); });
  }
  // Plays the user-interface thread until no scan thread is left.
  void WaitForThreads() {
    ui_.RunUntil([] { return TZovScanThread::LiveThreads() == 0; });
  }

 private:
  Registry& reg_;
  QueueDispatcher ui_;
  ManualClock clock_;
};

// Records the engine's events as text lines.
struct EventLog {
  std::vector<std::string> lines;
  std::vector<TZovScanedItem> matches;

  void Attach(TZovEngine& e) {
    e.OnStarted = [this](TZovEngine*) { lines.push_back("started"); };
    e.OnFinished = [this](TZovEngine*) { lines.push_back("finished"); };
    e.OnAbort = [this](TZovEngine*) { lines.push_back("abort"); };
    e.OnCategoryStarted = [this](TTopicCategory c) { lines.push_back("category+" + std::to_string(int(c))); };
    e.OnCategoryFinished = [this](TTopicCategory c) { lines.push_back("category-" + std::to_string(int(c))); };
    e.OnTopicFinished = [this](const TZovTopic& t) { lines.push_back("topic " + Utf16ToUtf8(t.Name())); };
    e.OnTopicMatched = [this](const TZovScanedItem& item) {
      lines.push_back("match " + std::to_string(item.SID) + " " + Utf16ToUtf8(item.TopicName));
      matches.push_back(item);
    };
  }
};

// Adds a topic from "key=value" lines; returns it.
inline TZovTopic& AddTopic(TZovEngine& e, std::vector<TZovTopicLine> lines) {
  TZovTopic& t = *e.GetTopic(e.AddTopic(u""));
  t.SetValueList(std::move(lines));
  return t;
}
