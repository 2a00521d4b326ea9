// The scan engine's own cost per place, without a system underneath: keys in an in-memory registry and
// files in a real scratch folder, one topic that never matches and one that matches every place. Matched
// items go to a cure list, as in the console program. Times are per place; compare the "none" and "all"
// runs of one kind to see what a match costs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "cure/ZovCure.h"
#include "engine/ZovEngine.h"
#include "engine/ZovScanThread.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/MemoryRegistry.h"
#include "platform/UiDispatcher.h"
#include "sys/Text.h"

namespace {

// Each kind of run gets kPlaces places: kPlaces keys, or kPlaces files, spread over 100 groups or
// folders of 200 each.
constexpr int kPlaces = 20000;

MemoryRegistry& SeededRegistry() {
  static MemoryRegistry reg;
  // The static initializer runs on the first call only, so every benchmark shares one seeded
  // registry. Key i goes under group g(i % 100). It gets a Path string naming a .dll that does not
  // exist, and a four-byte DWORD Count of 1 stored little-endian as 1,0,0,0.
  static bool seeded = [] {
    for (int i = 0; i < kPlaces; ++i) {
      std::u16string path = u"Software\\QuellonBench\\g" + Utf8ToUtf16(std::to_string(i % 100)) + u"\\k" +
                            Utf8ToUtf16(std::to_string(i));
      auto key = reg.OpenOrCreate(RegRoot::CurrentUser, path);
      key->WriteString(u"Path", u"C:\\missing\\file" + Utf8ToUtf16(std::to_string(i)) + u".dll");
      key->WriteRaw(u"Count", RegRawValue{kRegDword, {1, 0, 0, 0}});
    }
    return true;
  }();
  (void)seeded;
  return reg;
}

struct SeededFolder {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "quellon-bench-scan";
  SeededFolder() {
    // This clears whatever an earlier run left behind.
    std::filesystem::remove_all(root);
    for (int i = 0; i < kPlaces; ++i) {
      auto folder = root / "C" / "Bench" / ("d" + std::to_string(i % 100));
      // Since i % 100 covers d0 to d99 exactly during the first 100 iterations, each folder only
      // needs creating then. Later files land in folders that already exist, each file holding 16
      // bytes.
      if (i < 100) std::filesystem::create_directories(folder);
      std::ofstream(folder / ("f" + std::to_string(i) + ".tmp")) << "0123456789abcdef";
    }
  }
  ~SeededFolder() { std::filesystem::remove_all(root); }
};

SeededFolder& Folder() {
  // As a function-local static it is built on first use, and its destructor removes the scratch
  // folder at program exit.
  static SeededFolder folder;
  return folder;
}

void RunScan(benchmark::State& state, const char16_t* rule, const char16_t* location) {
  Registry& reg = SeededRegistry();
  // The seeded files lie below the second path, in C/Bench, which the folder runs name as
  // C:\\Bench.
  auto files = CreatePosixFileSystem(Folder().root.string(), (Folder().root / "C").string());
  MapEnvironment env;
  SerialDispatcher ui;
  ManualClock clock;
  TZovScanServices services;
  services.Ui = &ui;
  services.Timing = &clock;
  // The rule context's last member maps any text to an empty string.
  services.Rules.emplace(TRuleContext{reg, *files, env, [](std::u16string_view) { return std::u16string(); }});
  services.ExeFileName = u"C:\\Program\\quellon.exe";
  TZovCureServices cureServices = DefaultCureServices(ui);
  cureServices.Timing = &clock;
  int64_t places = 0;
  for (auto _ : state) {
    // A new engine and cure are built on every iteration, so no state from the previous scan
    // carries over.
    TZovEngine engine(services);
    TZovCure cure(cureServices);
    engine.SetZovCure(&cure);
    bool done = false;
    engine.OnFinished = [&](TZovEngine*) { done = true; };
    engine.OnAbort = [&](TZovEngine*) { done = true; };
    TZovTopic& topic = *engine.GetTopic(engine.AddTopic(u""));
    topic.SetValueList({{u"NAME", u"Bench"}, {u"Category", u"tcARegFix"}, {u"ENABLED", u"1"}, {u"Rule", rule},
                        {u"LOCATION_0", location}, {u"IncludeSubFolder", u"1"}, {u"FolderDepth", u"-1"},
                        {u"LEVEL", u"2"}});
    {
      // The hold is dropped at the closing brace, before RunUntil pumps the dispatcher.
      auto role = ui.Hold();
      engine.StartScan();
    }
    // The loop waits until OnFinished or OnAbort has fired and the engine also reports that it has
    // stopped running.
    ui.RunUntil([&] { return done && !engine.IsRunning(); }, 1);
    // Each iteration overwrites this, so the count from the last scan is the one reported.
    places = engine.Summary().AllCount;
    state.counters["matches"] = double(engine.Summary().MatchedAllCount);
  }
  // As an example, 5 iterations over 20000 places count 100000 items, so the reported rate is
  // places per second.
  state.SetItemsProcessed(state.iterations() * places);
}

void BM_ScanRegistryNone(benchmark::State& s) {
  RunScan(s, u"rsAppPaths", u"lsRegistry,HKEY_CURRENT_USER\\Software\\QuellonBench");
}
void BM_ScanRegistryAll(benchmark::State& s) {
  RunScan(s, u"rsRegistryHistory", u"lsRegistry,HKEY_CURRENT_USER\\Software\\QuellonBench");
}
// No seeded file ends in .none, while .tmp is the extension of every seeded file.
void BM_ScanFolderNone(benchmark::State& s) { RunScan(s, u"rsJunkFile,.none", u"lsDisk,C:\\Bench"); }
void BM_ScanFolderAll(benchmark::State& s) { RunScan(s, u"rsJunkFile,.tmp", u"lsDisk,C:\\Bench"); }

// Real time measures wall-clock time, so work done on threads other than the benchmark's own is
// counted too.
BENCHMARK(BM_ScanRegistryNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanRegistryAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanFolderNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanFolderAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
