// quellon-cli scan / cure: the scan and cure engines driven from the console. A console has no window
// thread, so the user-interface role is a lock: a worker runs its event while holding it (and so waits, as
// it waits for the window's message loop in the windowed program), and this thread holds it while it
// looks at the results.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "app/ScanReport.h"
#include "app/TarnSettings.h"
#include "app/TopicSelection.h"
#include "app/cli/CliCommands.h"
#include "app/cli/CliOutput.h"
#include "app/cli/CliPlaces.h"
#include "app/cli/ProcessStats.h"
#include "cure/CureFiles.h"
#include "cure/ZovCure.h"
#include "engine/ZovEngine.h"
#include "platform/Clock.h"
#include "platform/UiDispatcher.h"
#include "sys/Json.h"
#include "sys/Text.h"
#include "sys/TextUtils.h"

namespace {

struct ScanOptions {
  std::u16string database;
  std::optional<std::array<bool, 4>> categories;  // --category; the main window's selection when absent
  bool json = false;
  bool summaryOnly = false;
  bool pacing = true;
  bool stats = false;
};

// "registry,privacy,junk,optimization" (any subset, any order) to the four category switches.
bool ParseCategories(const std::u16string& text, std::array<bool, 4>& on, std::u16string& error) {
  // The index in this table is the category number minus 1, the same layout that TopicSelection
  // uses. `on` is cleared first, so "junk,registry" gives {true, false, true, false}, and
  // repeating a name changes nothing.
  static const std::u16string_view kNames[4] = {u"registry", u"privacy", u"junk", u"optimization"};
  on = {};
  TextList parts;
  SplitText(text, u",", parts);
  for (const auto& part : parts) {
    auto name = Trim(part);
    auto it = std::find_if(std::begin(kNames), std::end(kNames), [&](auto n) { return SameText(n, name); });
    if (it == std::end(kNames)) {
      error = u"unknown category '" + name + u"' (use registry, privacy, junk, optimization)";
      return false;
    }
    on[it - std::begin(kNames)] = true;
  }
  return true;
}

// Takes the options scan and cure share out of `args`.
int TakeScanOptions(std::u16string_view command, CliArgs& args, ScanOptions& options) {
  // One `missingValue` flag serves both options, which is why the message names both. An absent
  // --db falls back to the default database.
  bool missingValue = false;
  options.database = TakeOption(args, u"--db", missingValue).value_or(DefaultTopicDatabase());
  auto categories = TakeOption(args, u"--category", missingValue);
  if (missingValue) return UsageError(command, u"--db and --category need a value");
  if (categories) {
    std::array<bool, 4> on;
    std::u16string error;
    if (!ParseCategories(*categories, on, error)) return UsageError(command, error);
    options.categories = on;
  }
  options.json = TakeFlag(args, u"--json");
  options.summaryOnly = TakeFlag(args, u"--summary-only");
  options.pacing = !TakeFlag(args, u"--no-pacing");
  options.stats = TakeFlag(args, u"--stats");
  return kExitOk;
}

// Each call reads GlobalSettings anew, so the values are those current when the topics are
// selected.
TopicSettingsReader SettingsReader() {
  return {[](std::u16string_view key) { return GlobalSettings().GetSettingBool(key); },
          [](std::u16string_view key) { return GlobalSettings().GetSettingInteger(key); }};
}

// One scan (and optionally one cure) of the console tool.
class ConsoleRun {
 public:
  // The members initialize in declaration order. ScanServices and CureServices use options_, ui_
  // and instant_, which are declared before engine_ and cure_, so those fields must keep their
  // order.
  explicit ConsoleRun(const ScanOptions& options)
      : options_(options), engine_(ScanServices()), cure_(CureServices()) {
    cure_.SetBackupPath(BackupFolder());
    engine_.SetZovCure(&cure_);
    // Clearing the cure at scan start means each scan's matches begin from an empty list.
    engine_.OnStarted = [this](TZovEngine*) { cure_.Clear(); };
    // These flags are read by the RunUntil predicates in Scan and RunCure to decide when to stop
    // waiting.
    engine_.OnFinished = [this](TZovEngine*) { scanDone_ = true; };
    engine_.OnAbort = [this](TZovEngine*) {
      scanDone_ = true;
      scanAborted_ = true;
    };
    engine_.OnTopicFinished = [this](const TZovTopic& topic) {
      // Progress goes to stderr, so stdout holds only the results and stays parseable as JSON.
      WriteErr(u"scanned " + topic.Name() + u"\n");
    };
    cure_.OnCured = [this](const TZovScanedItem& item, TZovCureStatus status, int32_t, int32_t) {
      // Statuses are keyed by SID, which StatusOf looks up later.
      cureStatus_[item.SID] = status;
    };
    cure_.OnFinished = [this](TZovCure*) { cureDone_ = true; };
    cure_.OnAbort = [this](TZovCure*) {
      cureDone_ = true;
      cureAborted_ = true;
    };
  }

