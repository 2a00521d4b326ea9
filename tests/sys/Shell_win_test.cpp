/*
 * Runs the shell helpers against the real Windows API under Wine: launching the registered
 * browser, sending mail through a table of Simple MAPI entry points, loading the system MAPI
 * library and raising windows. The browser test registers a child test program as the HTTP open
 * command, lets OpenURLInBrowser start it, and reads the argument report that program writes to a
 * file. The mail tests pass FakeMapi's function table to SendMailWith, and FakeMapi's static
 * fields record each call for the assertions afterwards. Those fields keep their values between
 * tests, so FakeMapi::Reset runs first in each mail test.
 */
#include <vector>

#include "support/TestSupport.h"
#include "sys/ChildProcess.h"
#include "sys/Files.h"
#include "sys/RegStrings.h"
#include "sys/Windowing.h"

namespace {

// Registers a fake browser (childproc.exe) as the default HTTP command and restores the real one.
class FakeBrowser {
 public:
  // Saves the raw default value, with its type, before any test changes it, so the destructor can
  // put back exactly the same data.
  FakeBrowser() {
    auto key = SystemRegistry().OpenOrCreate(RegRoot::ClassesRoot, kCommandKey);
    if (key) saved_ = key->ReadRaw(u"");
  }
  ~FakeBrowser() {
    auto key = SystemRegistry().OpenOrCreate(RegRoot::ClassesRoot, kCommandKey);
    if (!key) return;
    // When nothing was saved the key had no default value, so it is deleted rather than written
    // empty.
    if (saved_)
      key->WriteRaw(u"", *saved_);
    else
      key->DeleteValue(u"");
  }
  void Register(const std::u16string& command) {
    // This changes the machine-wide HTTP command; the read-back assertion stops the test at once
    // if the write did not take.
    WriteRegString(RegRoot::ClassesRoot, kCommandKey, u"", command);
    ASSERT_EQ(ReadRegString(RegRoot::ClassesRoot, kCommandKey, u"", u""), command);
  }
  static constexpr const char16_t* kCommandKey = u"HTTP\\shell\\open\\command";

 private:
  std::optional<RegRawValue> saved_;
};

TEST(Shell, OpenURLInBrowserGivesAHostileAddressAsOneArgument) {
  ScratchDir dir;
  FakeBrowser browser;
  struct Case {
    const char16_t* tail;  // what follows the report options in the registered command
    const char16_t* address;
    const char16_t* received;
  };
  int n = 0;
  for (const Case& c : {
           Case{u" %1", u"http://x/?a=1&b=2", u"http://x/?a=1&b=2"},
           Case{u" \"%1\"", u"http://x/\" --out C:\\evil \"", u"http://x/%22 --out C:\\evil %22"},
           Case{u"", u"http://x/ \"& calc", u"http://x/ %22& calc"},  // no "%1": appended after two spaces
           Case{u" %1", u"C:\\help dir\\", u"C:\\help dir\\"},
       }) {
    std::u16string out = dir.Text() + u"browser" + IntToText(n++) + u".txt";
    browser.Register(QuoteArgument(ChildProgram()) + u" --out " + QuoteArgument(out) + c.tail);
    ASSERT_TRUE(OpenURLInBrowser(nullptr, c.address));
    ChildReport report = AwaitChildReport(out);
    ASSERT_EQ(report["argc"], u"4") << Utf16ToUtf8(report["cmdline"]);
    EXPECT_EQ(report["arg3"], c.received) << Utf16ToUtf8(report["cmdline"]);
  }
  // A line break in the address makes the call fail before any program is started.
  EXPECT_FALSE(OpenURLInBrowser(nullptr, u"http://x/\r\nother"));
  // A registered command naming a program that does not exist must also make OpenURLInBrowser
  // return false.
  browser.Register(QuoteArgument(dir.Text() + u"no-browser.exe") + u" %1");
  EXPECT_FALSE(OpenURLInBrowser(nullptr, u"http://x/"));
}

// A stand-in mail program: Wine has no Simple MAPI client to compose with.
struct FakeMapi {
  // The fields are static so that the plain WINAPI function pointers handed out by Table can reach
  // them without an object.
  static inline FLAGS logonFlags = 0;
  static inline ULONG logonResult = 0;
  static inline int sendCalls = 0, logoffCalls = 0;
  static inline LHANDLE loggedOff = 0;
  static inline FLAGS sendFlags = 0;
  static inline ULONG recipients = 0, recipClass = 0;
  static inline std::string name, address, subject, body;
  static inline std::vector<std::string> paths, fileNames;
  static inline std::vector<ULONG> positions;
  static inline HWND watched = nullptr;
  static inline bool watchedEnabledDuringSend = true;

