#!/usr/bin/env bash
# fmhost test as a user's CI runs it: scripts that pass and fail, --update, --filter, the JUnit
# report checked against the schema, pictures compared with tolerance, and bad input (no
# scripts, no expected file, an expected file that is not JSON lines, a script that never
# ends, a file name that is not UTF-8).
# Usage: test_command.sh FMHOST PLUGIN FIXTURE_PLUGIN
set -uo pipefail
fmhost=$1 plugin=$2 fixture=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# run NAME STATUS REGEX... : runs fmhost test with the remaining arguments after --, checks the
# status and that every REGEX matches the output.
run() {
  local name=$1 want=$2; shift 2
  local patterns=()
  while [ "$1" != -- ]; do patterns+=("$1"); shift; done
  shift
  output=$("$fmhost" test "$@" 2>&1)
  local status=$?
  [ "$status" -eq "$want" ] || fail "$name: exit status $status, expected $want; output:
$output"
  for p in "${patterns[@]}"; do
    grep -Eq -- "$p" <<<"$output" || fail "$name: output does not match '$p'; output:
$output"
  done
}

dialog='Brelka_InputDialog ( "Sign in" ; "OK¶Cancel" ; "text¶Name" ; "Ann" )'
mkdir -p suite/sub
cat >suite/good.fmscript <<SCRIPT
@tap "OK"
$dialog
Brelka_Get ( "dialog-button" )
SCRIPT
printf '%s\n' '{"calc": "Brelka_InputDialog ( \"Sign in\" ; \"OK¶Cancel\" ; \"text¶Name\" ; \"Ann\" )", "type": "text", "text": "0"}' \
  '{"calc": "Brelka_Get ( \"dialog-button\" )", "type": "text", "text": "1"}' >suite/good.expected.jsonl
cp suite/good.fmscript suite/sub/wrong.fmscript
sed 's/"text": "1"/"text": "2"/' suite/good.expected.jsonl >suite/sub/wrong.expected.jsonl
cat >suite/sub/stuck.fmscript <<SCRIPT
# fmhost-exit: 3
$dialog
SCRIPT
: >suite/sub/stuck.expected.jsonl

# Passing and failing scripts: one line per failure with the difference, then the totals.
run mixed 1 '^FAIL suite/sub/wrong.fmscript: line 2 \(Brelka_Get \( "dialog-button" \)\): text is "1", expected "2"$' \
  '^2 passed, 1 failed$' -- --plugin "$plugin" suite
[ "$(tail -n1 <<<"$output")" = "2 passed, 1 failed" ] || fail "mixed: the totals are not the last line"
[ "$(grep -c '^FAIL' <<<"$output")" = 1 ] || fail "mixed: not one line per failing script"
run filter 0 '^1 passed, 0 failed$' -- --plugin "$plugin" --filter good suite
run filter-none 2 "no script's path contains 'nothing'" -- --plugin "$plugin" --filter nothing suite
run one-file 0 '^1 passed, 0 failed$' -- --plugin "$plugin" suite/good.fmscript

# JUnit report: valid against the schema, one test case per script, the failure's message.
run junit 1 '1 failed' -- --plugin "$plugin" --junit report.xml suite
xmllint --noout --schema "$here/junit.xsd" report.xml 2>&1 | grep -q 'report.xml validates' ||
  fail "junit: the report does not validate: $(xmllint --noout --schema "$here/junit.xsd" report.xml 2>&1)"
[ "$(grep -c '<testcase ' report.xml)" = 3 ] || fail "junit: not one test case per script"
grep -q '<testcase name="wrong" classname="suite/sub" .*>' report.xml || fail "junit: no test case for wrong"
grep -q '<failure message="line 2 (Brelka_Get ( &quot;dialog-button&quot; )): text is &quot;1&quot;, expected &quot;2&quot;"' report.xml ||
  fail "junit: the failure message is missing"

# --update writes the expected output from the run; afterwards every script passes.
run update 0 '^wrote suite/sub/wrong.expected.jsonl$' -- --plugin "$plugin" --update suite
grep -q '"text": "1"' suite/sub/wrong.expected.jsonl || fail "update: the expected file was not rewritten"
run after-update 0 '^3 passed, 0 failed$' -- --plugin "$plugin" suite

# Bad input.
mkdir empty
run no-scripts 2 'no \*\.fmscript files under empty' -- empty
run no-such-path 2 'nope: no such file or folder' -- nope
mkfifo pipe.fmscript
run not-a-file 2 'pipe.fmscript is not a regular file' -- pipe.fmscript
cp suite/good.fmscript suite/new.fmscript
run no-expected 1 '^FAIL suite/new.fmscript: there is no expected output new.expected.jsonl beside it; fmhost test --update suite/new.fmscript writes it' \
  -- --plugin "$plugin" suite/new.fmscript
