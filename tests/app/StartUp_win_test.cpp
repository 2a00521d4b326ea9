// Start-up and the instance protocol with real processes: quellon.exe itself and instance_peer.exe,
// which plays a running instance and records what it receives. Needs an X display (Xvfb) for the
// top-level windows; the tests start it when it is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/InstanceProtocol.h"
#include "app/TarnSettings.h"
#include "platform/Win32.h"
#include "support/TestSupport.h"
#include "sys/Process.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kMainClass[] = u"TfrmMain";

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits for a condition with a generous bound: a hang fails the test instead of blocking the run.
bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Sleep(50);
  }
  return true;
}

// A started process; one still running when the test lets go of it is ended.
struct Process {
  UniqueKernelHandle handle;
  DWORD id = 0;
  Process() = default;
  Process(Process&&) = default;
  ~Process() { Kill(); }
  // Exit code, or -1 when it did not end within the bound.
  int Wait(int seconds = 60) {
    if (!handle) return -1;
    if (WaitForSingleObject(handle.get(), DWORD(seconds) * 1000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(handle.get(), &code);
    return int(code);
  }
  void Kill() {
    if (handle && WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(handle.get(), 99);
      WaitForSingleObject(handle.get(), 10000);
    }
  }
};

Process StartPath(const fs::path& program, const std::u16string& parameters) {
  std::wstring path = program.wstring();
  std::wstring commandLine = L"\"" + path + L"\" " + WStr(parameters);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  Process process;
  if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi)) {
    CloseHandle(pi.hThread);
    process.handle.reset(pi.hProcess);
    process.id = pi.dwProcessId;
  }
  return process;
}

// Starts a program of the test's bin folder.
Process Start(const std::wstring& program, const std::u16string& parameters) {
  return StartPath(TestProgramDir() / program, parameters);
}

// The process that owns a window, for waiting on it.
Process ProcessOfWindow(HWND window) {
  Process process;
  GetWindowThreadProcessId(window, &process.id);
  process.handle.reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                   process.id));
  return process;
}

// Top-level windows need an X server under Wine; start the shared Xvfb (a Linux program) if none runs.
// (Wine does not show the server's socket; its lock file is an ordinary file.)
bool EnsureDisplay() {
  wchar_t display[64] = L":77";
  GetEnvironmentVariableW(L"DISPLAY", display, 64);
  std::wstring lock = L"Z:\\tmp\\.X" + std::wstring(display + 1) + L"-lock";
  if (GetFileAttributesW(lock.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  std::string marker = "/tmp/quellon-xvfb-" + Utf16ToUtf8(UniqueToken());
  std::wstring script = fs::path(std::string(QUELLON_SOURCE_DIR) + "/tools/xvfb.sh").wstring();
  std::wstring commandLine = L"bash -c \"'" + script + L"'; touch " + fs::path(marker).wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\bin\\bash", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  fs::path winMarker = fs::path("Z:" + marker).make_preferred();
  bool ready = WaitFor([&] { return fs::exists(winMarker); }, 30);
  std::error_code ec;
  fs::remove(winMarker, ec);
  return ready;
}

class StartUpWin : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    displayReady_ = EnsureDisplay();
    // The programs beside this test read the same constant and user files.
    TTarnSettings& settings = GlobalSettings();
    appId_ = settings.GetSettingInteger(u"App.ID");
    guid_ = settings.GetSettingString(u"App.GUID");
    debugLog_ = fs::path(settings.UserDataPath() + u"debug.log");
    debugEnabledBefore_ = settings.GetSettingString(u"Debug.Enabled");
    settings.SetSettingBool(u"Debug.Enabled", true);
  }
  static void TearDownTestSuite() { GlobalSettings().SetSettingstring(u"Debug.Enabled", debugEnabledBefore_); }

  void SetUp() override {
    ASSERT_TRUE(displayReady_) << "no X display for top-level windows";
    ASSERT_EQ(FindRunningInstance(kMainClass, appId_), nullptr) << "an instance runs already";
  }
  void TearDown() override {
    // Leave nothing running, whatever failed.
    if (HWND window = FindRunningInstance(kMainClass, appId_)) ProcessOfWindow(window).Kill();
  }

  static std::u16string PeerParameters(const fs::path& record, int appId, const wchar_t* mode) {
    TextList args{U16(record.wstring()), IntToText(appId), guid_, U16(mode)};
    return JoinArguments(args);
  }

  static bool LogHas(const std::u16string& line) {
    return ReadWhole(debugLog_).find(Utf16ToUtf8(line)) != std::string::npos;
  }

  static inline bool displayReady_ = false;
  static inline int appId_ = 0;
  static inline std::u16string guid_;
  static inline fs::path debugLog_;
  static inline std::u16string debugEnabledBefore_;
};

TEST_F(StartUpWin, SecondStartHandsOverItsFileAndTheCloseSwitchEndsTheFirst) {
  const std::u16string token = UniqueToken();
  const std::u16string firstFile = u"Z:\\tmp\\first " + token + u".reg";
  const std::u16string secondFile = u"C:\\dir with spaces\\Dätei 文件 Ωμέγα " + token + u".txt";

  // Each start relaunches itself through "runas" with its first parameter quoted and ends.
  Process launcher = Start(L"quellon.exe", QuoteArgument(firstFile));
  ASSERT_EQ(launcher.Wait(), 0);
  HWND first = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    first = FindRunningInstance(kMainClass, appId_);
    return first && SendToInstance(first, TInstanceMessages::Registered().IfBusy) == 0;
  }));
  Process firstProcess = ProcessOfWindow(first);
  // Its own file reaches it after start-up, without the relaunch marker.
  EXPECT_TRUE(WaitFor([&] { return LogHas(u"Command file: " + firstFile); }));

  Process second = Start(L"quellon.exe", QuoteArgument(secondFile));
  ASSERT_EQ(second.Wait(), 0);
  EXPECT_TRUE(WaitFor([&] { return LogHas(u"Command file: " + secondFile); }));
  // Still one instance: the second start ended after the hand-over.
  EXPECT_EQ(FindRunningInstance(kMainClass, appId_), first);

  Process closer = Start(L"quellon.exe", u"/s");
  ASSERT_EQ(closer.Wait(), 0);
  EXPECT_EQ(firstProcess.Wait(), 0);
  EXPECT_EQ(FindRunningInstance(kMainClass, appId_), nullptr);
}

