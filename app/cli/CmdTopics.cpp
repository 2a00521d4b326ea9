// quellon-cli topics / lint: the topic database as the scan engine loads it, and its mistakes.
#include "app/ScanReport.h"
#include "app/cli/CliCommands.h"
#include "app/cli/CliOutput.h"
#include "app/cli/CliPlaces.h"
#include "cure/CureFiles.h"
#include "engine/ProfileFile.h"
#include "engine/TopicLint.h"
#include "engine/ZovEngine.h"
#include "sys/Json.h"
#include "sys/Text.h"

// The database is loaded and sorted exactly as a scan does, so the listing shows the scan order. A
// missing file or a database error gives exit code 2.
int CmdTopics(CliArgs& args) {
  bool missingValue = false;
  bool json = TakeFlag(args, u"--json");
  std::u16string db = TakeOption(args, u"--db", missingValue).value_or(DefaultTopicDatabase());
  if (missingValue) return UsageError(u"topics", u"--db needs a file name");
  if (int rc = RejectRest(u"topics", args)) return rc;
  if (!SystemCureFiles().FileExists(db)) return UsageError(u"topics", u"no topic database at " + db);
  TZovEngine engine;
  try {
    engine.LoadTopics(db);
  } catch (const ETopicDatabaseError& e) {
    return UsageError(u"topics", Utf8ToUtf16(e.what()));
  }
  engine.SortByCategory();
  if (json) {
    JsonWriter writer(true);
    writer.BeginObject()
        .Field(u"TopicDateTime", IsoDateText(engine.TopicDateTime()))
        .Field(u"MaxProcessingCount", int64_t(engine.MaxProcessingCount()))
        .Key(u"topics")
        .BeginArray();
    for (int i = 0; i < engine.TopicCount(); ++i) {
      const TZovTopic& topic = *engine.GetTopic(i);
      writer.BeginObject().Field(u"Name", topic.Name()).Key(u"Category");
      WriteCategoryJson(writer, topic.Category());
      writer.Field(u"Enabled", topic.Enabled()).Key(u"Lines").BeginArray();
      // Each line is written as a two-element array of key and value, which keeps both their order
      // and any repeated keys.
      for (const auto& line : topic.ValueList()) writer.BeginArray().String(line.Key).String(line.Value).EndArray();
      writer.EndArray().EndObject();
    }
    writer.EndArray().EndObject();
    WriteOutUtf8(writer.Text());
    return kExitOk;
  }
  WriteOut(u"Topic database " + db + u", dated " + IsoDateText(engine.TopicDateTime()) + u", " +
      IntToText(engine.TopicCount()) + u" topics\n");
  for (int i = 0; i < engine.TopicCount(); ++i) {
    const TZovTopic& topic = *engine.GetTopic(i);
    // When EnumName returns an empty name for the category, the line shows "(no category)"
    // instead.
    std::u16string category(EnumName(topic.Category()));
    WriteOut((topic.Enabled() ? u"  [x] " : u"  [ ] ") + (category.empty() ? u"(no category)" : category) + u"  " +
        topic.Name() + u"  " + topic.RuleCaption() + u"\n");
  }
  return kExitOk;
}

// Parses the raw bytes as a profile file, not through the engine, and prints each problem as "db:
// section: key: message". An unreadable file gives exit code 2, and any problem gives exit code 1.
int CmdLint(CliArgs& args) {
  bool missingValue = false;
  std::u16string db = TakeOption(args, u"--db", missingValue).value_or(DefaultTopicDatabase());
  if (missingValue) return UsageError(u"lint", u"--db needs a file name");
  if (int rc = RejectRest(u"lint", args)) return rc;
  auto bytes = SystemCureFiles().ReadAll(db);
  if (!bytes) return UsageError(u"lint", u"cannot read " + db);
  auto problems = LintTopicDatabase(ProfileFile::FromBytes(*bytes));
  for (const auto& p : problems) WriteOut(db + u": " + p.Section + u": " + p.Key + u": " + p.Message + u"\n");
  return problems.empty() ? kExitOk : kExitFailed;
}
