#!/usr/bin/env bash
# Installs what is missing, builds the Windows programs and runs the command-line tool under Wine: by
# default a real scan of the project's Wine prefix with the shipped topic database, the selection the
# main window would use. Any arguments are passed to quellon-cli instead (for example: tools/run.sh topics).
set -eu
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/tools/setup.sh"
"$root/tools/build.sh" windows
"$root/tools/wine-prefix.sh"
cli="$root/build/windows/bin/quellon-cli.exe"
if [ $# -gt 0 ]; then
  exec "$root/tools/wine-run.sh" "$cli" "$@"
fi
exec "$root/tools/wine-run.sh" "$cli" scan --no-pacing
