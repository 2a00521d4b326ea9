// Natively there is no System Restore.
#include "cure/sysrestore.h"

namespace {
// Every restore-point call fails, so CreateRestorePoint reports RestorePointFailed.
class NoRestorePoints final : public RestorePointApi {
 public:
  bool Begin(const std::u16string&, int64_t&) override { return false; }
  bool End(int64_t) override { return false; }
};
}  // namespace

// Binding always reports the library as missing, giving the not-present text.
SrBindResult BindSystemRestore() { return SrBindResult::LibraryMissing; }

RestorePointApi& SystemRestorePoints() {
  static NoRestorePoints api;
  return api;
}
