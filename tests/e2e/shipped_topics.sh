#!/usr/bin/env bash
# The shipped topic database against real problems: one seeded problem per Registry Clean and Privacy
# Sweep topic (where Wine allows it) must be found by quellon-cli scan with the shipped files, and a
# System Optimization topic is found while its value differs and not once it holds the wanted value.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.bash"
work=$(mktemp -d)
guid='{0E2E0E2E-0000-4000-8000-0000005E1F00}'
E='Software\Microsoft\Windows\CurrentVersion\Explorer'
reg() { "$wine" reg "$@" >>"$work/reg.log" 2>&1; }

# Each seed: key, value name, data (a key alone when the name is "-").
seeds=(
  "HKCR\\CLSID\\$guid|-|"
  "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuellonShippedE2E|UninstallString|C:\\gone\\uninstall.cmd"
  "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts|Quellon E2E (TrueType)|quellon-e2e-missing.ttf"
  "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|C:\\gone\\quellon-e2e.dll|1"
  "HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|C:\\gone\\quellon-e2e32.dll|1"
  "HKLM\\SOFTWARE\\Microsoft\\Windows\\Help|quellon-e2e.hlp|C:\\gone\\"
  "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32|msacm.quellone2e|quellone2e-missing.acm"
  "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run|QuellonE2E|C:\\gone\\agent.exe /background"
  "HKCU\\$E\\FileExts\\.quellone2e|Progid|Nothing"
  "HKCU\\Software\\QuellonShippedE2E|Marker|@Empty"
  "HKCU\\$E\\RunMRU|a|notepad\\1"
  "HKCU\\$E\\RecentDocs|QuellonE2E|x"
  "HKCU\\$E\\ComDlg32\\OpenSavePidlMRU|QuellonE2E|x"
  "HKCU\\$E\\UserAssist\\{CEBFF5CD-ACE2-4F4F-9178-9926F41749EA}\\Count|QuellonE2E|x"
  "HKCU\\$E\\TypedPaths|url1|C:\\secret"
  "HKCU\\$E\\WordWheelQuery|QuellonE2E|secret"
  "HKCU\\Software\\Microsoft\\Internet Explorer\\TypedURLs|url1|http://example.invalid/"
  "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Paint\\Recent File List|File1|C:\\secret.png"
  "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Wordpad\\Recent File List|File1|C:\\secret.rtf"
  "HKCU\\Software\\Microsoft\\MediaPlayer\\Player\\RecentFileList|File0|C:\\secret.mp3"
)
# Topic that must report each seed (same order).
topics=(ActiveXEmptyClassKeys UninstallEntries FontRegistrations SharedDllCounters SharedDllCounters32 HelpFiles
        MultimediaDrivers StartupCommands FileTypesWithoutProgram EmptyKeyMarkers RunHistory RecentDocuments
        OpenSaveDialogHistory UserAssist TypedPaths ExplorerSearchHistory IETypedURLs PaintRecentFiles
        WordPadRecentFiles MediaPlayerRecentFiles)

cleanup() {
  for seed in "${seeds[@]}"; do
    IFS='|' read -r key name data <<<"$seed"
    if [ "$name" = - ] || [[ "$key" == *QuellonShippedE2E* ]] || [[ "$key" == *.quellone2e ]]; then
      reg delete "$key" /f
    else
      reg delete "$key" /v "$name" /f
    fi
  done
  rm -f "$recent_lnk"
  rm -rf "$work"
}
recent_win=$("$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Recent 2>/dev/null |
             tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')
recent_lnk_win="$recent_win\\quellon-e2e-secret.lnk"
recent_lnk=""
trap cleanup EXIT

for seed in "${seeds[@]}"; do
  IFS='|' read -r key name data <<<"$seed"
  if [ "$name" = - ]; then
    reg add "$key" /f
  elif [[ "$key" == *SharedDLLs ]]; then
    reg add "$key" /v "$name" /t REG_DWORD /d "$data" /f
  else
    reg add "$key" /v "$name" /t REG_SZ /d "$data" /f
  fi
done
"$wine" "$QUELLON_BIN/makelnk.exe" "$recent_lnk_win" 'C:\secret\report.doc' >>"$work/reg.log" 2>&1
recent_lnk=$("$wine" winepath -u "$recent_lnk_win" 2>/dev/null | tr -d '\r')
check "a recent-items shortcut was made ($recent_lnk_win)" $([ -n "$recent_lnk" ] && [ -f "$recent_lnk" ]; echo $?)

scan() {  # output file
  "$wine" "$cli" scan --category registry,privacy,optimization --json --no-pacing >"$1" 2>"$1.err"
}
scan "$work/scan.json"
check "the scan with the shipped files exits 0" $?
for i in "${!seeds[@]}"; do
  IFS='|' read -r key name data <<<"${seeds[$i]}"
  path=${key#*\\}
  python3 - "$work/scan.json" "${topics[$i]}" "$path" "$name" <<'PY'
import json, sys
items = json.load(open(sys.argv[1], encoding="utf-8"))["items"]
topic, path, name = sys.argv[2:5]
hits = [i for i in items if i["TopicName"] == topic and i["ScanedPath"].lower() == path.lower()]
if name != "-" and not any(i["ScanedSection"].lower() == name.lower() for i in hits):
    # topics that look at a key once report it by its first value
    hits = [i for i in hits if i["ValueCheck"] is False]
sys.exit(0 if hits else 1)
PY
  check "${topics[$i]} finds the seeded problem at $key" $?
done
python3 - "$work/scan.json" <<'PY'
import json, sys
items = json.load(open(sys.argv[1], encoding="utf-8"))["items"]
names = {i["TopicName"] for i in items}
missing = {"RecentItemsFolder", "RecycleBin", "RegeditLastKey"} - names
sys.exit(1 if missing else 0)
PY
check "the recent-items shortcut, the recycle bin sweep and the registry editor's last key are found" $?

adv='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced'
reg add "$adv" /v HideFileExt /t REG_DWORD /d 1 /f
scan "$work/opt1.json"
python3 -c "import json,sys; sys.exit(0 if any(i['TopicName']=='ShowFileExtensions' for i in json.load(open(sys.argv[1]))['items']) else 1)" "$work/opt1.json"
check "ShowFileExtensions is found while HideFileExt is 1" $?
reg add "$adv" /v HideFileExt /t REG_DWORD /d 0 /f
scan "$work/opt2.json"
python3 -c "import json,sys; sys.exit(1 if any(i['TopicName']=='ShowFileExtensions' for i in json.load(open(sys.argv[1]))['items']) else 0)" "$work/opt2.json"
check "ShowFileExtensions is not found once HideFileExt holds the wanted 0" $?
[ $fails = 0 ]
