#!/usr/bin/env bash
# Makes sure the project's Wine prefix exists and its wineserver runs pinned to CPU 0.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
export WINEPREFIX=${QUELLON_WINEPREFIX:-$root/build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"winemenubuilder.exe=d;mscoree=;mshtml="}
export DISPLAY=${DISPLAY:-:77}
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating Wine prefix $WINEPREFIX" >&2
    taskset -c 0 wineboot -i </dev/null >/dev/null 2>&1 9>&-
    taskset -c 0 wineserver -w 9>&-
  fi
  # wineserver -p keeps the server alive between programs (it answers 2 when one runs already). A new
  # server gets its services started here, detached from our output: they live as long as the server,
  # and a service holding a caller's pipe open would keep that caller waiting.
  taskset -c 0 wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
  services_up=no
  for pid in $(pgrep -f 'system32.services\.exe' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && services_up=yes
  done
  if [ $services_up = no ]; then
    taskset -c 0 wine wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
