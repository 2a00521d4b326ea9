#pragma once
// A scan engine wired to test pieces: an in-memory registry (or any other), a real scratch disk (natively a
// scratch folder stands in for drive C:), fixed environment variables, a manual clock and a queue
// dispatcher played by the test thread. Events are written to a log in arrival order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/ZovEngine.h"
#include "engine/ZovScanThread.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/MemoryRegistry.h"
#include "platform/UiDispatcher.h"
#include "support/TestSupport.h"

class ScanWorld {
 public:
  explicit ScanWorld(Registry& reg) : reg_(reg) {
#ifdef _WIN32
    base_ = scratch_.Text();
#else
    ownFs_ = CreatePosixFileSystem(scratch_.Path().string(), (scratch_.Path() / "C").string());
    base_ = u"C:\\Base\\";
#endif
    Folder(u"");
    env_.Set(u"SystemRoot", base_ + u"Windows");
  }
  ~ScanWorld() { WaitForThreads(); }

  FileSystem& Files() {
#ifdef _WIN32
    return SystemFileSystem();
#else
    return *ownFs_;
#endif
  }
  TRuleContext Context() {
    return TRuleContext{reg_, Files(), env_, [](std::u16string_view) { return std::u16string(); }};
  }
  TZovScanServices Services() {
    TZovScanServices s;
    s.Ui = &ui_;
    s.Timing = &clock_;
    s.Rules.emplace(Context());
    s.ExeFileName = base_ + u"Program\\quellon.exe";
    return s;
  }

  const std::u16string& Base() const { return base_; }
  std::u16string At(std::u16string_view rel) const { return base_ + std::u16string(rel); }
  std::filesystem::path Real(std::u16string_view rel) const {
    std::u16string r(rel);
#ifdef _WIN32
    return std::filesystem::path(base_ + r);
#else
    for (auto& c : r)
      if (c == u'\\') c = u'/';
    return scratch_.Path() / "C" / "Base" / std::filesystem::path(r);
#endif
  }
  void File(std::u16string_view rel, std::string_view content = "x") {
    auto p = Real(rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  void Folder(std::u16string_view rel) { std::filesystem::create_directories(Real(rel)); }

  QueueDispatcher& Ui() { return ui_; }
  ManualClock& Time() { return clock_; }
  MapEnvironment& Env() { return env_; }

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
  ScratchDir scratch_;
  std::unique_ptr<FileSystem> ownFs_;
  std::u16string base_;
  MapEnvironment env_;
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
