#!/usr/bin/env bash
# quellon-cli's database, settings and restore commands against the real programs under Wine.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/checks.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {  # output-file args... ; sets rc
  local out=$1; shift
  "$QUELLON_WINE" "$cli" "$@" >"$out" 2>"$out.err"
  rc=$?
}

run "$work/lint" lint
check "the shipped topic database lints clean (rc=$rc)" $([ $rc = 0 ] && [ ! -s "$work/lint" ]; echo $?)

cat >"$work/bad.db" <<'DB'
[GLOBAL]
DATETIME=13/45/2026
[TOPIC_0]
NAME=First
Category=tcARegFix
Rule=rsNoSuchRule
LOCATION_0=lsRegistry
LOCATION_2=lsDisk,C:\x
[TOPIC_2]
NAME=Hidden
DB
run "$work/badlint" lint --db "$(winpath "$work/bad.db")"
check "lint of a broken database exits 1 (rc=$rc)" $([ $rc = 1 ]; echo $?)
for expected in "GLOBAL: MAGICWORD:" "GLOBAL: DATETIME:" "TOPIC_2: NAME: never loaded" "TOPIC_0: Rule: unknown rule kind" \
                "TOPIC_0: LOCATION_0: location without a path" "TOPIC_0: LOCATION_2: ignored"; do
  check "lint reports '$expected'" $(grep -q "bad.db: $expected" "$work/badlint"; echo $?)
done

run "$work/topics.json" topics --json
check "topics --json exits 0 (rc=$rc)" $([ $rc = 0 ]; echo $?)
python3 - "$work/topics.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
assert set(doc) == {"TopicDateTime", "MaxProcessingCount", "topics"}, doc.keys()
cats = [t["Category"] for t in doc["topics"]]
order = {"tcARegFix": 1, "tcBPrivacySweep": 2, "tcCJunkFile": 3, "tcDSystemOptimization": 4, None: 127}
assert [order[c] for c in cats] == sorted(order[c] for c in cats), "topics are not sorted by category"
for t in doc["topics"]:
    assert t["Lines"][0][0].upper() == "NAME" or any(k.upper() == "NAME" for k, _ in t["Lines"])
    assert isinstance(t["Enabled"], bool)
PY
check "topics --json is the documented document, sorted by category" $?

key="Test.E2E.$$"
run "$work/set" settings set "$key" "Ünïcode value"
run "$work/get" settings get "$key"
check "settings set then get gives the value back" $(grep -qx "Ünïcode value" "$work/get"; echo $?)
run "$work/missing" settings get "Test.E2E.Missing.$$"
check "settings get of a missing key prints an empty line (rc=$rc)" $([ $rc = 0 ] && [ "$(cat "$work/missing")" = "" ]; echo $?)
run "$work/usage" settings frobnicate
check "a bad settings call exits 2 (rc=$rc)" $([ $rc = 2 ]; echo $?)

run "$work/restore" restore 'C:\no\such\backup.reg'
check "restoring a missing file exits 2 (rc=$rc)" $([ $rc = 2 ]; echo $?)
printf 'not a registry file\r\n' >"$work/garbage.reg"
run "$work/restore2" restore "$(winpath "$work/garbage.reg")"
check "restoring a file that is not a registry export fails with exit 1 (rc=$rc)" $([ $rc = 1 ]; echo $?)

run "$work/cure" cure
check "cure without --yes changes nothing and exits 2 (rc=$rc)" $([ $rc = 2 ]; echo $?)

[ $fails = 0 ]
