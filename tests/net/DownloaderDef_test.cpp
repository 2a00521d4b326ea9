/*
 * Checks the address splitter and the body decoder case by case, and, on builds without _WIN32,
 * that a transfer with no HTTP stack still ends. SplitHttpAddress takes secure or plain from a
 * leading scheme in any case and derives the port from that alone. DecodeHttpText turns body bytes
 * into UTF-16 according to the chosen charset.
 */
#include <gtest/gtest.h>

#include <thread>

#include "net/DownloaderDef.h"
#include "net/SingleDownloader.h"
#include "support/TestSupport.h"

namespace {

struct AddressCase {
  const char* name;
  std::u16string url;
  bool secure;
  std::u16string host;
  std::u16string path;
  int port;
};

TEST(SplitHttpAddress, SchemesHostsAndPaths) {
  const AddressCase cases[] = {
      {"plain", u"http://www.example.com/a/b.txt?x=1", false, u"www.example.com", u"/a/b.txt?x=1", 80},
      {"secure", u"https://secure.example.com/upd", true, u"secure.example.com", u"/upd", 443},
      {"scheme in any case", u"HtTpS://H/p", true, u"H", u"/p", 443},
      {"no scheme is plain", u"example.com/x", false, u"example.com", u"/x", 80},
      {"https in the query keeps http", u"http://h/r?u=https://x/", false, u"h", u"/r?u=https://x/", 80},
      {"trailing slash is path", u"http://h/", false, u"h", u"/", 80},
      {"no path asks for the root", u"http://h", false, u"h", u"/", 80},
      {"port is not recognised", u"http://h:8080/p", false, u"h:8080", u"/p", 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THttpAddress a = SplitHttpAddress(c.url);
    EXPECT_EQ(a.Secure, c.secure);
    EXPECT_EQ(a.Host, c.host);
    EXPECT_EQ(a.Path, c.path);
    EXPECT_EQ(a.Port, c.port);
  }
}

TEST(DecodeHttpText, EachCharset) {
  // "Grüße 1€" as the three encodings.
  EXPECT_EQ(DecodeHttpText("Gr\xFC\xDF" "e 1\x80", THttpCharset::KAnsi), u"Grüße 1€");
  EXPECT_EQ(DecodeHttpText("Gr\xC3\xBC\xC3\x9F" "e 1\xE2\x82\xAC", THttpCharset::KUTF8), u"Grüße 1€");
  EXPECT_EQ(DecodeHttpText(std::string("G\0\xFC\0\xAC\x20", 6), THttpCharset::KUnicode), u"Gü€");
  // An odd last byte is dropped.
  EXPECT_EQ(DecodeHttpText(std::string("A\0B", 3), THttpCharset::KUnicode), u"A");
  EXPECT_EQ(DecodeHttpText("", THttpCharset::KUnicode), u"");
  // Surrogate pairs pass through UTF-16 unchanged.
  EXPECT_EQ(DecodeHttpText(std::string("\x3D\xD8\x00\xDE", 4), THttpCharset::KUnicode), u"\U0001F600");
}

#ifndef _WIN32
// Natively there is no HTTP stack: a transfer must still end, with OnError, and WaitThread must return.
TEST(SingleDownloaderNative, TransferWithoutHttpStackEndsInError) {
  // ProcessMessages pumps the queue dispatcher. With WaitThread set, GetString returns only after
  // the end event, so the counts are checked at once.
  QueueDispatcher ui;
  TSingleDownloader d(ui);
  d.ProcessMessages = [&] { ui.Pump(); };
  d.WaitThread = true;
  d.URL = u"http://127.0.0.1/x";
  int errors = 0, done = 0;
  std::vector<std::u16string> log;
  d.OnError = [&](TSingleDownloader* sender) {
    EXPECT_EQ(sender, &d);
    errors++;
  };
  d.OnDoneString = [&](TSingleDownloader*, const std::u16string&) { done++; };
  d.OnLog = [&](const std::u16string& line) { log.push_back(line); };
  d.GetString();
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(d.Busy());
  EXPECT_FALSE(d.LastResult());
  // The URL is split and logged in three parts before the failure.
  EXPECT_EQ(log, (std::vector<std::u16string>{u"ParseURL: http://127.0.0.1/x", u"ParseURL: 127.0.0.1", u"ParseURL: /x"}));
  while (TSingleDownloaderThread::LiveCount() != 0) std::this_thread::yield();
}
#endif

}  // namespace
