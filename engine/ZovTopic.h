#pragma once
// One topic of the topic database: its key/value lines in file order, looked up by key without regard to
// case (the first line with a key wins), plus the in-memory cured status.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ZovTypes.h"

class ProfileFile;
class ProfileWriter;

struct TZovTopicLine {
  std::u16string Key;
  std::u16string Value;
  bool operator==(const TZovTopicLine&) const = default;
};

class TZovTopic {
 public:
  TZovTopic() = default;

  // Replaces the lines with the entries of section "TOPIC_" + aIdx, as the profile functions read them.
  void Load(const ProfileFile& aIni, int aIdx);
  // Does nothing when Name is empty. Otherwise writes every line into section "TOPIC_" + aIdx: the key
  // unchanged, the value trimmed, upper-cased and enclosed in double quotes.
  void Save(ProfileWriter& aIni, int aIdx) const;
  // Copies the lines and the status.
  void Assign(const TZovTopic& aTopic);

  const std::vector<TZovTopicLine>& ValueList() const { return FValues; }
  void SetValueList(std::vector<TZovTopicLine> lines) { FValues = std::move(lines); }
  // The lines as text, "key=value" each.
  std::vector<std::u16string> Lines() const;

  // Value of the first line with that key; nullopt when no line has it.
  std::optional<std::u16string> FindValue(std::u16string_view key) const;
  // Value of the first line with that key, empty when absent.
  std::u16string Value(std::u16string_view key) const;
  // Replaces the first line with that key, or appends a line.
  void SetValue(std::u16string_view key, std::u16string_view value);

  // Typed reads. A Boolean is a decimal number (0 false, anything else true) or "True"/"False" in any
  // case; an integer is decimal. Any other text counts as absent.
  std::optional<int32_t> IntegerValue(std::u16string_view key) const;
  std::optional<bool> BoolValue(std::u16string_view key) const;

  std::u16string Name() const { return Value(u"NAME"); }
  void SetName(std::u16string_view name) { SetValue(u"NAME", name); }
  TTopicCategory Category() const;  // tcNoCategory when missing or not a category name
  void SetCategory(TTopicCategory category);
  bool Enabled() const { return BoolValue(u"ENABLED").value_or(false); }
  void SetEnabled(bool enabled) { SetValue(u"ENABLED", enabled ? u"-1" : u"0"); }
  TTopicStatus Status() const { return FStatus; }
  void SetStatus(TTopicStatus status) { FStatus = status; }

  std::u16string Rule() const { return Value(u"Rule"); }
  std::u16string RuleCaption() const { return Value(u"Rule_Caption"); }
  std::u16string RootCaption() const { return Value(u"Root_Caption"); }
  std::u16string ExceptOptions() const { return Value(u"EXCEPTOPTIONS"); }
  // Share of the progress bar; the default differs between the scan (50) and the processing total (10).
  int32_t WorkingPercent(int32_t aDefault) const { return IntegerValue(u"WORKINGPERCENT").value_or(aDefault); }
  int32_t FolderDepth() const { return IntegerValue(u"FolderDepth").value_or(-1); }  // negative: no limit
  bool IncludeSubFolder() const { return BoolValue(u"IncludeSubFolder").value_or(false); }
  // The default differs between the key walk (false) and an item's ValueCheck (true).
  bool CheckValues(bool aDefault) const { return BoolValue(u"CHECKVALUES").value_or(aDefault); }
  int32_t Level() const { return IntegerValue(u"LEVEL").value_or(1); }

  // Keys LOCATION_0, LOCATION_1, ... with a non-empty value, up to the first one missing or empty.
  int LocationsCount() const { return NumberedCount(u"LOCATION_"); }
  std::u16string Location(int n) const;
  // Same for REGITEM_0, REGITEM_1, ...
  int RegItemsCount() const { return NumberedCount(u"REGITEM_"); }
  // Values of REGITEM_0 .. REGITEM_(RegItemsCount-1), built anew on every call.
  std::vector<std::u16string> RegItem() const;

 private:
  const TZovTopicLine* Find(std::u16string_view key) const;
  int NumberedCount(std::u16string_view prefix) const;

  std::vector<TZovTopicLine> FValues;
  TTopicStatus FStatus = tsUncured;
};

// "TOPIC_" followed by the decimal index: the section of a topic in the database.
std::u16string TopicSectionName(int aIdx);

// Decimal integer with an optional sign, within 32 bits; nullopt for anything else.
std::optional<int32_t> ParseDecimal(std::u16string_view text);