  // Loads and selects the topics; false with a message on stderr when the database cannot be used.
  bool LoadTopics() {
    // Checking for the file first gives a clearer message than a load error would. An
    // ETopicDatabaseError also ends in false. Any other exception reaches wmain and gives exit
    // code 1.
    if (!SystemCureFilesExists(options_.database)) {
      WriteErr(u"quellon-cli: no topic database at " + options_.database + u"\n");
      return false;
    }
    try {
      engine_.LoadTopics(options_.database);
    } catch (const ETopicDatabaseError& e) {
      WriteErr(u"quellon-cli: " + Utf8ToUtf16(e.what()) + u"\n");
      return false;
    }
    // The main window sorts when the topics are loaded; scans visit and number them in this order.
    engine_.SortByCategory();
    // "--category" takes whole categories. Without it, the selection is the main window's saved
    // switches and per-topic settings.
    if (options_.categories)
      SelectWholeCategories(engine_, *options_.categories);
    else
      LoadZovEngineSettings(engine_, CategorySwitches(SettingsReader()), SettingsReader());
    return true;
  }

  bool Scan() {
    const uint64_t start = SystemClock().NowMs();
    {
      // The engine starts while this thread holds the role, so worker events wait until RunUntil
      // runs them.
      auto role = ui_.Hold();
      engine_.StartScan();
    }
    uint64_t nextTick = SystemClock().NowMs() + TZovEngine::kProgressIntervalMs;
    // The predicate emulates the window's progress timer: it ticks once each kProgressIntervalMs
    // while the timer is enabled. The wait ends only when a finish or abort callback has fired and
    // the engine is no longer running.
    ui_.RunUntil([&] {
      if (engine_.ProgressTimerEnabled() && SystemClock().NowMs() >= nextTick) {
        engine_.ProgressTimerTick();
        nextTick = SystemClock().NowMs() + TZovEngine::kProgressIntervalMs;
      }
      return scanDone_ && !engine_.IsRunning();
    });
    // The measured time covers only the scan, not the loading of topics.
    scanMs_ = SystemClock().NowMs() - start;
    return !scanAborted_;
  }
  uint64_t ScanMs() const { return scanMs_; }  // how long the last scan took

  TZovCure& Cure() { return cure_; }
  const TZovSummary& Summary() const { return engine_.Summary(); }

  // Runs the cure over the checked items; false when it could not start or was aborted.
  bool RunCure() {
    {
      auto role = ui_.Hold();
      // When the cure cannot start, this returns false at once without waiting, and cureAborted_
      // stays false.
      if (!cure_.StartCure()) return false;
    }
    ui_.RunUntil([&] { return cureDone_ && !cure_.IsRunning(); });
    return !cureAborted_;
  }

  // Returns nullopt for any SID the cure never reported, such as an unchecked item or any item
  // after a plain scan.
  std::optional<TZovCureStatus> StatusOf(int sid) const {
    auto it = cureStatus_.find(sid);
    if (it == cureStatus_.end()) return std::nullopt;
    return it->second;
  }

 private:
  static bool SystemCureFilesExists(const std::u16string& path);

  // Runs during member initialization. Timing keeps its default unless pacing is off.
  TZovScanServices ScanServices() {
    TZovScanServices services;
    services.Ui = &ui_;
    // Without pacing the minimum topic time passes on a clock that moves only when slept on.
    if (!options_.pacing) services.Timing = &instant_;
    return services;
  }
  TZovCureServices CureServices() {
    // The cure shares the same dispatcher as the scan, so its events are serialized under the same
    // lock.
    TZovCureServices services = DefaultCureServices(ui_);
    if (!options_.pacing) services.Timing = &instant_;
    return services;
  }

