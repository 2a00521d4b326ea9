#pragma once
// The System Restore client library "SRCLIENT.DLL": bound once at program start (the program does not
// run without it) and used by the restore center to make restore points.
#include <cstdint>
#include <string>

enum class SrBindResult : uint8_t { Bound, LibraryMissing, NoSetRestorePoint, NoRemoveRestorePoint };

// Loads the library and looks up SRSetRestorePointW and SRRemoveRestorePoint; the library stays loaded
// until the program ends. Binding again after success does nothing.
SrBindResult BindSystemRestore();
// The text shown before the program ends when binding failed; empty for Bound.
std::u16string SrBindFailureText(SrBindResult result);

// Restore-point calls, behind an interface for the restore center's tests.
class RestorePointApi {
 public:
  virtual ~RestorePointApi() = default;
  // SRSetRestorePointW(BEGIN_SYSTEM_CHANGE, APPLICATION_INSTALL, 0, description); on success
  // `sequence` receives the restore point's sequence number.
  virtual bool Begin(const std::u16string& description, int64_t& sequence) = 0;
  // SRSetRestorePointW(END_SYSTEM_CHANGE, 0, sequence).
  virtual bool End(int64_t sequence) = 0;
};

// The bound library (calls fail when it is not bound).
RestorePointApi& SystemRestorePoints();
