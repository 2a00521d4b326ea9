#!/usr/bin/env bash
# Scan speed and memory under Wine, against a bare Win32 walker over the same data in the same run.
#   bench/scan_bench.sh [KEYS] [FILES]    (defaults 100000 each)
# Seeds HKCU\Software\QuellonBench with KEYS keys (two values each) and a folder with FILES files, then times
#   barewalk reg|dir                            the baseline
#   quellon-cli scan --no-pacing (0 matches)    a rule that never matches: the cost of the walk
#   quellon-cli scan --no-pacing (all match)    a rule that matches every place
# each the best of QUELLON_BENCH_RUNS runs (default 3), and prints the scan/baseline ratios and the peak
# memory per matched item.
set -eu
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
keys=${1:-100000}
files=${2:-100000}
bin="$root/build/windows/bin"
wine="$root/tools/wine-run.sh"
work="$root/build/bench"
mkdir -p "$work"
"$root/tools/wine-prefix.sh"
prefix=${QUELLON_WINEPREFIX:-$root/build/windows/wineprefix}

echo "seeding $keys keys and $files files"
python3 - "$work/seed.reg" "$keys" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
out = ["Windows Registry Editor Version 5.00", "", "[-HKEY_CURRENT_USER\\Software\\QuellonBench]", ""]
for i in range(n):
    out.append("[HKEY_CURRENT_USER\\Software\\QuellonBench\\g%03d\\k%06d]" % (i % 100, i))
    out.append('"Path"="C:\\\\missing\\\\file%06d.dll"' % i)
    out.append('"Count"=dword:%08x' % i)
    out.append("")
open(path, "w", encoding="utf-16").write("\r\n".join(out) + "\r\n")
PY
"$wine" regedit /s 'Z:'"${work//\//\\}"'\seed.reg' >"$work/regedit.log" 2>&1
folder="$prefix/drive_c/QuellonBench"
rm -rf "$folder"
mkdir -p "$folder"
python3 - "$folder" "$files" <<'PY'
import os, sys
folder, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    sub = os.path.join(folder, "d%03d" % (i % 100))
    if i < 100:
        os.makedirs(sub, exist_ok=True)
    with open(os.path.join(sub, "f%06d.tmp" % i), "wb") as f:
        f.write(b"x" * 16)
PY

write_db() {  # file rule location
  cat >"$1" <<DB
[GLOBAL]
MAGICWORD=ZOV
DATETIME=12/15/2026
[TOPIC_0]
NAME=Bench
Category=tcARegFix
ENABLED=1
Rule=$2
Rule_Caption=Bench
LOCATION_0=$3
IncludeSubFolder=1
FolderDepth=-1
LEVEL=2
DB
}
reg_loc='lsRegistry,HKEY_CURRENT_USER\Software\QuellonBench'
dir_loc='lsDisk,C:\QuellonBench'
write_db "$work/reg-none.db" rsAppPaths "$reg_loc"
write_db "$work/reg-all.db" rsRegistryHistory "$reg_loc"
write_db "$work/dir-none.db" 'rsJunkFile,.none' "$dir_loc"
write_db "$work/dir-all.db" 'rsJunkFile,.tmp' "$dir_loc"

now_ms() { date +%s%3N; }
runs=${QUELLON_BENCH_RUNS:-3}
timed() {  # label command...  -> LAST_MS, the best of $runs runs; output of the best run in $work/label.*
  local label=$1; shift
  local t0 t1 ms best=
  for _ in $(seq "$runs"); do
    t0=$(now_ms)
    "$@" >"$work/$label.try.out" 2>"$work/$label.try.err" || { echo "$label failed"; cat "$work/$label.try.err"; exit 1; }
    t1=$(now_ms)
    ms=$((t1 - t0))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then
      best=$ms
      mv "$work/$label.try.out" "$work/$label.out"
      mv "$work/$label.try.err" "$work/$label.err"
    fi
  done
  LAST_MS=$best
}
peak_kib() { sed -n 's/.*PeakWorkingSetKiB=\([0-9]*\).*/\1/p' "$work/$1.err" | tail -n 1; }
stat_of() { sed -n "s/.*$2=\([0-9]*\).*/\1/p" "$work/$1.err" | tail -n 1; }
matched() { sed -n 's/.*"MatchedAllCount": *\([0-9]*\).*/\1/p' "$work/$1.out" | head -n 1; }

win_path() { echo "Z:${1//\//\\}"; }
for kind in reg dir; do
  if [ $kind = reg ]; then target='Software\QuellonBench'; else target='C:\QuellonBench'; fi
  timed "$kind-bare" "$wine" "$bin/barewalk.exe" $kind "$target"
  bare=$LAST_MS
  timed "$kind-none" "$wine" "$bin/quellon-cli.exe" scan --db "$(win_path "$work/$kind-none.db")" --category registry --no-pacing --json --summary-only --stats
  none=$LAST_MS
  timed "$kind-all" "$wine" "$bin/quellon-cli.exe" scan --db "$(win_path "$work/$kind-all.db")" --category registry --no-pacing --json --summary-only --stats
  all=$LAST_MS
  m=$(matched "$kind-all")
  # Every seeded place must be found by the matching rule and none by the other (registry: the keys, the
  # 100 group keys and the root; files: the files), or the times compare different work.
  if [ $kind = reg ]; then want=$((keys + 101)); [ "$keys" -lt 100 ] && want=$((keys + keys + 1)); else want=$files; fi
  if [ "$m" != "$want" ] || [ "$(matched "$kind-none")" != 0 ]; then
    echo "$kind: the scans found $m and $(matched "$kind-none") places instead of $want and 0"
    exit 1
  fi
  pn=$(peak_kib "$kind-none"); pa=$(peak_kib "$kind-all")
  echo "$kind: bare walker ${bare} ms ($(cat "$work/$kind-bare.out"))"
  echo "$kind: scan, no match ${none} ms  ratio $(python3 -c "print(round($none/max($bare,1),2))")  (walk alone $(stat_of "$kind-none" ScanMs) ms)"
  echo "$kind: scan, $m matches ${all} ms  ratio $(python3 -c "print(round($all/max($bare,1),2))")  (walk alone $(stat_of "$kind-all" ScanMs) ms, process until the report $(stat_of "$kind-all" ProcessMs) ms)"
  echo "$kind: peak memory ${pn} KiB without matches, ${pa} KiB with; per matched item $(python3 -c "print(round(($pa-$pn)*1024/max($m,1)))") bytes"
done
"$wine" reg delete 'HKCU\Software\QuellonBench' /f >/dev/null 2>&1 || true
rm -rf "$folder"
