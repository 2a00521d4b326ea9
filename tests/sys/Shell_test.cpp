/*
 * Checks the platform-independent shell helpers with literal inputs and exact expected outputs. It
 * covers how a registered browser command and an address are joined into one command line, and how
 * "name=value" lines become mail fields. It also covers which registry value turns Simple MAPI on,
 * using an in-memory registry so no machine state is read.
 */
#include "platform/MemoryRegistry.h"
#include "support/TestSupport.h"
#include "sys/RegStrings.h"
#include "sys/Shell.h"

namespace {

TEST(Shell, BrowserCommandLineKeepsTheAddressOneArgument) {
  struct Case {
    const char16_t* command;
    const char16_t* address;
    const char16_t* expected;
  };
  for (const Case& c : {
           // No "%1": two spaces and the quoted address.
           Case{u"\"C:\\b.exe\"", u"http://x/?a=1", u"\"C:\\b.exe\"  \"http://x/?a=1\""},
           Case{u"\"C:\\b.exe\" -url \"%1\"", u"http://x/", u"\"C:\\b.exe\" -url \"http://x/\""},
           Case{u"\"C:\\b.exe\" %1", u"http://x/", u"\"C:\\b.exe\" \"http://x/\""},  // quoted once, by us
           Case{u"b.exe -- \"url=%1\" %1", u"h", u"b.exe -- \"url=h\" \"h\""},
           // A quote in the address cannot close the argument and start another.
           Case{u"b.exe \"%1\"", u"http://x/\" --evil \"", u"b.exe \"http://x/%22 --evil %22\""},
           Case{u"b.exe %1", u"a\" & calc & \"", u"b.exe \"a%22 & calc & %22\""},
           Case{u"b.exe", u"x\"y", u"b.exe  \"x%22y\""},
           // Trailing backslashes would escape the closing quote.
           Case{u"b.exe %1", u"C:\\help\\", u"b.exe \"C:\\help\\\\\""},
           Case{u"b.exe \"%1\"", u"C:\\h\\\\", u"b.exe \"C:\\h\\\\\\\\\""},
           Case{u"b.exe \"%1 x\"", u"C:\\h\\", u"b.exe \"C:\\h\\ x\""},
           Case{u"b.exe %1 %1", u"a b", u"b.exe \"a b\" \"a b\""},
           Case{u"b.exe %1", u"100%1", u"b.exe \"100%1\""},  // the address is not searched again
       }) {
    std::optional<std::u16string> line = BrowserCommandLine(c.command, c.address);
    ASSERT_TRUE(line.has_value()) << Utf16ToUtf8(c.address);
    EXPECT_EQ(*line, c.expected) << Utf16ToUtf8(c.command) << " with " << Utf16ToUtf8(c.address);
  }
  // A carriage return, line feed, tab or DEL anywhere in the address makes the call return no
  // value at all, not a partly built line.
  for (const char16_t* bad : {u"http://x/\r\nb.exe", u"a\tb", u"a\x7F"}) {
    EXPECT_FALSE(BrowserCommandLine(u"b.exe %1", bad).has_value()) << Utf16ToUtf8(bad);
  }
}

TEST(Shell, MailFields) {
  TMailFields mail = MailFieldsFromLines(
      {u"to=a@b.c", u"subject=Hi", u"body=Text", u"attachment0=C:\\a.txt", u"attachment2=C:\\c.txt"});
  EXPECT_EQ(mail.To, u"a@b.c");
  EXPECT_EQ(mail.Subject, u"Hi");
  EXPECT_EQ(mail.Body, u"Text");
  EXPECT_EQ(mail.Attachments, (TextList{u"C:\\a.txt"}));  // counting stops at the missing number 1
  // Attachments are counted from 0 upward.
  mail = MailFieldsFromLines({u"attachment0=x", u"attachment1=", u"attachment2=z", u"subject=s"});
  EXPECT_EQ(mail.Attachments, (TextList{u"x"}));  // and at an empty one
  EXPECT_EQ(mail.To, u"");
}

TEST(Shell, SimpleMapiOnlyWhenTheMachineEnablesIt) {
  MemoryRegistry reg;
  const char16_t* key = u"SOFTWARE\\Microsoft\\Windows Messaging Subsystem";
  EXPECT_FALSE(SimpleMapiEnabled(reg));
  // Only the exact text "1" enables it: an absent value, an empty one, a leading space or any
  // other word all read as disabled.
  for (const char16_t* value : {u"0", u"", u" 1", u"yes"}) {
    WriteRegString(reg, RegRoot::LocalMachine, key, u"MAPI", value);
    EXPECT_FALSE(SimpleMapiEnabled(reg)) << Utf16ToUtf8(value);
  }
  WriteRegString(reg, RegRoot::LocalMachine, key, u"MAPI", u"1");
  EXPECT_TRUE(SimpleMapiEnabled(reg));
}

}  // namespace