  // Reset leaves watched alone; each test that sets it clears it again itself.
  static void Reset() {
    logonFlags = logonResult = 0;
    sendCalls = logoffCalls = 0;
    loggedOff = 0;
    sendFlags = recipients = recipClass = 0;
    name = address = subject = body = "";
    paths.clear();
    fileNames.clear();
    positions.clear();
    watchedEnabledDuringSend = true;
  }
  // Hands out session 77 whatever logonResult is, so SendMail and Logoff can check or record that
  // the same session came back.
  static ULONG WINAPI Logon(ULONG_PTR, LPSTR, LPSTR, FLAGS flags, ULONG, LPLHANDLE session) {
    logonFlags = flags;
    *session = 77;
    return logonResult;
  }
  // A session other than 77 returns 99 with only the call count and flags recorded. Only the first
  // recipient is kept. A null subject or note text is stored as "(none)" so a test can tell an
  // absent field from an empty one.
  static ULONG WINAPI SendMail(LHANDLE session, ULONG_PTR, lpMapiMessage m, FLAGS flags, ULONG) {
    ++sendCalls;
    sendFlags = flags;
    if (session != 77) return 99;
    recipients = m->nRecipCount;
    if (m->nRecipCount) {
      recipClass = m->lpRecips[0].ulRecipClass;
      name = m->lpRecips[0].lpszName;
      address = m->lpRecips[0].lpszAddress;
    }
    subject = m->lpszSubject ? m->lpszSubject : "(none)";
    body = m->lpszNoteText ? m->lpszNoteText : "(none)";
    for (ULONG i = 0; i < m->nFileCount; ++i) {
      paths.push_back(m->lpFiles[i].lpszPathName);
      fileNames.push_back(m->lpFiles[i].lpszFileName);
      positions.push_back(m->lpFiles[i].nPosition);
    }
    // Records whether the owner window was enabled while the send was in progress, which shows
    // whether SendMailWith disabled it around the call.
    if (watched) watchedEnabledDuringSend = IsWindowEnabled(watched);
    return 5;  // handed back to the caller unchanged
  }
  static ULONG WINAPI Logoff(LHANDLE session, ULONG_PTR, FLAGS, ULONG) {
    ++logoffCalls;
    loggedOff = session;
    return 0;
  }
  static TSimpleMapi Table() { return TSimpleMapi{&Logon, &SendMail, &Logoff}; }
};

// Creates a visible top-level STATIC window with no owner; it returns nullptr when no display is
// available, and the tests check that first.
HWND TestWindow(const wchar_t* title) {
  return CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                         nullptr, nullptr);
}

