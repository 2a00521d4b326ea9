/*
 * Writes three measurements to stderr: the peak working set in KiB from GetProcessMemoryInfo, the
 * scan milliseconds the caller passes, and the wall-clock milliseconds since the process was
 * created. The memory line and the process-time line are each skipped when their query fails.
 */
#include "app/cli/ProcessStats.h"

#include "app/cli/CliOutput.h"
#include "platform/Win32.h"
#include "sys/Text.h"

#include <psapi.h>

void PrintProcessStats(uint64_t scanMs) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    WriteErr(u"PeakWorkingSetKiB=" + IntToText(int64_t(counters.PeakWorkingSetSize / 1024)) + u"\n");
  WriteErr(u"ScanMs=" + IntToText(int64_t(scanMs)) + u"\n");
  FILETIME created, exited, kernel, user, now;
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    GetSystemTimeAsFileTime(&now);
    // FILETIME values count 100-nanosecond intervals, so the difference divided by 10000 gives
    // milliseconds: 25,000,000 ticks is 2500 ms.
    auto ticks = [](const FILETIME& t) { return int64_t(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime); };
    WriteErr(u"ProcessMs=" + IntToText((ticks(now) - ticks(created)) / 10000) + u"\n");
  }
}
