#pragma once
// The machine-readable form of scan and cure results: every field by its name, enumerations by name.
#include <optional>

#include "engine/ZovTypes.h"
#include "sys/Json.h"

void WriteSummaryJson(JsonWriter& json, const TZovSummary& summary);
// The item's fields; `cureStatus` adds "CureStatus" when the item went through a cure.
void WriteScanedItemJson(JsonWriter& json, const TZovScanedItem& item, std::optional<TZovCureStatus> cureStatus);
// A category written by name, or null when it is outside the enumeration.
void WriteCategoryJson(JsonWriter& json, TTopicCategory category);
// A date (days since 1899-12-30, the fraction ignored) as "YYYY-MM-DD".
std::u16string IsoDateText(double date);
