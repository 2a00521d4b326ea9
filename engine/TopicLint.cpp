/*
 * Reads a topic database the way the loader does and collects one problem for each entry that
 * would be ignored or misread. Run checks GLOBAL first, then counts the contiguous TOPIC_n
 * sections from 0. It then checks each loaded topic's Category, Rule and numbered LOCATION_n and
 * REGITEM_n keys. Sections and keys numbered past the first gap are reported rather than checked.
 * Problems collect in problems_ and Run moves them out, so a Linter serves a single run.
 */
#include "engine/TopicLint.h"

#include <algorithm>

#include "engine/ProfileFile.h"
#include "engine/ZovEngine.h"
#include "engine/ZovTypes.h"
#include "sys/Text.h"
#include "sys/TextUtils.h"

namespace {

// The number in a name such as "TOPIC_12" after `prefix`, or -1.
int NumberAfter(std::u16string_view name, std::u16string_view prefix) {
  // The bare prefix, such as "TOPIC_" alone, gives -1, so it is never read as number 0.
  if (!StartsWithText(name, prefix) || name.size() == prefix.size()) return -1;
  int n = 0;
  for (char16_t c : name.substr(prefix.size())) {
    // "TOPIC_1a" gives -1. Refusing to go on once n passes 100000000 keeps the next n*10+9 within
    // int.
    if (c < u'0' || c > u'9' || n > 100000000) return -1;
    n = n * 10 + (c - u'0');
  }
  return n;
}

std::u16string Quoted(std::u16string_view text) { return u"'" + std::u16string(text) + u"'"; }

class Linter {
 public:
  explicit Linter(const ProfileFile& db) : db_(db) {}

  std::vector<TopicLintProblem> Run() {
    CheckGlobal();
    int loaded = CheckNumbering();
    // Only sections TOPIC_0 up to TOPIC_(loaded-1) get their keys checked.
    for (int i = 0; i < loaded; ++i) CheckTopic(u"TOPIC_" + IntToText(i));
    return std::move(problems_);
  }

 private:
  void Add(std::u16string section, std::u16string key, std::u16string message) {
    problems_.push_back({std::move(section), std::move(key), std::move(message)});
  }

  void CheckGlobal() {
    auto magic = db_.Read(u"GLOBAL", u"MAGICWORD");
    if (!magic || !SameText(*magic, u"ZOV"))
      Add(u"GLOBAL", u"MAGICWORD", magic ? u"is " + Quoted(*magic) + u", not ZOV: nothing is loaded"
                                         : u"missing: the file is not a topic database and nothing is loaded");
    auto date = db_.Read(u"GLOBAL", u"DATETIME");
    // A missing DATETIME is not reported, because LoadTopics then falls back to its own default
    // date.
    if (date && !ParseTopicDate(*date))
      Add(u"GLOBAL", u"DATETIME", Quoted(*date) + u" is not a m/d/YYYY date: loading fails");
  }

  // Topics load from TOPIC_0 up to the first section without a NAME; later sections are never read.
  int CheckNumbering() {
    int loaded = 0;
    while (!db_.ReadString(u"TOPIC_" + IntToText(loaded), u"NAME", u"").empty()) ++loaded;
    for (const auto& section : db_.SectionNames()) {
      int n = NumberAfter(section, u"TOPIC_");
      // In that example TOPIC_3 is reported. TOPIC_2 is the gap itself (n equals loaded), and
      // names without a number give -1, so neither is reported.
      if (n > loaded)
        Add(section, u"NAME",
            u"never loaded: the topics end at TOPIC_" + IntToText(loaded) + u", which has no NAME");
    }
    return loaded;
  }

  // Numbered keys (LOCATION_n, REGITEM_n) count from 0 up to the first missing or empty one.
  int CheckNumberedKeys(const std::u16string& section, std::u16string_view prefix) {
    int count = 0;
    while (!db_.ReadString(section, std::u16string(prefix) + IntToText(count), u"").empty()) ++count;
    for (const auto& key : db_.KeyNames(section)) {
      int n = NumberAfter(key, prefix);
      if (n > count)
        Add(section, key, u"ignored: " + std::u16string(prefix) + IntToText(count) + u" is missing or empty");
    }
    return count;
  }

  void CheckTopic(const std::u16string& section) {
    auto category = db_.ReadString(section, u"Category", u"");
    // Empty and unknown text both parse to tcNoCategory; the message tells the two apart.
    if (ParseTopicCategory(category) == tcNoCategory)
      Add(section, u"Category", category.empty() ? u"missing: the topic is in no category"
                                                 : u"unknown category " + Quoted(category));

    auto rule = db_.ReadString(section, u"Rule", u"");
    TextList ruleParts;
    SplitText(rule, u",", ruleParts);
    // The part before the first comma names the rule kind. The empty() checks cover a split that
    // yields no parts.
    if (rule.empty())
      Add(section, u"Rule", u"missing: the topic never matches");
    else if (ParseRuleStyle(ruleParts.empty() ? u"" : ruleParts[0]) == rsNoRule)
      Add(section, u"Rule", u"unknown rule kind " + Quoted(ruleParts.empty() ? u"" : ruleParts[0]));

    int locations = CheckNumberedKeys(section, u"LOCATION_");
    for (int n = 0; n < locations; ++n) {
      std::u16string key = u"LOCATION_" + IntToText(n);
      TextList parts;
      SplitText(db_.ReadString(section, key, u""), u",", parts);
      TLocationStyle kind = parts.empty() ? lsUnknow : ParseLocationStyle(parts[0]);
      if (kind == lsUnknow)
        Add(section, key, u"unknown location kind " + Quoted(parts.empty() ? u"" : parts[0]));
      else if (parts.size() < 2 || Trim(parts[1]).empty())
        Add(section, key, u"location without a path");
    }
    // REGITEM_n keys only have their numbering checked; their count is not used.
    CheckNumberedKeys(section, u"REGITEM_");
  }

  const ProfileFile& db_;
  std::vector<TopicLintProblem> problems_;
};

}  // namespace

std::vector<TopicLintProblem> LintTopicDatabase(const ProfileFile& db) { return Linter(db).Run(); }
