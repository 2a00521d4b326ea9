#!/usr/bin/env bash
# A seeded registry and folder with one real problem per rule kind: quellon-cli scan must list exactly
# those, cure must remove them with a backup, and restoring that backup must give the registry back
# byte for byte as regedit exports it.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.bash"
work=$(mktemp -d)
prefix=${QUELLON_WINEPREFIX:-$QUELLON_SOURCE_DIR/build/windows/wineprefix}
drive="$prefix/drive_c/QuellonE2E"
guid='{0E2E0E2E-0000-4000-8000-00000000E2E0}'
trap 'rm -rf "$work" "$drive"; "$wine" reg delete "HKCU\\Software\\QuellonE2E" /f >/dev/null 2>&1; "$wine" reg delete "HKCR\\CLSID\\$guid" /f >/dev/null 2>&1; "$wine" reg delete "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuellonE2E" /f >/dev/null 2>&1' EXIT

rm -rf "$drive"
mkdir -p "$drive/junk" "$drive/links"
echo junk >"$drive/junk/old.tmp"
echo keep >"$drive/junk/notes.txt"
"$wine" "$QUELLON_BIN/makelnk.exe" 'C:\QuellonE2E\links\broken.lnk' 'C:\QuellonE2E\gone\program.exe' >"$work/lnk.log" 2>&1
check "a broken shortcut was made" $([ -f "$drive/links/broken.lnk" ]; echo $?)

cat >"$work/seed.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_CLASSES_ROOT\\CLSID\\$guid]

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuellonE2E]
"DisplayName"="Quellon E2E"
"UninstallString"="C:\\\\QuellonE2E\\\\gone\\\\uninstall.cmd /quiet"

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\Fonts]
"E2E Sans (TrueType)"="e2e-sans-missing.ttf"

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\SharedDlls]
"C:\\\\QuellonE2E\\\\gone\\\\shared.dll"=dword:00000002

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\Help]
"e2e.chm"="C:\\\\QuellonE2E\\\\gone\\\\"

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\Drivers]
"e2e"="e2e-missing.sys"

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU]
"a"="C:\\\\secret\\\\report.doc"

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\Run]
"E2E"="C:\\\\QuellonE2E\\\\gone\\\\agent.exe /background"

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\FileExts\\.e2eext]
"Progid"="Nothing"

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\Empty]
"Marker"="@Empty"

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\History]
"url1"="http://example.invalid/"

[HKEY_CURRENT_USER\\Software\\QuellonE2E\\Boost]
"Wanted"=dword:00000000
"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"Big"=hex(b):01,00,00,00,00,00,00,80
REG
"$wine" regedit /s "$(winpath "$work/seed.reg")" >"$work/regedit.log" 2>&1

