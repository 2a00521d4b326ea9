#pragma once
// "PeakWorkingSetKiB=<n>" on stderr, for the benchmark script.
void PrintProcessStats();
