#pragma once
#include <cstdint>

// "PeakWorkingSetKiB=<n>", "ScanMs=<n>" (the scan alone) and "ProcessMs=<n>" (since the process started) on
// stderr, for the benchmark script.
void PrintProcessStats(uint64_t scanMs);