cat >"$work/e2e.db" <<'DB'
[GLOBAL]
MAGICWORD=ZOV
DATETIME=12/15/2026
[TOPIC_0]
NAME=E2E ActiveX
Category=tcARegFix
ENABLED=1
Rule=rsActiveX
Rule_Caption=Empty class key
LOCATION_0=lsRegistry,HKEY_CLASSES_ROOT\CLSID\{0E2E0E2E-0000-4000-8000-00000000E2E0}
CHECKVALUES=0
LEVEL=2
[TOPIC_1]
NAME=E2E Uninstall
Category=tcARegFix
ENABLED=1
Rule=rsUninstall
LOCATION_0=lsRegistry,HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QuellonE2E
CHECKVALUES=0
LEVEL=2
[TOPIC_2]
NAME=E2E Fonts
Category=tcARegFix
ENABLED=1
Rule=rsFonts
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\Fonts
CHECKVALUES=1
LEVEL=2
[TOPIC_3]
NAME=E2E SharedDlls
Category=tcARegFix
ENABLED=1
Rule=rsSharedDlls
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\SharedDlls
CHECKVALUES=1
LEVEL=2
[TOPIC_4]
NAME=E2E Help
Category=tcARegFix
ENABLED=1
Rule=rsHelp
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\Help
CHECKVALUES=1
LEVEL=2
[TOPIC_5]
NAME=E2E Drivers
Category=tcARegFix
ENABLED=1
Rule=rsDrivers
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\Drivers
CHECKVALUES=1
LEVEL=2
[TOPIC_6]
NAME=E2E Startup
Category=tcARegFix
ENABLED=1
Rule=rsStartup
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\Run
CHECKVALUES=1
LEVEL=2
[TOPIC_7]
NAME=E2E FileType
Category=tcARegFix
ENABLED=1
Rule=rsFileType
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\FileExts\.e2eext
CHECKVALUES=0
LEVEL=2
[TOPIC_8]
NAME=E2E EmptyKey
Category=tcARegFix
ENABLED=1
Rule=rsEmptyKey
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\Empty
CHECKVALUES=1
LEVEL=2
[TOPIC_9]
NAME=E2E AppPaths
Category=tcARegFix
ENABLED=1
Rule=rsAppPaths
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\Run
LEVEL=2
[TOPIC_10]
NAME=E2E MRU
Category=tcBPrivacySweep
ENABLED=1
Rule=rsHistoryNMRU
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\OpenSaveMRU
CHECKVALUES=1
LEVEL=2
[TOPIC_11]
NAME=E2E History
Category=tcBPrivacySweep
ENABLED=1
Rule=rsRegistryHistory
LOCATION_0=lsRegistry,HKEY_CURRENT_USER\Software\QuellonE2E\History
CHECKVALUES=1
LEVEL=2
[TOPIC_12]
NAME=E2E Shortcuts
Category=tcBPrivacySweep
ENABLED=1
Rule=rsShortcuts
LOCATION_0=lsDisk,C:\QuellonE2E\links
LEVEL=2
[TOPIC_13]
NAME=E2E Sweep
Category=tcBPrivacySweep
ENABLED=1
Rule=rsSweepHelper,ClearThumbnailCache
LOCATION_0=lsDisk,sweephelper.exe
LEVEL=2
[TOPIC_14]
NAME=E2E Junk
Category=tcCJunkFile
ENABLED=1
Rule=rsJunkFile,.tmp
LOCATION_0=lsDisk,C:\QuellonE2E\junk
LEVEL=2
[TOPIC_15]
NAME=E2E Boost
Category=tcDSystemOptimization
ENABLED=1
Rule=rsRegistryBoostOrFix
LOCATION_0=lsRegistryItem,HKEY_CURRENT_USER\Software\QuellonE2E\Boost
REGITEM_0="Wanted"=dword:00000001
REGITEM_1=""Added"="new value""
LEVEL=2
DB
db=$(winpath "$work/e2e.db")
cats=registry,privacy,junk,optimization

export_all() {  # out-prefix
  "$wine" regedit /e "$(winpath "$1-hkcu.reg")" 'HKEY_CURRENT_USER\Software\QuellonE2E' >/dev/null 2>&1
  "$wine" regedit /e "$(winpath "$1-clsid.reg")" "HKEY_CLASSES_ROOT\\CLSID\\$guid" >/dev/null 2>&1
  "$wine" regedit /e "$(winpath "$1-uninst.reg")" 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QuellonE2E' >/dev/null 2>&1
}
export_all "$work/before"

"$wine" "$cli" scan --db "$db" --category $cats --json --no-pacing >"$work/scan.json" 2>"$work/scan.err"
check "scan exits 0 (rc=$?)" $?
python3 - "$work/scan.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
items = doc["items"]
got = sorted((i["TopicName"], i["RuleStyle"], i["Reason"]) for i in items)
want = sorted([
    ("E2E ActiveX", "rsActiveX", "frActiveXEmptyKey"),
    ("E2E Uninstall", "rsUninstall", "frUninstallFileNotExists"),
    ("E2E Fonts", "rsFonts", "frFontNotFound"),
    ("E2E SharedDlls", "rsSharedDlls", "frSharedDllNotFound"),
    ("E2E Help", "rsHelp", "frHelpFileNotFound"),
    ("E2E Drivers", "rsDrivers", "frDriverNotFound"),
    ("E2E Startup", "rsStartup", "frStartupItemNotCorrect"),
    ("E2E FileType", "rsFileType", "frNoAppOpenWithFile"),
    ("E2E EmptyKey", "rsEmptyKey", "frEmptyKey"),
    ("E2E MRU", "rsHistoryNMRU", "frHistoryNMRU"),
    ("E2E History", "rsRegistryHistory", "frRegistryHistory"),
    ("E2E Shortcuts", "rsShortcuts", "frShortcutLinkError"),
    ("E2E Sweep", "rsSweepHelper", "frNeedSweep"),
    ("E2E Junk", "rsJunkFile", "frJunkFile"),
    ("E2E Boost", "rsRegistryBoostOrFix", "frNeedRegistryBoostOrFix"),
    ("E2E Boost", "rsRegistryBoostOrFix", "frNeedRegistryBoostOrFix"),
])
assert got == want, "unexpected items:\n%s" % "\n".join(map(str, got))
assert [i["SID"] for i in items] == list(range(len(items)))
assert doc["summary"]["MatchedAllCount"] == len(items)
junk = [i for i in items if i["TopicName"] == "E2E Junk"][0]
assert junk["ScanedName"] == "old.tmp" and junk["LocationStyle"] == "lsDisk"
PY
check "the scan lists exactly one problem per rule kind (two wanted values for the optimization topic)" $?

