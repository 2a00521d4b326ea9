#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: native (plain and sanitized), the
# Windows build under Wine (unit, contract and end-to-end tests) and a short run of each fuzzer.
set -eu
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/tools/setup.sh"
"$root/tools/build.sh" native asan windows fuzz
export DISPLAY=${DISPLAY:-:77}
"$root/tools/xvfb.sh"
"$root/tools/wine-prefix.sh"
status=0
for dir in build/native build/native-asan build/windows; do
  echo "=== tests in $dir"
  ctest --test-dir "$dir" -V --timeout 1200 || status=1
done
echo "=== fuzzers (short runs)"
"$root/tools/fuzz.sh" 20 || status=1
# Stop the pinned wineserver so that the prefix is written out and nothing lingers.
WINEPREFIX="$root/build/windows/wineprefix" wineserver -k 2>/dev/null || true
[ $status -eq 0 ] && echo "ALL TESTS PASSED" || echo "SOME TESTS FAILED"
exit $status
