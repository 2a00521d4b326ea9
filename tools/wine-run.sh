#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's own prefix (never ~/.wine), pinned to one CPU
# together with its wineserver, which makes server round trips several times faster.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
export WINEPREFIX=${QUELLON_WINEPREFIX:-$root/build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"winemenubuilder.exe=d;mscoree=;mshtml="}
export DISPLAY=${DISPLAY:-:77}
"$here/wine-prefix.sh" >/dev/null || exit 125
exec taskset -c 0 wine "$@"
