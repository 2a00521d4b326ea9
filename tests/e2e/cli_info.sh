#!/usr/bin/env bash
# quellon-cli info: its answers must match what Wine's own tools say about the same prefix.
set -u
bin=${QUELLON_BIN:?} wine=${QUELLON_WINE:?}
scratch=$(mktemp -d /tmp/quellon-cli-info.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Windows programs write into files (never a pipe: Wine services would keep it open); CRs are dropped.
run() {
  local out=$1
  shift
  timeout 120 "$wine" "$@" >"$scratch/$out.raw" 2>"$scratch/$out.err"
  local code=$?
  tr -d '\r' <"$scratch/$out.raw" >"$scratch/$out"
  return $code
}
lower() { tr '[:upper:]' '[:lower:]'; }
# The value after "Label:" in the text output.
field() { sed -n "s/^$1: *//p" "$scratch/info.txt"; }
# A value under the shell-folder keys, as reg.exe reports it.
reg_value() {
  run reg.txt reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders" /v "$2"
  sed -n "s/^ *$2 *REG_[A-Z_]* *//p" "$scratch/reg.txt"
}

run info.txt "$bin/quellon-cli.exe" info || fail "info exited $?: $(cat "$scratch/info.txt.err")"
[ -s "$scratch/info.txt.err" ] && fail "info wrote to stderr: $(cat "$scratch/info.txt.err")"

# Version: cmd's "ver" prints major.minor.build.
run ver.txt cmd /c ver
ver=$(grep -o '[0-9]*\.[0-9]*\.[0-9]*' "$scratch/ver.txt" | head -1)
[ -n "$ver" ] || fail "cmd /c ver printed no version: $(cat "$scratch/ver.txt")"
[ "$(field Version).$(field Build)" = "$ver" ] || fail "version $(field Version).$(field Build), cmd says $ver"
# Wine reports Windows 7, which the identification does not name.
if [ "${ver%.*}" = "6.1" ]; then
  [ "$(field Kind)" = "winUnknown" ] || fail "Windows 7 should be winUnknown, got $(field Kind)"
fi
[ "$(field WOW64)" = "no" ] || fail "a 64-bit program is no WOW64 process"

# Folders: the environment of a Wine process knows them too.
run env.txt cmd /c 'echo %SystemRoot%^|%TEMP%^|%TMP%'
IFS='|' read -r sysroot temp tmp <"$scratch/env.txt"
[ -n "$tmp" ] && [ "$tmp" != "%TMP%" ] && temp=$tmp
[ "$(field 'Windows folder' | lower)" = "$(printf '%s\\' "$sysroot" | lower)" ] ||
  fail "Windows folder $(field 'Windows folder'), environment says $sysroot"
[ "$(field 'Temp folder' | lower)" = "$(printf '%s\\' "${temp%\\}" | lower)" ] ||
  fail "Temp folder $(field 'Temp folder'), environment says $temp"
case "$(field 'Program folder')" in
  *'\build\windows\bin\'|*'\bin\') ;;
  *) fail "program folder $(field 'Program folder') is not the bin folder" ;;
esac

for name in AppData "Local AppData" Cache Cookies History Recent Fonts; do
  expected=$(reg_value HKCU "$name")
  [ -n "$expected" ] || fail "reg.exe knows no $name"
  [ "$(field "  $name")" = "$expected" ] || fail "$name: $(field "  $name"), registry has $expected"
done
expected=$(reg_value HKLM "Common AppData")
[ "$(field '  Common AppData')" = "$expected" ] || fail "Common AppData: $(field '  Common AppData'), registry has $expected"

# JSON: the same answers, machine-readable.
run info.json "$bin/quellon-cli.exe" info --json || fail "info --json exited $?"
python3 - "$scratch/info.json" "$scratch/info.txt" <<'PY' || fail "JSON output does not match the text output"
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
text = {}
for line in open(sys.argv[2], encoding="utf-8"):
    if ":" in line:
        key, _, value = line.rstrip("\n").partition(":")
        text[key.strip()] = value.strip()
w = doc["windows"]
checks = [
    (w["version"], text["Version"]), (str(w["build"]), text["Build"]), (w["kind"], text["Kind"]),
    (w["servicePack"], text["Service pack"]), (w["full"].strip(), text["Windows"]),
    (doc["folders"]["windows"], text["Windows folder"]), (doc["folders"]["temp"], text["Temp folder"]),
    (w["isWow64"], False), (w["isVista64"], False), (w["identified"], True),
]
checks += [(doc["shellFolders"][k], text[k]) for k in
           ["AppData", "Local AppData", "Cache", "Cookies", "History", "Recent", "Fonts", "Common AppData"]]
bad = [c for c in checks if c[0] != c[1]]
for c in bad:
    print("mismatch:", c)
sys.exit(1 if bad else 0)
PY

# Usage errors: exit 2, a reason on stderr, nothing on stdout.
for args in "" "info --bogus" "info extra" "no-such-command"; do
  # shellcheck disable=SC2086 # the words of $args are the arguments
  run usage.txt "$bin/quellon-cli.exe" $args
  code=$?
  [ $code -eq 2 ] || fail "'quellon-cli $args' exited $code, expected 2"
  [ -s "$scratch/usage.txt.err" ] || fail "'quellon-cli $args' gave no reason on stderr"
  [ -s "$scratch/usage.txt" ] && fail "'quellon-cli $args' wrote to stdout: $(cat "$scratch/usage.txt")"
done
run usage.txt "$bin/quellon-cli.exe" info --bogus
grep -q 'unknown option "--bogus"' "$scratch/usage.txt.err" || fail "no reason for --bogus: $(cat "$scratch/usage.txt.err")"
run help.txt "$bin/quellon-cli.exe" --help || fail "--help exited $?"
grep -q '^  info' "$scratch/help.txt" || fail "--help does not list the info command"

[ $failures -eq 0 ] && echo "cli_info: all checks passed"
exit $((failures > 0))
