// quellon-cli topics / lint: the topic database as the scan engine loads it, and its mistakes.
#include "app/ScanReport.h"
#include "app/cli/CliArgs.h"
#include "app/cli/CliCommands.h"
#include "app/cli/CliOutput.h"
#include "app/cli/CliPlaces.h"
#include "cure/CureFiles.h"
#include "engine/ProfileFile.h"
#include "engine/TopicLint.h"
#include "engine/ZovEngine.h"
#include "sys/Json.h"
#include "sys/Text.h"

int CmdTopics(const CliWords& words) {
  CliArgs args(words, {u"db"}, {u"json"});
  if (!args.Ok() || !args.Positional().empty()) return UsageError(args.Ok() ? u"topics takes no words" : args.Error());
  std::u16string db = args.Option(u"db").value_or(DefaultTopicDatabase());
  if (!SystemCureFiles().FileExists(db)) return UsageError(u"no topic database at " + db);
  TZovEngine engine;
  try {
    engine.LoadTopics(db);
  } catch (const ETopicDatabaseError& e) {
    return UsageError(Utf8ToUtf16(e.what()));
  }
  engine.SortByCategory();
  if (args.Flag(u"json")) {
    JsonWriter json(true);
    json.BeginObject()
        .Field(u"TopicDateTime", IsoDateText(engine.TopicDateTime()))
        .Field(u"MaxProcessingCount", int64_t(engine.MaxProcessingCount()))
        .Key(u"topics")
        .BeginArray();
    for (int i = 0; i < engine.TopicCount(); ++i) {
      const TZovTopic& topic = *engine.GetTopic(i);
      json.BeginObject().Field(u"Name", topic.Name()).Key(u"Category");
      WriteCategoryJson(json, topic.Category());
      json.Field(u"Enabled", topic.Enabled()).Key(u"Lines").BeginArray();
      for (const auto& line : topic.ValueList()) json.BeginArray().String(line.Key).String(line.Value).EndArray();
      json.EndArray().EndObject();
    }
    json.EndArray().EndObject();
    OutUtf8(json.Text());
    return kExitOk;
  }
  Out(u"Topic database " + db + u", dated " + IsoDateText(engine.TopicDateTime()) + u", " +
      IntToText(engine.TopicCount()) + u" topics\n");
  for (int i = 0; i < engine.TopicCount(); ++i) {
    const TZovTopic& topic = *engine.GetTopic(i);
    std::u16string category(EnumName(topic.Category()));
    Out((topic.Enabled() ? u"  [x] " : u"  [ ] ") + (category.empty() ? u"(no category)" : category) + u"  " +
        topic.Name() + u"  " + topic.RuleCaption() + u"\n");
  }
  return kExitOk;
}

int CmdLint(const CliWords& words) {
  CliArgs args(words, {u"db"}, {});
  if (!args.Ok() || !args.Positional().empty()) return UsageError(args.Ok() ? u"lint takes no words" : args.Error());
  std::u16string db = args.Option(u"db").value_or(DefaultTopicDatabase());
  auto bytes = SystemCureFiles().ReadAll(db);
  if (!bytes) return UsageError(u"cannot read " + db);
  auto problems = LintTopicDatabase(ProfileFile::FromBytes(*bytes));
  for (const auto& p : problems) Out(db + u": " + p.Section + u": " + p.Key + u": " + p.Message + u"\n");
  return problems.empty() ? kExitOk : kExitProblems;
}
