#!/usr/bin/env bash
# sweephelper.exe against a real Recycle Bin. Wine keeps its bin in the XDG trash of the calling process, so
# this script gives every program it starts a trash folder of its own and checks it from the Linux side.
set -u
bin=${QUELLON_BIN:?} wine=${QUELLON_WINE:?}
scratch=$(mktemp -d /tmp/quellon-sweep.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME=$scratch/xdg
trash=$XDG_DATA_HOME/Trash
mkdir -p "$trash/files" "$trash/info" "$scratch/docs"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# Runs a Windows program with its output in a file (never a pipe: Wine services would keep it open).
run() { timeout 120 "$wine" "$@" >"$scratch/out.txt" 2>&1; }
trash_count() { find "$trash/files" -mindepth 1 -maxdepth 1 | wc -l; }

for f in a.txt b.doc keep.txt; do echo "$f" >"$scratch/docs/$f"; done
run "$bin/recycle.exe" "$(winpath "$scratch/docs/a.txt")" "$(winpath "$scratch/docs/b.doc")" ||
  fail "recycle.exe could not move the files to the bin: $(cat "$scratch/out.txt")"
grep -q 'items=2' "$scratch/out.txt" || fail "the bin should hold 2 items: $(cat "$scratch/out.txt")"
[ "$(trash_count)" -eq 2 ] || fail "the trash folder should hold 2 files, has $(trash_count)"

# A missing, unknown or doubled argument is refused with 1 and changes nothing.
for args in "" "EmptyRecycleBinNow" "Recycle" "EmptyRecycleBin ClearThumbnailCache"; do
  # shellcheck disable=SC2086 # the words of $args are the arguments
  run "$bin/sweephelper.exe" $args
  code=$?
  [ $code -eq 1 ] || fail "sweephelper.exe '$args' exited $code, expected 1"
  [ "$(trash_count)" -eq 2 ] || fail "sweephelper.exe '$args' changed the bin"
done

run "$bin/sweephelper.exe" EmptyRecycleBin
code=$?
[ $code -eq 0 ] || fail "EmptyRecycleBin exited $code, expected 0"
[ "$(trash_count)" -eq 0 ] || fail "the trash still holds $(trash_count) files"
[ -f "$scratch/docs/keep.txt" ] || fail "a file outside the bin was removed"
run "$bin/recycle.exe"
grep -q 'items=0' "$scratch/out.txt" || fail "the bin should be empty: $(cat "$scratch/out.txt")"

# An empty bin is no failure.
run "$bin/sweephelper.exe" emptyrecyclebin
code=$?
[ $code -eq 0 ] || fail "EmptyRecycleBin on an empty bin exited $code, expected 0"

if [ $failures -eq 0 ]; then echo "sweephelper: all checks passed"; else echo "sweephelper: $failures failures"; fi
[ $failures -eq 0 ]
