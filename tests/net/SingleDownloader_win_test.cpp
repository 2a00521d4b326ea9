// Transfers against a real HTTP server (tests/support/httpserver.py) on port 80 of a loopback address.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/SingleDownloader.h"
#include "platform/MessagePump.h"
#include "platform/Win32.h"

#include <wininet.h>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A missing file gives an empty string, which the readiness loop below takes as "not yet written".
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string FileBytes(size_t size) {
  std::string bytes(size, '\0');
  // A fixed byte pattern 3, 10, 17, ..., wrapping modulo 251. The downloaded file must equal it
  // byte for byte.
  for (size_t i = 0; i < size; i++) bytes[i] = char((i * 7 + 3) % 251);
  return bytes;
}

// The Linux-side server, started once for this test program. Wine starts Linux programs directly; the
// server detaches from our output and ends itself on /shutdown or when this process is gone.
class HttpTestServer {
 public:
  // Built on first use and shared by every test in this program.
  static HttpTestServer& Get() {
    static HttpTestServer server;
    return server;
  }
  // The address is kept only once the server has written it, so an empty one means the start
  // failed, and Problem says why.
  bool Ready() const { return !address_.empty(); }
  const std::string& Problem() const { return problem_; }
  std::u16string Url(std::u16string_view path) const { return u"http://" + Utf8ToUtf16(address_) + std::u16string(path); }
  std::u16string Host() const { return Utf8ToUtf16(address_); }

  // Asks the server to end with a GET of /shutdown and ignores the answer. It then clears the
  // address, so the second call, from TearDownTestSuite and then the destructor, returns at once.
  void Stop() {
    if (!Ready()) return;
    UniqueInternet net(InternetOpenW(L"QuellonTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    UniqueInternet url(InternetOpenUrlW(net.get(), WStr(Url(u"/shutdown")).c_str(), nullptr, 0,
                                        INTERNET_FLAG_RELOAD, 0));
    address_.clear();
    RemoveTree(runDir_);
  }

 private:
  // Traits for UniqueHandle: a null HINTERNET is invalid, and a live one is closed with
  // InternetCloseHandle.
  struct InternetTraits {
    using Handle = HINTERNET;
    static HINTERNET Invalid() { return nullptr; }
    static void Close(HINTERNET h) { InternetCloseHandle(h); }
  };
  using UniqueInternet = UniqueHandle<InternetTraits>;

  HttpTestServer() {
    // The run folder is made under /tmp with a unique token and reached from Windows through the
    // Z: drive; make_preferred turns its slashes into backslashes.
    std::string runDir = "/tmp/quellon-httpd-" + Utf16ToUtf8(UniqueToken());
    fs::path winRunDir = fs::path("Z:" + runDir).make_preferred();
    runDir_ = winRunDir;
    fs::create_directories(winRunDir);
    std::wstring script = fs::path(std::string(QUELLON_SOURCE_DIR) + "/tests/support/httpserver.py").wstring();
    std::wstring command = L"python3 \"" + script + L"\" \"" + fs::path(runDir).wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // python3 is started by its Linux path seen through Z:, with the script and the run folder as
    // arguments. Both handles are closed at once, because the process is never waited for.
    if (!CreateProcessW(L"Z:\\usr\\bin\\python3", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi)) {
      problem_ = "cannot start python3, error " + std::to_string(GetLastError());
      return;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Readiness: the server writes its address once it listens. Bounded, so a broken server fails the
    // tests instead of hanging them.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      // The address file is polled every 50 ms. Its content, taken as is, becomes the host of
      // every URL.
      std::string address = ReadWhole(winRunDir / "address");
      if (!address.empty()) {
        address_ = address;
        return;
      }
      Sleep(50);
    }
    // On timeout, the server's own log goes into the problem text that SetUp prints.
    problem_ = "server did not start; its log: " + ReadWhole(winRunDir / "server.log");
  }
  ~HttpTestServer() { Stop(); }

  std::string address_;
  std::string problem_;
  fs::path runDir_;
};

class SingleDownloaderWin : public testing::Test {
 protected:
  static void TearDownTestSuite() { HttpTestServer::Get().Stop(); }

  void SetUp() override {
    // Each test stops here with the server's problem text if the server never became ready.
    ASSERT_TRUE(server().Ready()) << server().Problem();
    ui_ = CreateWin32UiDispatcher();
    // Workers already alive count in the baseline, so TearDown waits only for those this test
    // started.
    baseline_ = TSingleDownloaderThread::LiveCount();
  }
  void TearDown() override {
    // Every worker, aborted ones too, must come to an end.
    EXPECT_TRUE(PumpUntil([&] { return TSingleDownloaderThread::LiveCount() == baseline_; }));
  }

