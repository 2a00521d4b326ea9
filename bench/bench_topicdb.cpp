// Loading a large topic database: parse, topic lines, processing total. 10,000 topics with a dozen keys
// each must load in well under a second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/ProfileFile.h"
#include "engine/ZovEngine.h"
#include "sys/Text.h"

namespace {

// Builds a [GLOBAL] section followed by `topics` sections TOPIC_0 to TOPIC_(topics-1) of 14 keys
// each. Category cycles through the four names and Root_Caption through 50 groups. For example, n
// = 57 gets tcBPrivacySweep and "Group 7".
std::string GenerateDatabase(int topics) {
  std::u16string text = u"; generated\r\n[GLOBAL]\r\nMAGICWORD=ZOV\r\nDATETIME=5/31/2010\r\n";
  const char16_t* categories[] = {u"tcARegFix", u"tcBPrivacySweep", u"tcCJunkFile", u"tcDSystemOptimization"};
  for (int n = 0; n < topics; ++n) {
    std::u16string i = IntToText(n);
    text += u"\r\n[TOPIC_" + i + u"]\r\nNAME=Topic number " + i + u"\r\nCategory=" + categories[n % 4] +
            u"\r\nENABLED=-1\r\nRule=rsJunkFile,.tmp,.bak,.old\r\nRule_Caption=\"Caption of topic " + i +
            u"\"\r\nRoot_Caption=Group " + IntToText(n % 50) +
            u"\r\nLOCATION_0=lsRegistry,HKEY_CURRENT_USER\\Software\\Vendor\\Product " + i +
            u"\r\nLOCATION_1=lsDisk,@Temp\r\nREGITEM_0=\"\"Value\"=\"data " + i +
            u"\"\"\r\nWORKINGPERCENT=10\r\nFolderDepth=3\r\nIncludeSubFolder=-1\r\nCHECKVALUES=0\r\nLEVEL=2\r\n";
  }
  // The text is built in UTF-16 and converted once, so the result is the ANSI bytes a database
  // file holds.
  return Utf16ToAnsi(text);
}

void BM_LoadTopics(benchmark::State& state) {
  int topics = int(state.range(0));
  // The file name carries the topic count, so the 1000 and the 10000 runs each write their own
  // file.
  auto path = std::filesystem::temp_directory_path() / ("quellon-bench-topic-" + std::to_string(topics) + ".db");
  std::string bytes = GenerateDatabase(topics);
  WriteWholeFile(path.u16string(), bytes);
  for (auto _ : state) {
    TZovEngine engine;
    engine.LoadTopics(path.u16string());
    // Each load must give exactly the generated number of topics; otherwise the run is marked as
    // failed.
    if (engine.TopicCount() != topics) state.SkipWithError("wrong topic count");
    // Using the result keeps the compiler from discarding the load.
    benchmark::DoNotOptimize(engine.MaxProcessingCount());
  }
  // The size of the database file is counted per load, so the rate is database bytes per second.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["topics"] = topics;
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadTopics)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ParseProfile(benchmark::State& state) {
  std::string bytes = GenerateDatabase(int(state.range(0)));
  // This measures parsing alone, straight from memory, with no file reading and no engine.
  for (auto _ : state) benchmark::DoNotOptimize(ProfileFile::FromBytes(bytes));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseProfile)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SortByCategory(benchmark::State& state) {
  auto path = std::filesystem::temp_directory_path() / "quellon-bench-topic-sort.db";
  // The database is loaded once, outside the timed loop. Each iteration after the first therefore
  // sorts the order that the previous sort left behind.
  WriteWholeFile(path.u16string(), GenerateDatabase(int(state.range(0))));
  TZovEngine engine;
  engine.LoadTopics(path.u16string());
  for (auto _ : state) engine.SortByCategory();
  std::filesystem::remove(path);
}
BENCHMARK(BM_SortByCategory)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
