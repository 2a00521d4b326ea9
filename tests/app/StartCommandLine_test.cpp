/*
 * Checks how start parameters are read, the parameter text of an elevated relaunch and the
 * debug-mode decision, mostly as case tables under SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "app/StartCommandLine.h"
#include "support/TestSupport.h"

namespace {

TEST(StartCommandLine, SwitchesAnywhereInEitherCase) {
  // "/hh", "--a" and a bare "/" are not two characters long, so only "/D" and "-s" give switches.
  TStartCommandLine line({u"C:\\a b\\file.txt", u"/D", u"-s", u"/hh", u"r", u"--a", u"/"});
  EXPECT_TRUE(line.HasSwitch(u'd'));
  EXPECT_TRUE(line.HasSwitch(u'D'));
  EXPECT_TRUE(line.HasSwitch(u's'));
  // Only "-x" and "/x" are switches.
  EXPECT_FALSE(line.HasSwitch(u'h'));
  EXPECT_FALSE(line.HasSwitch(u'r'));
  EXPECT_FALSE(line.HasSwitch(u'a'));
  EXPECT_FALSE(line.HasSwitch(u'i'));
  EXPECT_FALSE(TStartCommandLine({}).HasSwitch(u'd'));
}

TEST(StartCommandLine, CommandFile) {
  // A first parameter starting with "/" or "-" gives no command file; an exact leading "runas"
  // marks an elevated copy and moves that reading to the second parameter.
  struct Case {
    const char* name;
    TextList params;
    std::u16string file;
    bool elevated;
  } cases[] = {
      {"file first", {u"C:\\a b\\Dätei 文件.txt", u"/h"}, u"C:\\a b\\Dätei 文件.txt", false},
      {"switch first", {u"/d", u"x.txt"}, u"", false},
      {"dash first", {u"-d"}, u"", false},
      {"nothing", {}, u"", false},
      {"elevated copy with a file", {u"runas", u"C:\\f.txt"}, u"C:\\f.txt", true},
      {"elevated copy with a switch", {u"runas", u"/s"}, u"", true},
      {"elevated copy alone", {u"runas"}, u"", true},
      {"elevated copy with an empty parameter", {u"runas", u""}, u"", true},
      {"the marker is case-sensitive", {u"RunAs", u"x"}, u"RunAs", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStartCommandLine line(c.params);
    EXPECT_EQ(line.CommandFile(), c.file);
    EXPECT_EQ(line.IsElevatedCopy(), c.elevated);
  }
}

TEST(StartCommandLine, ElevatedRelaunchPassesTheFirstParameterWhole) {
  // A parameter with a space comes back quoted, one without stays bare; even an empty one keeps
  // the space after "runas".
  EXPECT_EQ(ElevatedRelaunchParameters(u""), u"runas ");
  EXPECT_EQ(ElevatedRelaunchParameters(u"/s"), u"runas /s");
  EXPECT_EQ(ElevatedRelaunchParameters(u"C:\\My Files\\a.reg"), u"runas \"C:\\My Files\\a.reg\"");
}

TEST(StartCommandLine, DebugMode) {
  // The /d switch alone forces debug mode; otherwise the enabled setting or Ctrl+Shift turns it on
  // unless disabled is set.
  struct Case {
    bool dSwitch, enabled, ctrlShift, disabled, expected;
  } cases[] = {
      {false, false, false, false, false}, {true, false, false, false, true},  {false, true, false, false, true},
      {false, false, true, false, true},   {false, true, false, true, false},  {false, false, true, true, false},
      {true, false, false, true, true},    {true, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dSwitch << c.enabled << c.ctrlShift << c.disabled);
    EXPECT_EQ(DecideDebugMode(c.dSwitch, c.enabled, c.ctrlShift, c.disabled), c.expected);
  }
}

}  // namespace
