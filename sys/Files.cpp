/*
 * Platform-independent file helpers built on the per-platform folder queries.
 */
#include "sys/Files.h"

std::u16string ExeFolderNoBackslash() {
  std::u16string folder = ExeFolder();
  if (!folder.empty()) folder.pop_back();
  return folder;
}

TDateTime FileTimeToDateTime(TFileTime time) {
  // 1601-01-01 lies 109205 days before 1899-12-30.
  constexpr double kDaysFrom1601 = 109205.0;
  constexpr uint64_t kMsPerDay = 86400000;
  // Drops sub-millisecond units (10000 per ms); a time of 0 gives -109205.0.
  uint64_t ms = time / 10000;
  return double(ms / kMsPerDay) + double(ms % kMsPerDay) / double(kMsPerDay) - kDaysFrom1601;
}