  HttpTestServer& server() { return HttpTestServer::Get(); }

  // Runs the message loop until `done` holds; false after a generous bound (a hang, not a timing).
  bool PumpUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // done is checked before each pump, so a condition that already holds returns without pumping.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      ProcessUiMessages();
    }
    return true;
  }

  // Records every event of a component.
  struct Recorder {
    int done = 0, errors = 0;
    std::u16string text, fileName;
    int64_t fileSize = -1;
    std::vector<std::pair<int64_t, int64_t>> progress;
    std::vector<std::u16string> log;
    // The log is the one record kept under a lock, and the log test holds logLock while reading
    // it.
    std::mutex logLock;
    // Done and error events added together; tests wait on this rather than on one kind.
    int Ended() const { return done + errors; }
    void Attach(TSingleDownloader& d) {
      d.OnDoneString = [this, &d](TSingleDownloader* sender, const std::u16string& s) {
        EXPECT_EQ(sender, &d);
        text = s;
        done++;
      };
      d.OnDoneFile = [this](TSingleDownloader*, const std::u16string& name, int64_t size) {
        fileName = name;
        fileSize = size;
        done++;
      };
      d.OnError = [this](TSingleDownloader*) { errors++; };
      d.OnProgress = [this](TSingleDownloader*, int64_t total, int64_t readed) {
        progress.emplace_back(total, readed);
      };
      d.OnLog = [this](const std::u16string& line) {
        std::lock_guard<std::mutex> lock(logLock);
        log.push_back(line);
      };
    }
  };

  std::unique_ptr<UiDispatcher> ui_;
  int baseline_ = 0;
};

TEST_F(SingleDownloaderWin, TextInEachCharset) {
  struct Case {
    const char16_t* path;
    THttpCharset charset;
    std::u16string expected;
  } cases[] = {
      {u"/text/ansi", THttpCharset::KAnsi, u"Grüße 1€"},
      {u"/text/utf8", THttpCharset::KUTF8, u"Grüße 1€ ✓ 日本"},
      {u"/text/utf16", THttpCharset::KUnicode, u"Grüße 1€ ✓ 日本"},  // the odd last byte is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    TSingleDownloader d(*ui_);
    Recorder r;
    r.Attach(d);
    d.URL = server().Url(c.path);
    d.HttpCharset = c.charset;
    d.GetString();
    // GetString returns with the transfer still running; results arrive through the message loop.
    EXPECT_TRUE(d.Busy());
    ASSERT_TRUE(PumpUntil([&] { return r.Ended() > 0; }));
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.text, c.expected);
    EXPECT_TRUE(d.LastResult());
    EXPECT_FALSE(d.Busy());
  }
}

TEST_F(SingleDownloaderWin, LogsTheAddressPartsAndTheRequest) {
  TSingleDownloader d(*ui_);
  Recorder r;
  r.Attach(d);
  d.URL = server().Url(u"/text/ansi");
  d.GetString();
  ASSERT_TRUE(PumpUntil([&] { return r.Ended() > 0; }));
  std::lock_guard<std::mutex> lock(r.logLock);
  // The expected order is the full URL, the host, the path, the method, then the opened request.
  EXPECT_EQ(r.log, (std::vector<std::u16string>{u"ParseURL: " + d.URL, u"ParseURL: " + server().Host(),
                                                u"ParseURL: /text/ansi", u"GET", u"HttpOpenRequest ok!"}));
}

