/*
 * Carries out the HttpSession steps with WinINet. Open makes the internet handle, Connect uses it
 * to reach host and port, OpenRequest builds a GET on that connection, and the remaining calls
 * work on the request handle. Each step needs the handle that the step before stored, and each
 * handle is released by its UniqueHandle.
 */
#include "net/HttpSession.h"
#include "platform/Win32.h"

#include <wininet.h>

namespace {

struct InternetHandleTraits {
  using Handle = HINTERNET;
  static HINTERNET Invalid() { return nullptr; }
  static void Close(HINTERNET h) { InternetCloseHandle(h); }
};
using UniqueInternetHandle = UniqueHandle<InternetHandleTraits>;

// An empty setting is handed to WinINet as a null pointer rather than as an empty string.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

class WinInetSession final : public HttpSession {
 public:
  ~WinInetSession() override { Close(); }

  bool Open(const THttpRequestOptions& options) override {
    std::wstring agent = WStr(options.Agent);
    internet_.reset(InternetOpenW(OrNull(agent), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    return bool(internet_);
  }

  bool Connect(const THttpRequestOptions& options) override {
    std::wstring host = WStr(options.Host), user = WStr(options.UserName), password = WStr(options.Password);
    connection_.reset(InternetConnectW(internet_.get(), host.c_str(), options.Port, OrNull(user),
                                       OrNull(password), INTERNET_SERVICE_HTTP, 0, 0));
    return bool(connection_);
  }

  bool OpenRequest(const THttpRequestOptions& options) override {
    std::wstring path = WStr(options.Path), referer = WStr(options.Referer);
    // An empty accept type becomes "*", and the list ends in a null entry.
    std::wstring accept = options.AcceptType.empty() ? std::wstring(L"*") : WStr(options.AcceptType);
    const wchar_t* acceptTypes[] = {accept.c_str(), nullptr};
    DWORD flags = 0;
    // Only plain HTTP gets INTERNET_FLAG_RELOAD, so Reload has no effect on secure requests.
    if (options.Secure) {
      flags |= INTERNET_FLAG_SECURE;
    } else if (options.Reload) {
      flags |= INTERNET_FLAG_RELOAD;
    }
    request_.reset(HttpOpenRequestW(connection_.get(), L"GET", path.c_str(), L"HTTP/1.0", OrNull(referer),
                                    acceptTypes, flags, 0));
    return bool(request_);
  }

  bool Send() override { return HttpSendRequestW(request_.get(), nullptr, 0, nullptr, 0) != FALSE; }

  int StatusCode() override {
    DWORD status = 0, size = sizeof status;
    if (!HttpQueryInfoW(request_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr)) {
      return 0;
    }
    return int(status);
  }

  std::optional<std::u16string> ContentLength() override {
    // The size goes in and comes back in bytes, so the returned length is halved to count
    // characters; a query that fails, for example on a value too long for the buffer, reads as no
    // header.
    wchar_t buffer[512] = {};  // 1024 bytes
    DWORD size = sizeof buffer;
    if (!HttpQueryInfoW(request_.get(), HTTP_QUERY_CONTENT_LENGTH, buffer, &size, nullptr)) return std::nullopt;
    return U16(std::wstring_view(buffer, size / sizeof(wchar_t)));
  }

  bool Read(void* buffer, uint32_t size, uint32_t& got) override {
    DWORD read = 0;
    BOOL ok = InternetReadFile(request_.get(), buffer, size, &read);
    // A failed read reports 0 bytes, so a caller never sees a stale count.
    got = ok ? read : 0;
    return ok != FALSE;
  }

  // The request is closed first, then the connection, then the internet handle that both were made
  // from.
  void Close() override {
    request_.reset();
    connection_.reset();
    internet_.reset();
  }

 private:
  UniqueInternetHandle internet_;
  UniqueInternetHandle connection_;
  UniqueInternetHandle request_;
};

}  // namespace

std::unique_ptr<HttpSession> CreateHttpSession() { return std::make_unique<WinInetSession>(); }