TEST_F(StartUpWin, SecondStartTalksToTheRunningInstance) {
  struct Case {
    const char* name;
    const wchar_t* mode;
    bool sameProgram;
    std::u16string parameters;
    std::vector<std::string> expected;
  } cases[] = {
      // Still starting: not brought to front, but the file is handed over.
      {"busy", L"busy", true, u"runas \"C:\\a b\\x.txt\"",
       {"ready", "GetAppID", "IfBusy", "GetAppID", "CmdFile C:\\a b\\x.txt"}},
      {"idle", L"idle", true, u"runas \"C:\\a b\\x.txt\"",
       {"ready", "GetAppID", "IfBusy", "BringtoFront", "GetAppID", "CmdFile C:\\a b\\x.txt"}},
      // A switch first: no file to hand over.
      {"switch first", L"idle", true, u"runas /d", {"ready", "GetAppID", "IfBusy", "BringtoFront"}},
      // A window of the same class answering another number belongs to another program.
      {"another program", L"idle", false, u"runas x.txt", {"ready", "GetAppID", "GetAppID"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fs::path record = dir.Path() / "record.txt";
    int peerId = c.sameProgram ? appId_ : appId_ + 1;
    Process peer = Start(L"instance_peer.exe", PeerParameters(record, peerId, c.mode));
    ASSERT_TRUE(WaitFor([&] { return ReadWhole(record).find("ready") != std::string::npos; }));
    Process second = Start(L"quellon.exe", c.parameters);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_TRUE(CloseRunningInstance(kMainClass, peerId));
    EXPECT_EQ(peer.Wait(), 0);
    // The test's own close request follows what the second start sent.
    std::string expected;
    for (const auto& line : c.expected) expected += line + "\n";
    expected += "GetAppID\nCloseApp\nended\n";
    EXPECT_EQ(ReadWhole(record), expected);
  }
}

TEST_F(StartUpWin, HungInstanceDoesNotHangASecondStart) {
  ScratchDir dir;
  fs::path record = dir.Path() / "record.txt";
  Process peer = Start(L"instance_peer.exe", PeerParameters(record, appId_, L"hang"));
  ASSERT_TRUE(WaitFor([&] { return ReadWhole(record).find("ready") != std::string::npos; }));
  Process second = Start(L"quellon.exe", u"runas x.txt");
  EXPECT_EQ(second.Wait(), 0);  // the protocol's sends give up instead of waiting for ever
  peer.Kill();
}

TEST_F(StartUpWin, SwitchesThatOnlyExit) {
  for (const char16_t* parameters : {u"runas /i", u"runas /U", u"runas /s", u"runas -S"}) {
    SCOPED_TRACE(Utf16ToUtf8(parameters));
    Process p = Start(L"quellon.exe", parameters);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_EQ(FindRunningInstance(kMainClass, appId_), nullptr);
  }
}

// Without the System Restore library the program shows why and ends with 1, before any main window. A
// copy of the program under its own name gets Wine's per-program override that disables the library.
TEST_F(StartUpWin, DoesNotStartWithoutTheSystemRestoreLibrary) {
  ScratchDir dir;
  const std::wstring exeName = L"quellon_nosr_" + WStr(UniqueToken()) + L".exe";
  fs::path exe = dir.Path() / exeName;
  fs::copy_file(TestProgramDir() / L"quellon.exe", exe);
  const std::wstring overrideKey = L"Software\\Wine\\AppDefaults\\" + exeName;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (overrideKey + L"\\DllOverrides").c_str(), L"srclient", REG_SZ, L"",
                            sizeof(wchar_t)),
            ERROR_SUCCESS);
  struct RemoveOverride {
    std::wstring key;
    ~RemoveOverride() { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }
  } removeOverride{overrideKey};

  Process p = StartPath(exe, u"");
  ASSERT_TRUE(p.handle);
  struct Search {
    DWORD pid;
    HWND dialog = nullptr;
  } search{p.id};
  bool shown = WaitFor([&] {
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
          auto* s = reinterpret_cast<Search*>(context);
          DWORD pid = 0;
          GetWindowThreadProcessId(window, &pid);
          wchar_t name[64] = {};
          GetClassNameW(window, name, 64);
          if (pid == s->pid && std::wstring(name) == L"#32770") s->dialog = window;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.dialog != nullptr || WaitForSingleObject(p.handle.get(), 0) == WAIT_OBJECT_0;
  });
  ASSERT_TRUE(shown);
  ASSERT_NE(search.dialog, nullptr) << "ended without the notice";
  wchar_t text[256] = {};
  GetDlgItemTextW(search.dialog, 0xFFFF, text, 256);
  EXPECT_EQ(U16(text), u"System Restore Interface Not Present.");
  EXPECT_EQ(FindRunningInstance(kMainClass, appId_), nullptr);
  PostMessageW(search.dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(p.Wait(), 1);
}

}  // namespace