TEST_F(SingleDownloaderWin, AddressWithoutSchemeAndRequestSettings) {
  // Sent headers come back in the body of /echo.
  struct Case {
    const char* name;
    bool withScheme;
    std::u16string accept, agent, referer;
    std::vector<std::string> expected;
  } cases[] = {
      {"defaults", true, u"*/*", u"", u"", {"GET /echo HTTP/1.0", "Accept: */*"}},
      {"no scheme, empty accept, agent and referrer", false, u"", u"QuellonTest/1", u"http://ref.example/",
       {"GET /echo HTTP/1.0", "Accept: *", "User-Agent: QuellonTest/1", "Referer: http://ref.example/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSingleDownloader d(*ui_);
    Recorder r;
    r.Attach(d);
    // Without a scheme, the address is the host plus the path, and it is fetched as plain http.
    d.URL = c.withScheme ? server().Url(u"/echo") : server().Host() + u"/echo";
    d.AcceptTypes = c.accept;
    d.Agent = c.agent;
    d.Referer = c.referer;
    d.GetString();
    // Settings are copied at start: changing them now has no effect on this transfer.
    d.URL = server().Url(u"/text/ansi");
    d.Agent = u"changed";
    ASSERT_TRUE(PumpUntil([&] { return r.Ended() > 0; }));
    ASSERT_EQ(r.done, 1);
    std::string echo = Utf16ToUtf8(r.text) + "\n";
    // Each expected header must appear as a whole line of the echoed request. "changed" must not
    // appear, which shows that the agent and address read at start were used.
    for (const auto& line : c.expected) EXPECT_NE(echo.find(line + "\n"), std::string::npos) << line << " in\n" << echo;
    EXPECT_EQ(echo.find("changed"), std::string::npos);
  }
}

TEST_F(SingleDownloaderWin, FileTransferReportsProgressPerBlockAndReplacesTheTarget) {
  ScratchDir dir;
  fs::path target = dir.Path() / "sub" / "folder" / "out.bin";  // folders are created
  // Counts sg*.tmp files in the system temp folder; the counts before and after must match.
  auto tempFiles = [] {
    int n = 0;
    for (auto& e : fs::directory_iterator(fs::temp_directory_path())) {
      auto name = e.path().filename().wstring();
      if (name.rfind(L"sg", 0) == 0 && e.path().extension() == L".tmp") n++;
    }
    return n;
  };
  int tempBefore = tempFiles();
  for (size_t size : {size_t(40000), size_t(100)}) {  // the second run replaces a longer file
    SCOPED_TRACE(size);
    TSingleDownloader d(*ui_);
    Recorder r;
    r.Attach(d);
    d.URL = server().Url(u"/file?size=" + IntToText(int64_t(size)));
    d.FileName = U16(target.wstring());
    d.GetFile();
    ASSERT_TRUE(PumpUntil([&] { return r.Ended() > 0; }));
    ASSERT_EQ(r.done, 1);
    EXPECT_EQ(r.fileName, d.FileName);
    EXPECT_EQ(r.fileSize, int64_t(size));
    EXPECT_EQ(ReadWhole(target), FileBytes(size));
    ASSERT_FALSE(r.progress.empty());
    int64_t last = 0;
    // Every report carries the full size as its total. readed grows strictly, by at most one block
    // each time, and ends at the size. A body longer than two blocks must give at least three
    // reports.
    for (auto [total, readed] : r.progress) {
      EXPECT_EQ(total, int64_t(size));
      EXPECT_GT(readed, last);
      EXPECT_LE(readed - last, int64_t(TSingleDownloaderThread::kBlockSize));
      last = readed;
    }
    EXPECT_EQ(last, int64_t(size));
    if (size > 2 * TSingleDownloaderThread::kBlockSize) {
      EXPECT_GE(r.progress.size(), 3u);
    }
  }
  EXPECT_EQ(tempFiles(), tempBefore);  // the temporary file does not stay behind
}

TEST_F(SingleDownloaderWin, ContentLengthRulesAndFailures) {
  struct Case {
    const char* name;
    const char16_t* path;  // nullptr: an address where nothing listens
    bool toFile;
    bool binaryData;
    bool success;
    std::string expected;  // text, or the target file's content afterwards
  } cases[] = {
      {"text without length", u"/nolength", false, false, true, "no length here"},
      {"text without length, binary data", u"/nolength", false, true, false, ""},
      {"empty text", u"/empty", false, false, false, ""},
      {"empty text without length", u"/empty-nolength", false, false, false, ""},
      {"truncated text", u"/truncated", false, false, false, ""},
      {"error page as text", u"/missing", false, false, false, ""},
      {"nothing listening", nullptr, false, false, false, ""},
      {"file without length keeps the old file", u"/nolength", true, false, false, "old"},
      {"file without length, binary data", u"/nolength", true, true, false, "old"},
      {"empty file", u"/empty", true, false, true, ""},
      {"empty file without length", u"/empty-nolength", true, false, true, ""},
      {"truncated file keeps the old file", u"/truncated", true, false, false, "old"},
      {"error page as file", u"/missing", true, false, false, "old"},
  };
  // Each case starts from a target that holds "old", so a failed file transfer can be seen to
  // leave it unchanged.
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path target = dir.Path() / "target.bin";
    WriteWhole(target, "old");
    TSingleDownloader d(*ui_);
    Recorder r;
    r.Attach(d);
    // A case without a path uses an address where nothing listens.
    d.URL = c.path ? server().Url(c.path) : u"http://127.255.0.1/nothing";
    d.BinaryData = c.binaryData;
    d.FileName = U16(target.wstring());
    c.toFile ? d.GetFile() : d.GetString();
    ASSERT_TRUE(PumpUntil([&] { return r.Ended() > 0; }));
    EXPECT_EQ(r.done, c.success ? 1 : 0);
    EXPECT_EQ(r.errors, c.success ? 0 : 1);
    // LastResult must agree with the event that was raised.
    EXPECT_EQ(d.LastResult(), c.success);
    if (c.toFile) {
      EXPECT_EQ(ReadWhole(target), c.expected);
      if (c.success) {
        // Both empty-body cases succeed as files of size 0, while the same bodies fail as text.
        EXPECT_EQ(r.fileSize, 0);
      }
    } else if (c.success) {
      EXPECT_EQ(Utf16ToUtf8(r.text), c.expected);
    }
    // With BinaryData and no length, the body is not read at all.
    if (c.binaryData) {
      EXPECT_TRUE(r.progress.empty());
    }
  }
}

TEST_F(SingleDownloaderWin, WaitThreadReturnsAfterTheEndEvent) {
  TSingleDownloader d(*ui_);
  Recorder r;
  r.Attach(d);
  d.WaitThread = true;
  d.HttpCharset = THttpCharset::KUTF8;
  d.URL = server().Url(u"/text/utf8");
  // WaitThread makes GetString block until the end event, so the results are read without pumping.
  d.GetString();
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.text, u"Grüße 1€ ✓ 日本");
  EXPECT_FALSE(d.Busy());
}

