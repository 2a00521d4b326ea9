#pragma once
// One HTTP GET as the transfer worker performs it, step by step, so that the worker can check for
// termination and log between the steps. WinINet on Windows; natively a stand-in whose every step fails.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct THttpRequestOptions {
  std::u16string Agent;       // empty: the system default
  std::u16string Host;
  uint16_t Port = 80;
  bool Secure = false;
  std::u16string UserName;
  std::u16string Password;
  std::u16string Path;
  std::u16string Referer;
  std::u16string AcceptType;  // the one accepted media type
  bool Reload = true;         // plain HTTP: load from the server, not from the cache
};

class HttpSession {
 public:
  virtual ~HttpSession() = default;
  virtual bool Open(const THttpRequestOptions& options) = 0;         // internet handle
  virtual bool Connect(const THttpRequestOptions& options) = 0;      // connection to host and port
  virtual bool OpenRequest(const THttpRequestOptions& options) = 0;  // the GET request handle
  virtual bool Send() = 0;
  // HTTP status of the reply, 0 when unknown.
  virtual int StatusCode() = 0;
  // The Content-Length header as text, or nothing when the reply has none.
  virtual std::optional<std::u16string> ContentLength() = 0;
  // Reads up to `size` bytes; false on a read error. `got` is 0 at the end of the body.
  virtual bool Read(void* buffer, uint32_t size, uint32_t& got) = 0;
  // Closes request, connection and internet handle (also done by the destructor).
  virtual void Close() = 0;
};

std::unique_ptr<HttpSession> CreateHttpSession();
