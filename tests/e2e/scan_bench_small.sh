#!/usr/bin/env bash
# The scan benchmark in a reduced size, so that it keeps working; the figures are printed, not judged.
set -eu
exec bash "$QUELLON_SOURCE_DIR/bench/scan_bench.sh" 2000 2000