TEST_F(SingleDownloaderWin, SecondStartIsIgnoredAndAbortSilencesTheTransfer) {
  TSingleDownloader d(*ui_);
  Recorder r;
  r.Attach(d);
  d.URL = server().Url(u"/slow");
  d.GetString();
  // Each transfer runs on one worker, so the live count rises by exactly one.
  EXPECT_EQ(TSingleDownloaderThread::LiveCount(), baseline_ + 1);
  d.URL = server().Url(u"/text/ansi");
  d.GetString();  // ignored: one transfer at a time
  d.GetFile();
  EXPECT_EQ(TSingleDownloaderThread::LiveCount(), baseline_ + 1);
  // Abort on the first progress report, from inside the event.
  d.OnProgress = [&](TSingleDownloader*, int64_t total, int64_t readed) {
    r.progress.emplace_back(total, readed);
    d.Abort();
  };
  ASSERT_TRUE(PumpUntil([&] { return !r.progress.empty(); }));
  EXPECT_FALSE(d.Busy());
  EXPECT_TRUE(d.Aborted());
  // /slow reports a total of 1 << 20 = 1048576 bytes.
  EXPECT_EQ(r.progress.front().first, 1 << 20);
  // The detached worker ends on its own; nothing more is raised for it.
  ASSERT_TRUE(PumpUntil([&] { return TSingleDownloaderThread::LiveCount() == baseline_; }));
  // A few extra pumps give any late message the chance to arrive, and none may.
  for (int i = 0; i < 5; i++) ProcessUiMessages();
  EXPECT_EQ(r.progress.size(), 1u);
  EXPECT_EQ(r.Ended(), 0);

  // The component is idle again: the next transfer runs normally.
  d.OnProgress = nullptr;
  d.URL = server().Url(u"/text/ansi");
  d.GetString();
  ASSERT_TRUE(PumpUntil([&] { return r.Ended() > 0; }));
  EXPECT_EQ(r.text, u"Grüße 1€");
  // A new start clears the Aborted flag.
  EXPECT_FALSE(d.Aborted());
}

TEST_F(SingleDownloaderWin, DestroyingTheComponentDuringATransferRaisesNothing) {
  // The recorder outlives the component, so it can still be read after the destructor has run.
  Recorder r;
  {
    TSingleDownloader d(*ui_);
    r.Attach(d);
    d.URL = server().Url(u"/slow");
    d.GetString();
    // The scope ends in the middle of the transfer, after at least one progress report.
    ASSERT_TRUE(PumpUntil([&] { return !r.progress.empty(); }));
  }
  size_t progressSeen = r.progress.size();
  ASSERT_TRUE(PumpUntil([&] { return TSingleDownloaderThread::LiveCount() == baseline_; }));
  EXPECT_EQ(r.progress.size(), progressSeen);
  EXPECT_EQ(r.Ended(), 0);
}

}  // namespace
