/*
 * Turns stored settings into the engine's topic selection. Each load first disables every topic,
 * then enables per category: the first three by one boolean setting per topic name, the fourth by
 * comparing each topic's level with a profile number.
 */
#include "app/TopicSelection.h"

#include "engine/ZovEngine.h"
#include "sys/TextUtils.h"

namespace {
// Indexed by category minus one; prefix plus topic name gives the setting, e.g. "RegFix." followed
// by the name.
constexpr std::u16string_view kTopicPrefix[3] = {u"RegFix.", u"PrivacySweep.", u"JunkFiles."};
constexpr std::u16string_view kSwitchKey[4] = {u"Switch.RegistryFix", u"Switch.PrivacySweep",
                                               u"Switch.JunkFilesClean", u"Switch.SystemOptimization"};

// Indices that do not parse become -1, and only topics the engine returns as non-null are kept.
std::vector<TZovTopic*> TopicsOf(TZovEngine& engine, TTopicCategory category) {
  TextList indices;
  engine.GetCategoryList(category, &indices);
  std::vector<TZovTopic*> topics;
  for (const auto& index : indices)
    if (TZovTopic* topic = engine.GetTopic(SafeStrToInt(index, -1))) topics.push_back(topic);
  return topics;
}
}  // namespace

void LoadZovEngineSettings(TZovEngine& engine, const std::array<bool, 4>& categoryChecked,
                           const TopicSettingsReader& settings) {
  engine.SetAllEnabled(false);
  for (int c = 1; c <= 3; ++c) {
    auto category = TTopicCategory(c);
    // An unchecked category is disabled as a whole and its per-topic settings are never read.
    if (!categoryChecked[c - 1]) {
      engine.SetTopicEnabledByCategory(category, false);
      continue;
    }
    for (TZovTopic* topic : TopicsOf(engine, category))
      topic->SetEnabled(settings.Bool(std::u16string(kTopicPrefix[c - 1]) + topic->Name()));
  }
  if (!categoryChecked[3]) return;
  int computerProfile = settings.Integer(u"SystemOptimization.CO");
  int networkProfile = settings.Integer(u"SystemOptimization.NO");
  for (TZovTopic* topic : TopicsOf(engine, tcDSystemOptimization)) {
    int level = topic->Level();
    // Levels below 10 use the computer profile, the rest the network profile, each offset from its
    // base: level 5 needs CO >= 3, level 14 needs NO >= 2.
    topic->SetEnabled(level < 10 ? computerProfile >= level - 2 : networkProfile >= level - 12);
  }
}

std::array<bool, 4> CategorySwitches(const TopicSettingsReader& settings) {
  std::array<bool, 4> on{};
  // Read in the same order as categoryChecked is indexed, so the results can be passed straight to
  // the other two functions.
  for (int i = 0; i < 4; ++i) on[i] = settings.Bool(kSwitchKey[i]);
  return on;
}

void SelectWholeCategories(TZovEngine& engine, const std::array<bool, 4>& categoryChecked) {
  engine.SetAllEnabled(false);
  for (int c = 1; c <= 4; ++c) engine.SetTopicEnabledByCategory(TTopicCategory(c), categoryChecked[c - 1]);
}
