// A topic is a list of key/value lines read by key without regard to case, first line winning.
#include <gtest/gtest.h>

#include "engine/ZovTopic.h"
#include "support/TestSupport.h"

namespace {
// Builds a standalone topic from lines, the same way the engine test fills the topics it adds.
TZovTopic Topic(std::vector<TZovTopicLine> lines) {
  TZovTopic t;
  t.SetValueList(std::move(lines));
  return t;
}
}  // namespace

TEST(ZovTopic, LookupIgnoresCaseAndTakesTheFirstLine) {
  // Two lines share the NAME key in different case, and reads return the first.
  TZovTopic t = Topic({{u"NAME", u"First"}, {u"name", u"Second"}, {u"Rule", u"rsJunkFile,.tmp"}});
  EXPECT_EQ(t.Name(), u"First");
  EXPECT_EQ(t.Rule(), u"rsJunkFile,.tmp");
  EXPECT_EQ(t.Value(u"RULE"), u"rsJunkFile,.tmp");
  EXPECT_EQ(t.FindValue(u"Missing"), std::nullopt);
  EXPECT_EQ(t.Value(u"Missing"), u"");
  // Lines keeps every line in order, each key as written, duplicates included.
  EXPECT_EQ(t.Lines(), (std::vector<std::u16string>{u"NAME=First", u"name=Second", u"Rule=rsJunkFile,.tmp"}));
  // SetValue rewrites only the first line whose key matches in any case and leaves the later
  // duplicate alone. A key not yet present is appended at the end.
  t.SetValue(u"nAmE", u"Third");
  EXPECT_EQ(t.ValueList()[0].Value, u"Third");
  EXPECT_EQ(t.ValueList()[1].Value, u"Second");
  t.SetValue(u"New", u"v");
  EXPECT_EQ(t.ValueList().back(), (TZovTopicLine{u"New", u"v"}));
}

TEST(ZovTopic, TypedValuesAndTheirDefaults) {
  struct Row {
    const char16_t* text;
    std::optional<bool> boolean;
    std::optional<int32_t> integer;
  };
  // Booleans accept the integer forms, where non-zero is true, and True or False in any case.
  // Integers need an optional sign and decimal digits within int32. For example, "+7" gives 7 and
  // true, while "2147483648" is one past INT32_MAX, so both reads fail.
  const Row rows[] = {
      {u"0", false, 0},          {u"1", true, 1},          {u"-1", true, -1},
      {u"+7", true, 7},          {u"True", true, {}},      {u"fAlSe", false, {}},
      {u"yes", {}, {}},          {u"", {}, {}},            {u"1.5", {}, {}},
      {u"2147483647", true, 2147483647}, {u"-2147483648", true, INT32_MIN},
      {u"2147483648", {}, {}},   {u"-", {}, {}},           {u"$10", {}, {}},
      {u"99999999999999999999", {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(row.text));
    TZovTopic t = Topic({{u"K", row.text}});
    EXPECT_EQ(t.BoolValue(u"k"), row.boolean);
    EXPECT_EQ(t.IntegerValue(u"k"), row.integer);
  }
  // An empty topic yields the defaults; WorkingPercent and CheckValues return the fallback they
  // are given.
  TZovTopic empty;
  EXPECT_FALSE(empty.Enabled());
  EXPECT_EQ(empty.Category(), tcNoCategory);
  EXPECT_EQ(empty.WorkingPercent(50), 50);
  EXPECT_EQ(empty.WorkingPercent(10), 10);
  EXPECT_EQ(empty.FolderDepth(), -1);
  EXPECT_FALSE(empty.IncludeSubFolder());
  EXPECT_FALSE(empty.CheckValues(false));
  EXPECT_TRUE(empty.CheckValues(true));
  EXPECT_EQ(empty.Level(), 1);
  EXPECT_EQ(empty.Status(), tsUncured);
  // Unreadable values fall back to defaults. "tcRegFix" is not a category name, since the listed
  // one is tcARegFix.
  TZovTopic bad = Topic({{u"LEVEL", u"high"}, {u"ENABLED", u"maybe"}, {u"Category", u"tcRegFix"}});
  EXPECT_EQ(bad.Level(), 1);
  EXPECT_FALSE(bad.Enabled());
  EXPECT_EQ(bad.Category(), tcNoCategory);
}

TEST(ZovTopic, WrittenPropertiesUseTheStoredForms) {
  TZovTopic t;
  // ENABLED is stored as -1 or 0 and Category as the enumeration name; reading parses the name in
  // any case.
  t.SetEnabled(true);
  t.SetCategory(tcCJunkFile);
  EXPECT_EQ(t.Value(u"ENABLED"), u"-1");
  EXPECT_EQ(t.Value(u"Category"), u"tcCJunkFile");
  EXPECT_TRUE(t.Enabled());
  EXPECT_EQ(t.Category(), tcCJunkFile);
  t.SetEnabled(false);
  EXPECT_EQ(t.Value(u"enabled"), u"0");
  t.SetValue(u"category", u"TCDSYSTEMOPTIMIZATION");
  EXPECT_EQ(t.Category(), tcDSystemOptimization);
}

TEST(ZovTopic, NumberedKeysCountUpToTheFirstGapOrEmptyValue) {
  // LOCATION_1 is missing, so counting stops after LOCATION_0 and LOCATION_2 is never reached.
  // REGITEM keys are found by number in any case, not by line order, and the empty REGITEM_2 ends
  // the count at 2.
  TZovTopic t = Topic({{u"LOCATION_0", u"lsDisk,@Temp"}, {u"LOCATION_2", u"lsDisk,C:\\"},
                       {u"regitem_1", u"\"b\"=dword:00000001"}, {u"REGITEM_0", u"\"a\"=\"x\""},
                       {u"REGITEM_2", u""}, {u"REGITEM_3", u"\"d\"=\"y\""}});
  EXPECT_EQ(t.LocationsCount(), 1);
  EXPECT_EQ(t.Location(0), u"lsDisk,@Temp");
  EXPECT_EQ(t.RegItemsCount(), 2);
  EXPECT_EQ(t.RegItem(), (std::vector<std::u16string>{u"\"a\"=\"x\"", u"\"b\"=dword:00000001"}));
  EXPECT_EQ(TZovTopic().LocationsCount(), 0);
  EXPECT_TRUE(TZovTopic().RegItem().empty());
}

TEST(ZovTopic, AssignCopiesLinesAndStatus) {
  TZovTopic a = Topic({{u"NAME", u"A"}});
  a.SetStatus(tsCured);
  TZovTopic b = Topic({{u"NAME", u"B"}, {u"X", u"1"}});
  // Assign replaces all of b's lines, its extra X line included, and copies the status. The later
  // rename of a shows that b holds its own copy.
  b.Assign(a);
  EXPECT_EQ(b.Lines(), a.Lines());
  EXPECT_EQ(b.Status(), tsCured);
  a.SetName(u"changed");
  EXPECT_EQ(b.Name(), u"A");
}
