/*
 * Checks how topic selection turns stored settings into the enabled flag of engine topics. The
 * fixture answers the reader's two callbacks, a boolean and an integer, from one map in which a
 * missing key reads as 0. Add registers an enabled topic with a category and a LEVEL value.
 * LoadZovEngineSettings combines four category switches with the reader, while
 * SelectWholeCategories uses the switches alone.
 */
#include <map>

#include "app/TopicSelection.h"
#include "engine/ZovEngine.h"
#include "support/TestSupport.h"

namespace {

struct SelectionFixture : testing::Test {
  TZovEngine engine;
  std::map<std::u16string, int> values;
  // Both callbacks read the same map; the boolean one is true for any nonzero value.
  TopicSettingsReader reader{[this](std::u16string_view k) { return Get(k) != 0; },
                             [this](std::u16string_view k) { return Get(k); }};

  int Get(std::u16string_view key) {
    auto it = values.find(std::u16string(key));
    return it == values.end() ? 0 : it->second;
  }
  void Add(const char16_t* name, TTopicCategory category, int level) {
    TZovTopic* t = engine.GetTopic(engine.AddTopic(name));
    t->SetCategory(category);
    t->SetValue(u"LEVEL", IntToText(level));
    t->SetEnabled(true);
  }
  bool On(const char16_t* name) { return engine.GetTopicByName(name)->Enabled(); }
};

TEST_F(SelectionFixture, PerTopicSettingsAndProfileLevelsDecide) {
  Add(u"Fonts", tcARegFix, 2);
  Add(u"Help", tcARegFix, 2);
  Add(u"Temp", tcCJunkFile, 2);
  Add(u"Level2", tcDSystemOptimization, 2);
  Add(u"Level3", tcDSystemOptimization, 3);
  Add(u"Net15", tcDSystemOptimization, 15);
  Add(u"Net16", tcDSystemOptimization, 16);
  values = {{u"RegFix.Fonts", 1}, {u"JunkFiles.Temp", 1}, {u"SystemOptimization.CO", 0},
            {u"SystemOptimization.NO", 3}};

  // All four category switches are on, so per-topic settings and profile levels decide.
  LoadZovEngineSettings(engine, {true, true, true, true}, reader);
  EXPECT_TRUE(On(u"Fonts"));
  EXPECT_FALSE(On(u"Help"));  // no setting: the store's default, false
  EXPECT_TRUE(On(u"Temp"));
  EXPECT_TRUE(On(u"Level2"));  // computer profile 0 enables levels up to 2
  EXPECT_FALSE(On(u"Level3"));
  EXPECT_TRUE(On(u"Net15"));  // network profile 3 enables levels up to 15
  EXPECT_FALSE(On(u"Net16"));

  // Raising the computer profile to 1 lets Level3 through, while the first switch set false turns
  // Fonts off although RegFix.Fonts is still 1.
  values[u"SystemOptimization.CO"] = 1;
  LoadZovEngineSettings(engine, {false, true, true, true}, reader);
  EXPECT_FALSE(On(u"Fonts"));  // its category is switched off
  EXPECT_TRUE(On(u"Level3"));
}

TEST_F(SelectionFixture, WholeCategoriesIgnoreTopicSettings) {
  Add(u"Fonts", tcARegFix, 1);
  Add(u"Temp", tcCJunkFile, 1);
  // Only the third switch is on, which covers the junk-file category, so Temp is enabled and Fonts
  // disabled with no reader involved.
  SelectWholeCategories(engine, {false, false, true, false});
  EXPECT_FALSE(On(u"Fonts"));
  EXPECT_TRUE(On(u"Temp"));
}

}  // namespace
