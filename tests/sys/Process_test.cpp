/*
 * Tests of command-line building: QuoteArgument's rules for spaces, quotes and backslashes, and
 * JoinArguments joining quoted arguments with spaces. In Windows builds the text is parsed back
 * with CommandLineToArgvW, which must return each argument unchanged. FirstInstance is checked as
 * a claim on a name that lasts for the whole process.
 */
#include "support/TestSupport.h"
#include "sys/Process.h"

#ifdef _WIN32
#include "platform/Win32.h"
// after windows.h
#include <shellapi.h>
#endif

namespace {

TEST(Process, QuoteArgument) {
  struct Case {
    const char16_t* argument;
    const char16_t* quoted;
  };
  for (const Case& c : {
           Case{u"plain", u"plain"},
           Case{u"", u"\"\""},
           Case{u"C:\\Program Files\\x.exe", u"\"C:\\Program Files\\x.exe\""},
           Case{u"C:\\dir\\", u"C:\\dir\\"},                       // no quoting needed, backslashes stay
           Case{u"C:\\my dir\\", u"\"C:\\my dir\\\\\""},           // doubled before the closing quote
           Case{u"say \"hi\"", u"\"say \\\"hi\\\"\""},
           Case{u"a\\\"b", u"\"a\\\\\\\"b\""},                     // backslash before a quote: 2n+1
           Case{u"a\\\\b c", u"\"a\\\\b c\""},                     // backslashes elsewhere unchanged
           Case{u"tab\there", u"\"tab\there\""},
       }) {
    EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << Utf16ToUtf8(c.argument);
  }
  EXPECT_EQ(JoinArguments({u"runas", u"C:\\a b\\c.txt", u""}), u"runas \"C:\\a b\\c.txt\" \"\"");
}

#ifdef _WIN32
// The system's own parser must give every argument back unchanged.
TEST(Process, QuotedArgumentsSurviveCommandLineToArgvW) {
  // Shell characters such as %, &, | and <> need no escaping for this parser; only spaces, tabs,
  // quotes and backslashes before quotes matter.
  const TextList arguments = {u"x",          u"",        u"a b",     u"\"",          u"\\",       u"\\\\\"",
                              u"C:\\d x\\",  u"a\\\\b",  u"\"q\" r", u"tab\tend\\", u"%1 & | <>", u"\u00E4 \u4E2D"};
  std::wstring line = L"prog.exe " + WStr(JoinArguments(arguments));
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
  ASSERT_NE(argv, nullptr);
  // One more entry than the arguments, for "prog.exe".
  ASSERT_EQ(size_t(argc), arguments.size() + 1);
  for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(U16(argv[i + 1]), arguments[i]) << i;
  // CommandLineToArgvW returns a single allocation, released here with LocalFree.
  LocalFree(argv);
}
#endif

TEST(Process, FirstInstanceHoldsTheNameForTheProcess) {
  // UniqueToken keeps the name apart from other runs of the same test.
  std::u16string name = u"QuellonTestLock_" + UniqueToken();
  EXPECT_TRUE(FirstInstance(name));
  // The first call keeps holding the name, so a second claim in the same process fails.
  EXPECT_FALSE(FirstInstance(name));
  EXPECT_TRUE(FirstInstance(name + u"_other"));
}

}  // namespace