"$wine" "$cli" cure --db "$db" --category $cats --check all --json --no-pacing --yes >"$work/cure.json" 2>"$work/cure.err"
check "cure exits 0 (rc=$?)" $?
backup=$(python3 - "$work/cure.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
# Wanted values are applied together from the cure file at the end and the sweep program's exit code is
# not looked at: those items report that nothing was done for them one by one.
expected = lambda i: "csIgnored" if i["TopicName"] in ("E2E Boost", "E2E Sweep") else "csCured"
bad = [(i["TopicName"], i.get("CureStatus")) for i in doc["items"] if i.get("CureStatus") != expected(i)]
assert not bad, bad
print(doc["BackupFile"])
PY
)
check "every item was cured and a backup was named ($backup)" $([ -n "$backup" ]; echo $?)
check "the junk file is gone, the other file is kept" $([ ! -e "$drive/junk/old.tmp" ] && [ -e "$drive/junk/notes.txt" ]; echo $?)

"$wine" regedit /e "$(winpath "$work/cured.reg")" 'HKEY_CURRENT_USER\Software\QuellonE2E\Boost' >/dev/null 2>&1
check "the wanted values were applied" $(iconv -f utf-16 -t utf-8 "$work/cured.reg" | tr -d '\r' | grep -qx '"Wanted"=dword:00000001' &&
  iconv -f utf-16 -t utf-8 "$work/cured.reg" | tr -d '\r' | grep -qx '"Added"="new value"'; echo $?)
"$wine" "$cli" scan --db "$db" --category $cats --json --no-pacing >"$work/rescan.json" 2>/dev/null
python3 - "$work/rescan.json" <<'PY'
import json, sys
items = json.load(open(sys.argv[1], encoding="utf-8"))["items"]
left = [i["TopicName"] for i in items]
assert left == ["E2E Sweep"], left   # the sweep entry stands for the whole machine and always matches
PY
check "after the cure only the sweep entry is found again" $?
"$wine" "$cli" scan --db "$db" --category $cats --no-pacing >"$work/rescan.txt" 2>/dev/null
check "the text form names the sweep program once ($(grep 'E2E Sweep' "$work/rescan.txt" | tr -d '\r'))" \
  $(grep 'E2E Sweep' "$work/rescan.txt" | tr -d '\r' | grep -qiE ': [A-Z]:.*\\sweephelper\.exe$'; echo $?)

"$wine" "$cli" backups --json >"$work/backups.json" 2>/dev/null
python3 - "$work/backups.json" "$backup" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))["backups"]
assert rows and rows[0]["BackupFile"].lower() == sys.argv[2].lower(), rows[:1]
assert rows[0]["Changes"] == 13, rows[0]  # 11 registry places and the two wanted values
PY
check "the backup list shows the new backup first with its changes" $?

"$wine" "$cli" restore "$backup" >"$work/restore.out" 2>&1
check "restore exits 0 ($(cat "$work/restore.out"))" $?
export_all "$work/after"
for part in hkcu clsid uninst; do
  check "regedit export of $part is identical after the restore" $(cmp -s "$work/before-$part.reg" "$work/after-$part.reg"; echo $?)
done
[ $fails = 0 ]
