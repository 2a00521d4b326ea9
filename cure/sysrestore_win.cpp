/*
 * Binds SRSetRestorePointW from SRCLIENT.DLL under a mutex and sends both restore-point calls
 * through it. BindSystemRestore must succeed before Begin or End can do anything; until then
 * CallSetRestorePoint finds no function and returns false. SRRemoveRestorePoint is only checked
 * for presence and is never kept.
 */
#include "cure/sysrestore.h"
#include "platform/Win32.h"

#include <srrestoreptapi.h>

#include <mutex>

namespace {

using SetRestorePointFn = BOOL(WINAPI*)(PRESTOREPOINTINFOW, PSTATEMGRSTATUS);

// Guards the function pointer against a bind running at the same time as a call.
std::mutex g_mutex;
HMODULE g_library = nullptr;  // kept loaded until the process ends
SetRestorePointFn g_setRestorePoint = nullptr;

bool CallSetRestorePoint(DWORD eventType, DWORD pointType, int64_t sequence, const std::u16string& description,
                         int64_t* sequenceOut) {
  SetRestorePointFn fn;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The pointer is copied under the lock and called outside it, so a slow restore-point call
    // does not hold up a bind; once set, it is never cleared.
    fn = g_setRestorePoint;
  }
  if (!fn) return false;
  RESTOREPOINTINFOW info{};
  info.dwEventType = eventType;
  info.dwRestorePtType = pointType;
  info.llSequenceNumber = sequence;
  // At most 128 characters; the rest of the field stays zero.
  size_t n = description.size() < 128 ? description.size() : 128;
  for (size_t i = 0; i < n; ++i) info.szDescription[i] = wchar_t(description[i]);
  STATEMGRSTATUS status{};
  if (!fn(&info, &status)) return false;
  // End passes nullptr, so only Begin receives the new sequence number.
  if (sequenceOut) *sequenceOut = status.llSequenceNumber;
  return true;
}

class Win32RestorePoints final : public RestorePointApi {
 public:
  bool Begin(const std::u16string& description, int64_t& sequence) override {
    return CallSetRestorePoint(BEGIN_SYSTEM_CHANGE, APPLICATION_INSTALL, 0, description, &sequence);
  }
  bool End(int64_t sequence) override { return CallSetRestorePoint(END_SYSTEM_CHANGE, 0, sequence, u"", nullptr); }
};

}  // namespace

SrBindResult BindSystemRestore() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A second bind after success returns at once, without loading the library again.
  if (g_setRestorePoint) return SrBindResult::Bound;
  HMODULE library = LoadLibraryW(L"SRCLIENT.DLL");
  if (!library) return SrBindResult::LibraryMissing;
  auto set = reinterpret_cast<SetRestorePointFn>(reinterpret_cast<void*>(GetProcAddress(library, "SRSetRestorePointW")));
  if (!set) {
    // On either missing export the library is freed, so a failed bind leaves nothing loaded and a
    // later bind can try again.
    FreeLibrary(library);
    return SrBindResult::NoSetRestorePoint;
  }
  if (!GetProcAddress(library, "SRRemoveRestorePoint")) {
    FreeLibrary(library);
    return SrBindResult::NoRemoveRestorePoint;
  }
  g_library = library;
  g_setRestorePoint = set;
  return SrBindResult::Bound;
}

RestorePointApi& SystemRestorePoints() {
  static Win32RestorePoints api;
  return api;
}
