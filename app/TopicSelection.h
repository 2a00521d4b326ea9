#pragma once
// Which topics take part in a scan. The interactive selection follows the four category switches and the
// per-topic settings ("RegFix.<name>", "PrivacySweep.<name>", "JunkFiles.<name>") and picks System
// Optimization topics by their LEVEL against the chosen computer ("SystemOptimization.CO") and network
// ("SystemOptimization.NO") profiles. The scheduled selection takes whole categories.
#include <array>
#include <functional>
#include <string_view>

class TZovEngine;

struct TopicSettingsReader {
  std::function<bool(std::u16string_view key)> Bool;
  std::function<int(std::u16string_view key)> Integer;
};

// `categoryChecked[c - 1]` for the categories 1 to 4.
void LoadZovEngineSettings(TZovEngine& engine, const std::array<bool, 4>& categoryChecked,
                           const TopicSettingsReader& settings);

// The category switches as the main window starts with them ("Switch.RegistryFix" ...).
std::array<bool, 4> CategorySwitches(const TopicSettingsReader& settings);

// Every topic of the chosen categories, none of the others.
void SelectWholeCategories(TZovEngine& engine, const std::array<bool, 4>& categoryChecked);
