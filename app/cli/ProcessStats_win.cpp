#include "app/cli/ProcessStats.h"

#include "app/cli/CliOutput.h"
#include "platform/Win32.h"
#include "sys/Text.h"

#include <psapi.h>

void PrintProcessStats() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return;
  WriteErr(u"PeakWorkingSetKiB=" + IntToText(int64_t(counters.PeakWorkingSetSize / 1024)) + u"\n");
}
