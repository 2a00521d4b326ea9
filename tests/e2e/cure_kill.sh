#!/usr/bin/env bash
# A cure killed hard in the middle (after 1, 17 and 32 of 34 items, the last ones whole keys) must leave a backup on disk from which the
# restore gives the registry back exactly as it was before the cure.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"; "$wine" reg delete "HKCU\\Software\\QuellonKill" /f >/dev/null 2>&1' EXIT

python3 - "$work/seed.reg" <<'PY'
import sys
lines = ["Windows Registry Editor Version 5.00", "", "[-HKEY_CURRENT_USER\\Software\\QuellonKill]", ""]
for k in range(6):
    lines.append("[HKEY_CURRENT_USER\\Software\\QuellonKill\\Values%d]" % k)
    for v in range(4):
        lines.append('"v%d"="data %d.%d"' % (v, k, v))
    lines.append('"n"=dword:%08x' % k)
    lines.append("")
for k in range(4):
    lines.append("[HKEY_CURRENT_USER\\Software\\QuellonKill\\Keys\\k%d\\sub]" % k)
    lines.append('"deep"=hex(7):61,00,00,00,00,00')
    lines.append("")
    lines.append("[HKEY_CURRENT_USER\\Software\\QuellonKill\\Keys\\k%d]" % k)
    lines.append('"x"="\u00e4\u4e2d"')
    lines.append("")
open(sys.argv[1], "w", encoding="utf-16").write("\r\n".join(lines) + "\r\n")
PY
cat >"$work/kill.db" <<'DB'
[GLOBAL]
MAGICWORD=ZOV
DATETIME=12/15/2026
[TOPIC_0]
NAME=Kill values
Category=tcBPrivacySweep
ENABLED=1
Rule=rsRegistryHistory
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Values0
LOCATION_1=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Values1
LOCATION_2=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Values2
LOCATION_3=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Values3
LOCATION_4=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Values4
LOCATION_5=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Values5
CHECKVALUES=1
LEVEL=2
[TOPIC_1]
NAME=Kill keys
Category=tcBPrivacySweep
ENABLED=1
Rule=rsRegistryHistory
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Keys\k0
LOCATION_1=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Keys\k1
LOCATION_2=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Keys\k2
LOCATION_3=lsRegistry,HKEY_CURRENT_USER\Software\QuellonKill\Keys\k3
CHECKVALUES=0
LEVEL=2
DB
for after in 1 17 32; do
  # No pause between runs: a run in the same second as the one before still gets a backup name of its own.
  "$wine" regedit /s "$(winpath "$work/seed.reg")" >/dev/null 2>&1
  "$wine" regedit /e "$(winpath "$work/before.reg")" 'HKEY_CURRENT_USER\Software\QuellonKill' >/dev/null 2>&1
  QUELLON_CURE_KILL_AFTER=$after WINEDEBUG=-all "$wine" "$cli" cure --db "$(winpath "$work/kill.db")" \
    --category privacy --no-pacing --yes >"$work/cure.out" 2>&1
  rc=$?
  check "the cure killed after $after items stopped hard (rc=$rc)" $([ $rc = 86 ]; echo $?)
  [ $rc = 86 ] || tail -n 5 "$work/cure.out"
  "$wine" regedit /e "$(winpath "$work/mid.reg")" 'HKEY_CURRENT_USER\Software\QuellonKill' >/dev/null 2>&1
  check "the killed cure had changed the registry" $(! cmp -s "$work/before.reg" "$work/mid.reg"; echo $?)
  "$wine" "$cli" restore --latest >"$work/restore.out" 2>&1
  check "restore --latest after a kill at $after exits 0 ($(cat "$work/restore.out"))" $?
  "$wine" regedit /e "$(winpath "$work/after.reg")" 'HKEY_CURRENT_USER\Software\QuellonKill' >/dev/null 2>&1
  check "the registry is back exactly as before (kill at $after)" $(cmp -s "$work/before.reg" "$work/after.reg"; echo $?)
done
[ $fails = 0 ]