TEST(Shell, SendMailBuildsTheMessageAndDisablesTheWindowsMeanwhile) {
  FakeMapi::Reset();
  HWND window = TestWindow(L"mail owner");
  ASSERT_NE(window, nullptr) << "needs a display (tools/xvfb.sh)";
  FakeMapi::watched = window;
  int notices = 0;
  // Only attachment0 reaches SendMail, because attachment1 is missing and the count stops there.
  // The lambda counts the notices shown on failure.
  int result = SendMailWith(FakeMapi::Table(), window,
                            {u"to=a@b.c", u"subject=Caf\u00E9", u"body=Hello", u"attachment0=C:\\dir\\one.txt",
                             u"attachment2=C:\\two.txt"},
                            [&](HWND) { ++notices; });
  EXPECT_EQ(result, 5);
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(FakeMapi::logonFlags, FLAGS(MAPI_LOGON_UI | MAPI_NEW_SESSION));
  EXPECT_EQ(FakeMapi::sendFlags, FLAGS(MAPI_DIALOG));
  EXPECT_EQ(FakeMapi::recipients, 1u);
  EXPECT_EQ(FakeMapi::recipClass, ULONG(MAPI_TO));
  EXPECT_EQ(FakeMapi::name, "a@b.c");
  // The recipient's display name is the bare address, while the address itself carries the "SMTP:"
  // prefix.
  EXPECT_EQ(FakeMapi::address, "SMTP:a@b.c");
  EXPECT_EQ(FakeMapi::subject, "Caf\xE9");  // ANSI code page
  EXPECT_EQ(FakeMapi::body, "Hello");
  EXPECT_EQ(FakeMapi::paths, (std::vector<std::string>{"C:\\dir\\one.txt"}));
  // The file name passed is the last part of the path.
  EXPECT_EQ(FakeMapi::fileNames, (std::vector<std::string>{"one.txt"}));
  EXPECT_EQ(FakeMapi::positions, (std::vector<ULONG>{ULONG(-1)}));
  // The window was disabled during SendMail and is enabled again afterwards, even though the send
  // returned a non-zero result.
  EXPECT_FALSE(FakeMapi::watchedEnabledDuringSend);
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(FakeMapi::logoffCalls, 1);
  EXPECT_EQ(FakeMapi::loggedOff, LHANDLE(77));

  // Without recipient, subject or body nothing of them is passed.
  FakeMapi::Reset();
  // With no fields at all there is no recipient entry, and the subject and note text are passed as
  // null.
  SendMailWith(FakeMapi::Table(), window, {}, [&](HWND) { ++notices; });
  EXPECT_EQ(FakeMapi::recipients, 0u);
  EXPECT_EQ(FakeMapi::subject, "(none)");
  EXPECT_EQ(FakeMapi::body, "(none)");
  FakeMapi::watched = nullptr;
  DestroyWindow(window);
}

TEST(Shell, SendMailWithoutAMailProgramShowsTheNoticeOnly) {
  FakeMapi::Reset();
  // A non-zero logon result makes SendMailWith return that result and show the notice once with
  // the given parent, without sending or logging off. The handle 0x1234 is only passed through and
  // compared here.
  FakeMapi::logonResult = 1;
  std::vector<HWND> parents;
  HWND parent = HWND(uintptr_t(0x1234));
  EXPECT_EQ(SendMailWith(FakeMapi::Table(), parent, {u"subject=x"}, [&](HWND p) { parents.push_back(p); }), 1);
  EXPECT_EQ(parents, std::vector<HWND>{parent});
  EXPECT_EQ(FakeMapi::sendCalls, 0);
  EXPECT_EQ(FakeMapi::logoffCalls, 0);
}

TEST(Shell, SystemSimpleMapiComesFromMapi32WhenTheMachineEnablesIt) {
  // Wine's prefix sets MAPI=1 and ships a MAPI32.DLL whose logon succeeds without a mail client.
  ASSERT_TRUE(SimpleMapiEnabled(SystemRegistry()));
  const TSimpleMapi& mapi = SystemSimpleMapi();
  HMODULE library = GetModuleHandleW(L"mapi32.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(mapi.Logon), reinterpret_cast<void*>(GetProcAddress(library, "MAPILogon")));
  EXPECT_EQ(reinterpret_cast<void*>(mapi.Logoff), reinterpret_cast<void*>(GetProcAddress(library, "MAPILogoff")));
  LHANDLE session = 0;
  // Logon and Logoff on the real library both return SUCCESS_SUCCESS in this prefix.
  ASSERT_EQ(mapi.Logon(0, nullptr, nullptr, MAPI_NEW_SESSION, 0, &session), ULONG(SUCCESS_SUCCESS));
  EXPECT_EQ(mapi.Logoff(session, 0, 0, 0), ULONG(SUCCESS_SUCCESS));
}

TEST(Shell, TopMostAndForeground) {
  HWND a = TestWindow(L"a"), b = TestWindow(L"b");
  ASSERT_TRUE(a && b) << "needs a display (tools/xvfb.sh)";
  SetWindowTopMost(a, true);
  EXPECT_TRUE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetWindowTopMost(a, false);
  EXPECT_FALSE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);

  // b is made foreground and a is minimized first, so ForceForeground has to restore a and take
  // the foreground from b.
  SetForegroundWindow(b);
  ShowWindow(a, SW_MINIMIZE);
  EXPECT_TRUE(ForceForeground(a));
  EXPECT_FALSE(IsIconic(a));
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_TRUE(ForceForeground(a));  // already there
  DestroyWindow(a);
  DestroyWindow(b);
}

}  // namespace
