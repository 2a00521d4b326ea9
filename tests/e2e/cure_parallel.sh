#!/usr/bin/env bash
# Cures started at the same moment by separate processes (a scheduled run and an administrator's script,
# say) must each keep a backup of their own, both listed by the restore center, and each must restore
# exactly what it changed.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.bash"
work=$(mktemp -d)
runs=4
trap 'rm -rf "$work"; "$wine" reg delete "HKCU\\Software\\QuellonParallel" /f >/dev/null 2>&1' EXIT

{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  for n in $(seq $runs); do printf '[HKEY_CURRENT_USER\\Software\\QuellonParallel\\Run%d]\r\n"trace"="run %d"\r\n\r\n' "$n" "$n"; done
} | iconv -f UTF-8 -t UTF-16 >"$work/seed.reg"
"$wine" regedit /s "$(winpath "$work/seed.reg")" >/dev/null 2>&1
"$wine" regedit /e "$(winpath "$work/before.reg")" 'HKEY_CURRENT_USER\Software\QuellonParallel' >/dev/null 2>&1
"$wine" "$cli" backups --json >"$work/backups-before.json" 2>/dev/null

for n in $(seq $runs); do
  cat >"$work/run$n.db" <<DB
[GLOBAL]
MAGICWORD=ZOV
DATETIME=12/15/2026
[TOPIC_0]
NAME=Parallel $n
Category=tcBPrivacySweep
ENABLED=1
Rule=rsRegistryHistory
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\\Software\\QuellonParallel\\Run$n
CHECKVALUES=1
LEVEL=2
DB
done
pids=()
for n in $(seq $runs); do
  "$wine" "$cli" cure --db "$(winpath "$work/run$n.db")" --category privacy --no-pacing --yes --json \
    >"$work/cure$n.json" 2>"$work/cure$n.err" &
  pids+=($!)
done
for n in $(seq $runs); do
  wait "${pids[$((n - 1))]}"
  rc=$?
  check "cure $n started together with the others exits 0 (rc=$rc)" $rc
  [ $rc = 0 ] || tail -n 3 "$work/cure$n.err"
done

backup_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["BackupFile"])' "$1" 2>/dev/null; }
files=()
for n in $(seq $runs); do files+=("$(backup_of "$work/cure$n.json")"); done
distinct=$(printf '%s\n' "${files[@]}" | grep -c . )
unique=$(printf '%s\n' "${files[@]}" | grep . | sort -u | wc -l)
check "each run wrote a backup of its own ($unique distinct of $distinct: ${files[*]})" $([ "$unique" = $runs ]; echo $?)

"$wine" "$cli" backups --json >"$work/backups-after.json" 2>/dev/null
python3 - "$work/backups-before.json" "$work/backups-after.json" "${files[@]}" <<'PY' >"$work/listed.txt"
import json, sys
before = {b["BackupFile"] for b in json.load(open(sys.argv[1]))["backups"]}
after = {b["BackupFile"]: b for b in json.load(open(sys.argv[2]))["backups"]}
for f in sys.argv[3:]:
    b = after.get(f)
    print(f, "listed" if b and f not in before else "missing", b["Changes"] if b else "-")
PY
check "the restore center lists every new backup with one change ($(tr '\n' ';' <"$work/listed.txt"))" \
  $(! grep -qv ' listed 1$' "$work/listed.txt"; echo $?)

"$wine" regedit /e "$(winpath "$work/mid.reg")" 'HKEY_CURRENT_USER\Software\QuellonParallel' >/dev/null 2>&1
check "the cures changed the registry" $(! cmp -s "$work/before.reg" "$work/mid.reg"; echo $?)
for f in "${files[@]}"; do "$wine" "$cli" restore "$f" >>"$work/restore.out" 2>&1 || check "restore $f" 1; done
"$wine" regedit /e "$(winpath "$work/after.reg")" 'HKEY_CURRENT_USER\Software\QuellonParallel' >/dev/null 2>&1
check "restoring every backup gives the registry back exactly" $(cmp -s "$work/before.reg" "$work/after.reg"; echo $?)
[ $fails = 0 ]