printf 'OK\n1\n' >suite/new.expected.jsonl
run not-jsonl 1 'new.expected.jsonl line 1 is not a JSON line \(OK\); it must hold one JSON object per line' -- --plugin "$plugin" suite/new.fmscript
name=$(printf 'caf\xe9')
cp suite/good.fmscript "suite/$name.fmscript"
cp suite/sub/wrong.expected.jsonl "suite/$name.expected.jsonl"
sed -i 's/"text": "1"/"text": "9"/' "suite/$name.expected.jsonl"
run not-utf8 1 '^FAIL suite/caf\\xE9.fmscript: line 2' -- --plugin "$plugin" --junit utf8.xml suite
xmllint --noout --schema "$here/junit.xsd" utf8.xml >/dev/null 2>&1 || fail "not-utf8: the report is not valid XML"
grep -q 'name="caf\\xE9"' utf8.xml || fail "not-utf8: the report does not name the script"
mkdir slow plugins
cp "$fixture" plugins/fixture.so
# A path in a script's own options is taken from the script's folder.
printf '# fmhost-args: --plugin ../plugins/fixture.so\nFixture_Sleep ( 30 )\n' >slow/sleeps.fmscript
printf '%s\n' '{"calc": "Fixture_Sleep ( 30 )", "type": "text", "text": "1"}' >slow/sleeps.expected.jsonl
start=$(date +%s)
run timeout 1 '^FAIL slow/sleeps.fmscript: did not finish within 1 seconds and was stopped' -- --timeout 1 slow
[ $(($(date +%s) - start)) -lt 20 ] || fail "timeout: the run was not stopped in time"
sed -i 's/( 30 )/( 0 )/' slow/sleeps.fmscript
sed -i 's/( 30 )/( 0 )/' slow/sleeps.expected.jsonl
run relative-plugin 0 '^1 passed, 0 failed$' -- slow

# Ctrl-C or a termination request stops the running scripts and leaves no scratch folder.
mkdir scratch
printf '# fmhost-args: --plugin ../plugins/fixture.so\nFixture_Sleep ( 30 )\n' >slow/long.fmscript
TMPDIR=$work/scratch "$fmhost" test slow/long.fmscript >interrupted.out 2>&1 &
runner=$!
for _ in $(seq 50); do [ -n "$(ls scratch)" ] && break; sleep 0.1; done
[ -n "$(ls scratch)" ] || fail "interrupt: the script never started"
kill -TERM "$runner"
wait "$runner"
status=$?
[ "$status" = 130 ] || fail "interrupt: exit status $status, expected 130"
grep -q 'interrupted' interrupted.out || fail "interrupt: no message: $(cat interrupted.out)"
[ -z "$(ls scratch)" ] || fail "interrupt: scratch folders were left: $(ls scratch)"
rm slow/long.fmscript

# Pictures: a reviewed picture passes the same screen, and a changed dialog or another scale
# fails with the actual picture and the differences written beside it.
mkdir pictures
cat >pictures/look.fmscript <<SCRIPT
@expect-snapshot look/dialog.png
@tap "OK"
$dialog
SCRIPT
run picture-missing 1 'there is no reviewed picture .*look/dialog.png' -- --plugin "$plugin" pictures/look.fmscript
run picture-update 0 '^wrote .*pictures/look/dialog.png$' '^1 passed, 0 failed$' -- --plugin "$plugin" --update pictures
[ "$(head -c 4 pictures/look/dialog.png | tail -c 3)" = PNG ] || fail "picture-update: no picture written"
run picture-same 0 '^1 passed, 0 failed$' -- --plugin "$plugin" pictures
# Updating again keeps a picture that still matches.
run picture-kept 0 '^1 passed, 0 failed$' -- --plugin "$plugin" --update pictures
grep -q '^wrote' <<<"$output" && fail "picture-kept: a matching picture was written again"
sed -i 's/"Ann"/"Annabel"/' pictures/look.fmscript
run picture-changed 1 '@expect-snapshot failed: the screen differs from .*look/dialog.png: [0-9]+ pixels differ' \
  -- --plugin "$plugin" --filter look pictures
[ -s pictures/look/dialog.actual.png ] && [ -s pictures/look/dialog.diff.png ] ||
  fail "picture-changed: no actual and diff pictures beside the reviewed one"
sed -i 's/"Annabel"/"Ann"/; 1i # fmhost-args: --scale 1' pictures/look.fmscript
run picture-scale 1 'the picture is 2048x1536 pixels, the screen 1024x768' -- --plugin "$plugin" pictures
sed -i '1d' pictures/look.fmscript
run picture-back 0 '^1 passed, 0 failed$' -- --plugin "$plugin" pictures
[ ! -e pictures/look/dialog.actual.png ] || fail "picture-back: the stale actual picture was left behind"

exit $((failures > 0))