  ScanOptions options_;
  // The lock that stands in for the window thread, held by each worker event and by this thread.
  SerialDispatcher ui_;
  // Handed to both engines only with --no-pacing.
  ManualClock instant_;
  TZovEngine engine_;
  TZovCure cure_;
  bool scanDone_ = false, scanAborted_ = false;
  bool cureDone_ = false, cureAborted_ = false;
  uint64_t scanMs_ = 0;
  // Filled by OnCured and read by StatusOf.
  std::map<int, TZovCureStatus> cureStatus_;
};

bool ConsoleRun::SystemCureFilesExists(const std::u16string& path) { return SystemCureFiles().FileExists(path); }

void PrintSummaryText(const TZovSummary& s) {
  WriteOut(u"Scanned " + IntToText(s.AllCount) + u" places (" + IntToText(s.RegistryItemCount) + u" registry, " +
      IntToText(s.FileCount) + u" files, " + IntToText(s.FileSizeCount) + u" bytes); found " +
      IntToText(s.MatchedAllCount) + u" problems (" + IntToText(s.MatchedRegItemCount) + u" registry, " +
      IntToText(s.MatchedFileCount) + u" files, " + IntToText(s.MatchedFileSizeCount) + u" bytes)\n");
}

// A disk entry whose path ends in a separator joins the path and the name, so "C:\Temp\" and
// "a.tmp" give "C:\Temp\a.tmp". Otherwise the path stands alone. A registry place is "root\path",
// followed by " : section" when the section is not empty or the entry is a registry item.
std::u16string ItemPlace(const TZovScanedItem& item) {
  if (item.LocationStyle == lsDisk) {
    // A listed entry: its folder (with the separator) and its name. The sweep entry names the program itself.
    bool folder = !item.ScanedPath.empty() && (item.ScanedPath.back() == u'\\' || item.ScanedPath.back() == u'/');
    return folder ? item.ScanedPath + item.ScanedName : item.ScanedPath;
  }
  std::u16string place = item.ScanedRoot + u"\\" + item.ScanedPath;
  if (!item.ScanedSection.empty() || item.LocationStyle == lsRegistryItem) place += u" : " + item.ScanedSection;
  return place;
}

void PrintItemText(const TZovScanedItem& item, std::optional<TZovCureStatus> status) {
  // Produces lines like "[3] [x] Topic: reason: place", with "  => status" appended after a cure.
  std::u16string line = u"[" + IntToText(item.SID) + u"] " + (item.Checked ? u"[x] " : u"[ ] ") + item.TopicName +
                        u": " + std::u16string(ReasonEnglishText(item.ZovResult.Reason)) + u": " + ItemPlace(item);
  if (status) line += u"  => " + std::u16string(EnumName(*status));
  WriteOut(line + u"\n");
}

// In JSON, the "items" array is always present and is empty with --summary-only. BackupFile
// appears only after a cure. The text form prints the items first and the summary last.
void PrintResults(ConsoleRun& run, const ScanOptions& options, bool cured, const std::u16string& backupFile) {
  TZovCure& cure = run.Cure();
  if (options.json) {
    JsonWriter json(true);
    json.BeginObject().Key(u"summary");
    WriteSummaryJson(json, run.Summary());
    if (cured) json.Field(u"BackupFile", backupFile);
    json.Key(u"items").BeginArray();
    if (!options.summaryOnly)
      for (int i = 0; i < cure.ItemCount(); ++i) {
        TZovScanedItem item = cure.GetMatchedItem(i);
        WriteScanedItemJson(json, item, cured ? run.StatusOf(item.SID) : std::nullopt);
      }
    json.EndArray().EndObject();
    WriteOutUtf8(json.Text());
    return;
  }
  if (!options.summaryOnly)
    for (int i = 0; i < cure.ItemCount(); ++i) {
      TZovScanedItem item = cure.GetMatchedItem(i);
      PrintItemText(item, cured ? run.StatusOf(item.SID) : std::nullopt);
    }
  PrintSummaryText(run.Summary());
  if (cured) WriteOut(u"Backup: " + (backupFile.empty() ? std::u16string(u"(none)") : backupFile) + u"\n");
}

// --check all | SID,SID,...: the items the cure acts on, exactly, as the results dialog sets them.
bool ApplyCheckOption(TZovCure& cure, const std::u16string& text, std::u16string& error) {
  // "all" checks every item. A list replaces the scan's own checks: an item is checked only if its
  // SID is listed, and duplicate SIDs collapse into one.
  if (SameText(text, u"all")) {
    for (int i = 0; i < cure.ItemCount(); ++i) cure.SetChecked(i, true);
    return true;
  }
  std::set<int> wanted;
  TextList parts;
  SplitText(text, u",", parts);
  for (const auto& part : parts) {
    // Text that is not a number becomes -1 and fails the range test. Only numbers from 0 to
    // ItemCount()-1 pass, so "7" is rejected when there are 6 items.
    int sid = SafeStrToInt(Trim(part), -1);
    if (sid < 0 || sid >= cure.ItemCount()) {
      error = u"--check: '" + part + u"' is not the SID of a matched item";
      return false;
    }
    wanted.insert(sid);
  }
  for (int i = 0; i < cure.ItemCount(); ++i) cure.SetChecked(i, wanted.count(cure.GetMatchedItem(i).SID) != 0);
  return true;
}

}  // namespace

