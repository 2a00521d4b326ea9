/*
 * Writes scan summaries and scanned items as JSON objects through a chained JsonWriter, giving
 * enumerations by their names. It also formats dates from the settings as ISO text.
 */
#include "app/ScanReport.h"

#include <cmath>

#include "sys/Text.h"

void WriteSummaryJson(JsonWriter& json, const TZovSummary& s) {
  json.BeginObject()
      .Field(u"AllCount", s.AllCount)
      .Field(u"RegistryItemCount", s.RegistryItemCount)
      .Field(u"FileCount", s.FileCount)
      .Field(u"FileSizeCount", s.FileSizeCount)
      .Field(u"MatchedAllCount", s.MatchedAllCount)
      .Field(u"MatchedRegItemCount", s.MatchedRegItemCount)
      .Field(u"MatchedFileCount", s.MatchedFileCount)
      .Field(u"MatchedFileSizeCount", s.MatchedFileSizeCount)
      .EndObject();
}

namespace {
// An enumeration value by name; null for a value without one.
void WriteNameOrNull(JsonWriter& json, std::u16string_view name) {
  // A value without a name becomes JSON null rather than an empty string.
  if (name.empty())
    json.Null();
  else
    json.String(name);
}
}  // namespace

void WriteCategoryJson(JsonWriter& json, TTopicCategory category) { WriteNameOrNull(json, EnumName(category)); }

void WriteScanedItemJson(JsonWriter& json, const TZovScanedItem& item, std::optional<TZovCureStatus> cureStatus) {
  // SID, and Level further down, are widened to int64_t before they are written.
  json.BeginObject().Field(u"SID", int64_t(item.SID)).Field(u"TopicName", item.TopicName);
  json.Key(u"Category");
  WriteCategoryJson(json, item.Category);
  json.Key(u"RuleStyle");
  WriteNameOrNull(json, EnumName(item.RuleStyle));
  // LocationStyle, Reason and CureStatus go through Field directly, so unlike Category and
  // RuleStyle they get no null substitution.
  json.Field(u"RuleParams", item.RuleParams)
      .Field(u"RuleCaption", item.RuleCaption)
      .Field(u"LocationStyle", EnumName(item.LocationStyle))
      .Field(u"ScanedRoot", item.ScanedRoot)
      .Field(u"ScanedPath", item.ScanedPath)
      .Field(u"ScanedSection", item.ScanedSection)
      .Field(u"ScanedName", item.ScanedName)
      .Field(u"ValueCheck", item.ValueCheck)
      .Field(u"Checked", item.Checked)
      .Field(u"Msg", item.ZovResult.Msg)
      .Field(u"Level", int64_t(item.ZovResult.Level))
      .Field(u"Reason", EnumName(item.ZovResult.Reason));
  // Without a cure status the key is left out entirely, not written as null.
  if (cureStatus) json.Field(u"CureStatus", EnumName(*cureStatus));
  json.EndObject();
}

std::u16string IsoDateText(double date) {
  // Days since 1899-12-30 to a civil date (proleptic Gregorian), after H. Hinnant's days_from_civil inverse.
  int64_t z = int64_t(std::floor(date)) - 25569 + 719468;  // 25569: 1970-01-01
  // Rounds the division down for a negative z, where a plain / would round toward zero.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t day = doy - (153 * mp + 2) / 5 + 1;
  // Months are counted from March (mp 0), so mp 10 and 11 are January and February of the next
  // year; that is why the year gets the +1 below.
  int64_t month = mp < 10 ? mp + 3 : mp - 9;
  int64_t year = yoe + era * 400 + (month <= 2);
  // Worked through for 25569: z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, day 1, month
  // 1, year 369 + 1600 + 1 = 1970, giving "1970-01-01".
  return IntToText(year) + u"-" + (month < 10 ? u"0" : u"") + IntToText(month) + u"-" +
         (day < 10 ? u"0" : u"") + IntToText(day);
}
