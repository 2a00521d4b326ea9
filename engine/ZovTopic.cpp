/*
 * Keeps a topic's lines in a vector in file order and answers every lookup through Find, a linear
 * scan that ignores case and stops at the first matching key. The typed reads share ParseDecimal,
 * and the numbered LOCATION_/REGITEM_ keys are counted by probing 0, 1, 2, and so on until a key
 * is missing or empty.
 */
#include "engine/ZovTopic.h"

#include "engine/ProfileFile.h"
#include "sys/Text.h"

std::u16string TopicSectionName(int aIdx) { return u"TOPIC_" + IntToText(aIdx); }

// Accumulates in 64 bits so that one bound serves both signs. Empty text and a lone sign give
// nullopt. "-2147483648" builds 2147483648, is negated and fits, while "2147483648" is rejected
// after the loop.
std::optional<int32_t> ParseDecimal(std::u16string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    // Stops as soon as the value passes 2^31, so a long run of digits can never overflow the
    // 64-bit accumulator.
    if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return int32_t(value);
}

// Clears first, so a reload replaces the lines rather than adding to them.
void TZovTopic::Load(const ProfileFile& aIni, int aIdx) {
  FValues.clear();
  for (auto& [key, value] : aIni.ReadSectionValues(TopicSectionName(aIdx)))
    FValues.push_back({std::move(key), std::move(value)});
}

void TZovTopic::Save(ProfileWriter& aIni, int aIdx) const {
  if (Name().empty()) return;
  std::u16string section = TopicSectionName(aIdx);
  // Quoted so that a value that itself begins and ends with a quote (a string registry item) reads back
  // with its own quotes.
  for (const auto& line : FValues) aIni.WriteString(section, line.Key, u"\"" + UpperText(Trim(line.Value)) + u"\"");
}

void TZovTopic::Assign(const TZovTopic& aTopic) {
  FValues = aTopic.FValues;
  FStatus = aTopic.FStatus;
}

std::vector<std::u16string> TZovTopic::Lines() const {
  std::vector<std::u16string> lines;
  lines.reserve(FValues.size());
  for (const auto& line : FValues) lines.push_back(line.Key + u"=" + line.Value);
  return lines;
}

const TZovTopicLine* TZovTopic::Find(std::u16string_view key) const {
  for (const auto& line : FValues)
    if (SameText(line.Key, key)) return &line;
  return nullptr;
}

std::optional<std::u16string> TZovTopic::FindValue(std::u16string_view key) const {
  const TZovTopicLine* line = Find(key);
  if (!line) return std::nullopt;
  return line->Value;
}

std::u16string TZovTopic::Value(std::u16string_view key) const {
  const TZovTopicLine* line = Find(key);
  return line ? line->Value : std::u16string();
}

// Only the first line with a matching key changes. A later duplicate line stays in the list, but
// Find never reaches it.
void TZovTopic::SetValue(std::u16string_view key, std::u16string_view value) {
  for (auto& line : FValues) {
    if (SameText(line.Key, key)) {
      line.Value = value;
      return;
    }
  }
  FValues.push_back({std::u16string(key), std::u16string(value)});
}

std::optional<int32_t> TZovTopic::IntegerValue(std::u16string_view key) const {
  const TZovTopicLine* line = Find(key);
  if (!line) return std::nullopt;
  return ParseDecimal(line->Value);
}

// SetEnabled writes "-1", which reads back as true here. Text such as "yes" gives nullopt, so
// Enabled treats it as false.
std::optional<bool> TZovTopic::BoolValue(std::u16string_view key) const {
  const TZovTopicLine* line = Find(key);
  if (!line) return std::nullopt;
  if (SameText(line->Value, u"True")) return true;
  if (SameText(line->Value, u"False")) return false;
  auto number = ParseDecimal(line->Value);
  if (!number) return std::nullopt;
  return *number != 0;
}

TTopicCategory TZovTopic::Category() const { return ParseTopicCategory(Value(u"Category")); }

void TZovTopic::SetCategory(TTopicCategory category) { SetValue(u"Category", EnumName(category)); }

std::u16string TZovTopic::Location(int n) const { return Value(u"LOCATION_" + IntToText(n)); }

// The key buffer is cut back to the prefix on each pass and reused. With LOCATION_0 and LOCATION_1
// set, LOCATION_2 empty and LOCATION_3 set, the count is 2.
int TZovTopic::NumberedCount(std::u16string_view prefix) const {
  int n = 0;
  std::u16string key(prefix);
  for (;; ++n) {
    key.resize(prefix.size());
    key += IntToText(n);
    const TZovTopicLine* line = Find(key);
    if (!line || line->Value.empty()) return n;
  }
}

std::vector<std::u16string> TZovTopic::RegItem() const {
  std::vector<std::u16string> items;
  int count = RegItemsCount();
  items.reserve(count);
  for (int n = 0; n < count; ++n) items.push_back(Value(u"REGITEM_" + IntToText(n)));
  return items;
}
