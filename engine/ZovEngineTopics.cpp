// The topic-list half of the scan engine.
#include <chrono>
#include <ctime>

#include "engine/ProfileFile.h"
#include "engine/ZovEngine.h"
#include "platform/Clock.h"
#include "sys/Text.h"

namespace {

// Day 0 of TDateTime, so 12/31/1899 is 1 and 1/1/1900 is 2.
constexpr std::chrono::sys_days kDateEpoch = std::chrono::sys_days(std::chrono::year(1899) / 12 / 30);

std::optional<int> Digits(std::u16string_view text, size_t maxDigits) {
  // Empty parts and parts longer than maxDigits fail. At most four digits are allowed, so value
  // cannot overflow.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return value;
}

int CurrentYear() { return LocalCalendarNow().tm_year + 1900; }

}  // namespace

std::optional<TDateTime> ParseTopicDate(std::u16string_view text) {
  TextList parts;
  SplitText(Trim(text), u"/", parts);
  // Exactly three parts: "5/31/2010" passes, while "5/31" and "5/31/2010/1" fail.
  if (parts.size() != 3) return std::nullopt;
  auto month = Digits(parts[0], 2);
  auto day = Digits(parts[1], 2);
  auto year = Digits(parts[2], 4);
  if (!month || !day || !year) return std::nullopt;
  int y = *year;
  // Only one- and two-digit years are adjusted; "010" and "0010" both mean the year 10.
  if (parts[2].size() <= 2) {
    // Two-digit years: the century that puts the year within 50 years before today or later.
    int pivot = CurrentYear() - 50;
    // Say the pivot is 1975: "10" first becomes 1910, which is below the pivot, so it becomes
    // 2010; "80" becomes 1980 and stays there.
    y += pivot / 100 * 100;
    if (y < pivot) y += 100;
  }
  // Year 0, from "0000", is refused.
  if (y < 1) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(unsigned(*month)),
                                   std::chrono::day(unsigned(*day))};
  // ok() refuses month 13, day 31 in a 30-day month and February 29 outside leap years.
  if (!date.ok()) return std::nullopt;
  return TDateTime((std::chrono::sys_days(date) - kDateEpoch).count());
}

std::u16string FormatTopicDate(TDateTime date) {
  // Converts back by adding whole days to the epoch. The text has no leading zeros: 2 gives
  // "1/1/1900".
  auto days = std::chrono::days(int64_t(date));
  std::chrono::year_month_day ymd(kDateEpoch + days);
  return IntToText(unsigned(ymd.month())) + u"/" + IntToText(unsigned(ymd.day())) + u"/" +
         IntToText(int(ymd.year()));
}

TDateTime TodayDate() {
  const std::tm local = LocalCalendarNow();
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
  std::chrono::year_month_day date{std::chrono::year(local.tm_year + 1900), std::chrono::month(local.tm_mon + 1),
                                   std::chrono::day(local.tm_mday)};
  return TDateTime((std::chrono::sys_days(date) - kDateEpoch).count());
}

TZovTopic* TZovEngine::GetTopic(int aIndex) const {
  if (aIndex < 0 || aIndex >= TopicCount()) return nullptr;
  return FTopicList[aIndex].get();
}

TZovTopic* TZovEngine::GetTopicByName(std::u16string_view aName) const {
  for (const auto& topic : FTopicList)
    if (SameText(topic->Name(), aName)) return topic.get();
  return nullptr;
}

int TZovEngine::AddTopic(std::u16string_view aName) {
  auto topic = std::make_unique<TZovTopic>();
  // A new topic has only its NAME; its other keys are absent.
  topic->SetValueList({{u"NAME", std::u16string(aName)}});
  FTopicList.push_back(std::move(topic));
  return TopicCount() - 1;
}

void TZovEngine::DeleteTopic(int aIndex) {
  if (aIndex < 0 || aIndex >= TopicCount()) return;
  FTopicList.erase(FTopicList.begin() + aIndex);
}

void TZovEngine::SetTopicEnabled(int aIndex, bool aEnabled) {
  if (TZovTopic* topic = GetTopic(aIndex)) topic->SetEnabled(aEnabled);
}

void TZovEngine::SetAllEnabled(bool aEnabled) {
  for (auto& topic : FTopicList) topic->SetEnabled(aEnabled);
}

void TZovEngine::SetTopicEnabledByName(std::u16string_view aName, bool aEnabled) {
  if (TZovTopic* topic = GetTopicByName(aName)) topic->SetEnabled(aEnabled);
}

void TZovEngine::SetTopicEnabledByCategory(TTopicCategory aCategory, bool aEnabled) {
  for (auto& topic : FTopicList)
    if (topic->Category() == aCategory) topic->SetEnabled(aEnabled);
}

int TZovEngine::GetCategoryList(TTopicCategory aCategory, TextList* aList) const {
  if (!aList) return 0;
  int added = 0;
  for (int i = 0; i < TopicCount(); ++i) {
    if (FTopicList[i]->Category() != aCategory) continue;
    // The indices refer to the current order, so sorting or deleting later makes them stale.
    aList->push_back(IntToText(i));
    ++added;
  }
  return added;
}