// A missing or unloadable database gives exit code 2. The results of an aborted scan are still
// printed, and then the exit code is 1.
int CmdScan(CliArgs& args) {
  ScanOptions options;
  if (int rc = TakeScanOptions(u"scan", args, options)) return rc;
  if (int rc = RejectRest(u"scan", args)) return rc;
  ConsoleRun run(options);
  if (!run.LoadTopics()) return kExitUsage;
  bool finished = run.Scan();
  PrintResults(run, options, false, u"");
  if (options.stats) PrintProcessStats(run.ScanMs());
  if (!finished) WriteErr(u"quellon-cli scan: the scan was aborted\n");
  return finished ? kExitOk : kExitFailed;
}

// Every option is taken and checked before --yes is required, so a mistyped option is still
// reported first. Without --yes, nothing is scanned or changed.
int CmdCure(CliArgs& args) {
  ScanOptions options;
  if (int rc = TakeScanOptions(u"cure", args, options)) return rc;
  bool missingValue = false;
  auto check = TakeOption(args, u"--check", missingValue);
  if (missingValue) return UsageError(u"cure", u"--check needs all or a list of SIDs");
  bool yes = TakeFlag(args, u"--yes");
  if (int rc = RejectRest(u"cure", args)) return rc;
  if (!yes)
    return UsageError(u"cure", u"cure changes the registry and deletes files: add --yes to go ahead (nothing was changed)");
  ConsoleRun run(options);
  if (!run.LoadTopics()) return kExitUsage;
  // An aborted scan ends the command before any item is checked or cured.
  if (!run.Scan()) {
    WriteErr(u"quellon-cli cure: the scan was aborted; nothing was cured\n");
    return kExitFailed;
  }
  if (check) {
    std::u16string error;
    if (!ApplyCheckOption(run.Cure(), *check, error)) return UsageError(u"cure", error);
  }
  bool ok = true;
  std::u16string backupFile;
  // When no item is checked, the command prints the results and "Backup: (none)" and still returns
  // exit code 0.
  if (run.Cure().GetCheckedItem() == 0) {
    WriteErr(u"quellon-cli cure: no item is checked; nothing to cure\n");
  } else {
    ok = run.RunCure();
    // The backup file is read even when the cure stopped early, so a partial cure still names its
    // backup.
    backupFile = run.Cure().LastBackupFile();
    if (!ok) WriteErr(u"quellon-cli cure: the cure did not run to its end\n");
    for (int i = 0; i < run.Cure().ItemCount(); ++i) {
      TZovScanedItem item = run.Cure().GetMatchedItem(i);
      // Any checked item that ends csUncured turns the exit code to 1, even if the cure itself ran
      // to its end.
      if (item.Checked && run.StatusOf(item.SID) == csUncured) ok = false;
    }
  }
  PrintResults(run, options, true, backupFile);
  if (options.stats) PrintProcessStats(run.ScanMs());
  return ok ? kExitOk : kExitFailed;
}
