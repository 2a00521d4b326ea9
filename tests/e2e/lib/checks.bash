# Shared by the end-to-end scripts (sourced, not run): the programs under test and the pass/fail tally.
#   check DESCRIPTION RESULT   prints ok/FAIL and counts failures (RESULT 0 is a pass)
#   winpath PATH               the Windows form of a Linux path, through Wine's Z: drive
cli="$QUELLON_BIN/quellon-cli.exe"
wine="$QUELLON_WINE"
fails=0
check() { if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fails=$((fails + 1)); fi; }
winpath() { echo "Z:${1//\//\\}"; }