int TZovEngine::GetRootList(TTopicCategory aCategory, TextList* aList) const {
  if (!aList) return 0;
  int added = 0;
  for (const auto& topic : FTopicList) {
    if (topic->Category() != aCategory) continue;
    std::u16string root = topic->RootCaption();
    bool known = false;
    // Entries already in aList before the call also block duplicates. Each search runs through the
    // whole list.
    for (const auto& entry : *aList)
      if (SameText(entry, root)) {
        known = true;
        break;
      }
    if (known) continue;
    aList->push_back(std::move(root));
    ++added;
  }
  return added;
}

int TZovEngine::GetChildList(TTopicCategory aCategory, std::u16string_view aRoot,
                             std::vector<TZovTopicRef>* aList) const {
  if (!aList) return 0;
  int added = 0;
  for (const auto& topic : FTopicList) {
    if (topic->Category() != aCategory || !SameText(topic->RootCaption(), aRoot)) continue;
    aList->push_back({topic->RuleCaption(), topic.get()});
    ++added;
  }
  return added;
}

void TZovEngine::SortByCategory() {
  // The exchange procedure exactly as the selection lists and scans expect its (unstable) order; the
  // keys are computed once so that large lists sort quickly.
  std::vector<int> keys;
  keys.reserve(FTopicList.size());
  for (const auto& topic : FTopicList) {
    TTopicCategory c = topic->Category();
    // Every category past tcDSystemOptimization shares key 127 and sorts after all the others.
    keys.push_back(c <= tcDSystemOptimization ? int(c) : 127);
  }
  // For each i from the end, any earlier topic with a larger key is swapped into place i, so place
  // i ends up with the largest key of 0..i. The keys swap together with the topics to stay paired.
  // Keys [2,1,0] become [0,1,2] after the first pass.
  for (int i = TopicCount() - 1; i >= 1; --i) {
    for (int j = 0; j <= i - 1; ++j) {
      if (keys[j] > keys[i]) {
        std::swap(keys[j], keys[i]);
        std::swap(FTopicList[j], FTopicList[i]);
      }
    }
  }
}

void TZovEngine::ResetStatus() {
  for (auto& topic : FTopicList) topic->SetStatus(tsUncured);
}

void TZovEngine::TopicCured(const std::u16string& aTopicName, TTopicStatus aStatus) {
  if (TZovTopic* topic = GetTopicByName(aTopicName)) topic->SetStatus(aStatus);
}

void TZovEngine::LoadTopics(const std::u16string& aFileName) {
  // Zeroed first, so it reads 0 after a missing file or a wrong magic word, even though the old
  // list stays.
  FMaxProcessingCount = 0;
  auto bytes = ReadWholeFile(aFileName);
  if (!bytes) return;
  ProfileFile ini = ProfileFile::FromBytes(*bytes);
  if (!SameText(ini.ReadString(u"GLOBAL", u"MAGICWORD", u""), u"ZOV")) return;
  // A missing DATETIME takes this default, so only a value that is present but malformed throws.
  std::u16string dateText = ini.ReadString(u"GLOBAL", u"DATETIME", u"5/31/2010");
  auto date = ParseTopicDate(dateText);
  if (!date)
    throw ETopicDatabaseError("'" + Utf16ToUtf8(dateText) + "' is not a valid date (DATETIME of " +
                              Utf16ToUtf8(aFileName) + ")");
  // The date is checked before the list is cleared, so a throw leaves the old topics in place.
  FTopicDateTime = *date;

  FTopicList.clear();
  for (int n = 0;; ++n) {
    auto name = ini.Read(TopicSectionName(n), u"NAME");
    // Loading stops at the first missing or empty NAME; sections after that gap are never read.
    if (!name || name->empty()) break;
    auto topic = std::make_unique<TZovTopic>();
    topic->Load(ini, n);
    // A topic without its own value adds 10 to the progress maximum.
    FMaxProcessingCount += topic->WorkingPercent(10);
    FTopicList.push_back(std::move(topic));
  }
  // The event is raised only when at least one topic was read.
  if (!FTopicList.empty() && OnTopicLoaded) OnTopicLoaded(this);
}

void TZovEngine::SaveTopics(const std::u16string& aFileName) {
  FMaxProcessingCount = 0;
  // An existing file makes the save return silently, with neither a write nor an exception.
  if (FileExistsAt(aFileName)) return;
  ProfileWriter ini;
  ini.WriteString(u"GLOBAL", u"MAGICWORD", u"ZOV");
  ini.WriteString(u"GLOBAL", u"DATETIME", FormatTopicDate(TodayDate()));
  // Each topic is saved under its position, so the file numbers topics from TOPIC_0 with no gaps,
  // as LoadTopics requires.
  for (int i = 0; i < TopicCount(); ++i) FTopicList[i]->Save(ini, i);
  if (!WriteWholeFile(aFileName, ini.Bytes()))
    throw ETopicDatabaseError("Unable to write to " + Utf16ToUtf8(aFileName));
}
