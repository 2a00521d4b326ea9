#include "net/HttpSession.h"

// The native build has no HTTP stack of the system; transfers there fail at the first step.
namespace {
class NoHttpSession final : public HttpSession {
 public:
  bool Open(const THttpRequestOptions&) override { return false; }
  bool Connect(const THttpRequestOptions&) override { return false; }
  bool OpenRequest(const THttpRequestOptions&) override { return false; }
  bool Send() override { return false; }
  int StatusCode() override { return 0; }
  std::optional<std::u16string> ContentLength() override { return std::nullopt; }
  bool Read(void*, uint32_t, uint32_t& got) override {
    got = 0;
    return false;
  }
  void Close() override {}
};
}  // namespace

std::unique_ptr<HttpSession> CreateHttpSession() { return std::make_unique<NoHttpSession>(); }
