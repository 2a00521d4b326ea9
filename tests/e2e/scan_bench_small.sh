#!/usr/bin/env bash
# The scan benchmark in a reduced size, one run each: the scans must find every seeded place (the script
# checks the counts); the figures are printed, not judged.
set -eu
QUELLON_BENCH_RUNS=1 exec bash "$QUELLON_SOURCE_DIR/bench/scan_bench.sh" 2000 2000
