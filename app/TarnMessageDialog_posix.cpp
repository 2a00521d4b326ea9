/*
 * Without a desktop, each message request is answered with FallbackResult of its buttons and an
 * unchecked box.
 */
#include "app/TarnMessageDialog.h"

namespace {
class NoDesktopDialog final : public TMessageDialog {
 public:
  TMessageAnswer Show(const TMessageRequest& request) override {
    return TMessageAnswer{FallbackResult(request.Buttons), false};
  }
};
}  // namespace

std::unique_ptr<TMessageDialog> CreateSystemMessageDialog(void*) { return std::make_unique<NoDesktopDialog>(); }
