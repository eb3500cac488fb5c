#!/usr/bin/env bash
# Requests that are not the live page's own get a clear HTTP error and change nothing, decided
# from their headers before any body is read; the server is on loopback only; a taken port is
# refused with a message; Ctrl-C ends the host cleanly. Uses curl against a real `fmhost serve`.
#   http_checks.sh FMHOST PLUGIN
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 FMHOST PLUGIN" >&2; exit 2; }
fmhost=$1 plugin=$2
# shellcheck source=wait_for_port.sh
. "$(dirname "$0")/wait_for_port.sh"
command -v curl >/dev/null || { echo "curl is missing (Debian package curl); run scripts/setup" >&2; exit 1; }
work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# With job control on, the background host keeps Ctrl-C's signal instead of ignoring it, as a
# host started from a terminal does.
set -m
"$fmhost" serve --port 0 --plugin "$plugin" -e '1 + 1' >"$work/out" 2>"$work/err" &
pid=$!
set +m
port=$(wait_for_port "$work/err")
[ -n "$port" ] || { echo "fmhost serve did not print its address:"; cat "$work/err"; exit 1; }
base=http://127.0.0.1:$port

# check NAME STATUS BODY-PATTERN CURL-ARGS...
check() {
  local name=$1 want=$2 pattern=$3; shift 3
  local got
  got=$(curl -s -o "$work/body" -w '%{http_code}' --max-time 10 "$@")
  if [ "$got" != "$want" ]; then
    fail "$name: HTTP $got, expected $want: $(head -c 300 "$work/body")"
  elif [ -n "$pattern" ] && ! grep -Eaq "$pattern" "$work/body"; then
    fail "$name: the body does not say /$pattern/: $(head -c 300 "$work/body")"
  else
    echo "ok: $name: $want $(head -n 1 "$work/body" | head -c 120)"
  fi
}

# The page's own event stream; its hello carries the token of the session.
curl -sN --max-time 100 "$base/events" >"$work/stream" 2>/dev/null &
stream=$!
token=
for _ in $(seq 100); do
  token=$(grep -ao '"viewer":"[0-9a-f]*"' "$work/stream" | head -n 1 | cut -d'"' -f4)
  [ -n "$token" ] && break
  sleep 0.1
done
[ -n "$token" ] || { echo "the event stream sent no token: $(head -c 300 "$work/stream")"; exit 1; }
json=(-H 'Content-Type: application/json')
viewer=(-H "X-Brelka-Viewer: $token")
head -c 2000000 /dev/zero | tr '\0' ' ' >"$work/big"
many=$(printf '{"type":"return"},%.0s' $(seq 257))
printf '{"events":[{"type":"text","text":"\xff"}]}' >"$work/bad-utf8"

# Not the page's own: refused on every endpoint, whatever the body.
for where in / /events /screen.png; do
  check "another site's request for $where" 403 "other sites" -H 'Sec-Fetch-Site: cross-site' "$base$where"
done
check "a same-site page's request" 403 "other sites" -H 'Sec-Fetch-Site: same-site' "${viewer[@]}" "$base/screen.png"
check "another site's page, with the token" 403 "other sites" -H 'Origin: http://attacker.example' "${json[@]}" \
  "${viewer[@]}" --data '{"events":[{"type":"return"}]}' "$base/event"
check "an opaque origin" 403 "other sites" -H 'Origin: null' "$base/events"
check "another host name" 403 "only requests for 127.0.0.1" -H 'Host: attacker.example' "$base/"
check "the screen without the token" 409 "does not hold the session" "$base/screen.png"
check "the screen with another token" 409 "does not hold the session" -H 'X-Brelka-Viewer: 0000' "$base/screen.png"
check "a malformed event without the token" 409 "does not hold the session" "${json[@]}" --data '{"events": [' "$base/event"
check "an oversized event without the token" 409 "does not hold the session" "${json[@]}" \
  --data-binary @"$work/big" "$base/event"
check "calculation without the token" 409 "does not hold the session" "${json[@]}" --data '{"calc":"1"}' "$base/eval"
check "a second stream without the token" 200 "event: refused" --max-time 3 "$base/events"
check "a stream with another token" 200 "event: refused" --max-time 3 "$base/events?viewer=0000"
check "the page itself" 200 "Brelka live preview" -H 'Sec-Fetch-Site: none' "$base/"

# The page's own requests with bodies that cannot be taken.
check "oversized body" 413 "larger than" "${json[@]}" "${viewer[@]}" --data-binary @"$work/big" "$base/event"
check "oversized chunked body" 413 "larger than" "${json[@]}" "${viewer[@]}" -H 'Transfer-Encoding: chunked' \
  --data-binary @"$work/big" "$base/event"
check "oversized calculation" 413 "larger than" "${json[@]}" "${viewer[@]}" --data-binary @"$work/big" "$base/eval"
check "not JSON" 400 "not JSON" "${json[@]}" "${viewer[@]}" --data '{"events": [' "$base/event"
check "not an object" 400 "must be an object" "${json[@]}" "${viewer[@]}" --data '[1]' "$base/event"
check "no events array" 400 "array \"events\"" "${json[@]}" "${viewer[@]}" --data '{"events": 3}' "$base/event"
check "unknown type" 400 "unknown type \"explode\"" "${json[@]}" "${viewer[@]}" --data '{"events":[{"type":"explode"}]}' "$base/event"
check "touch without a point" 400 "needs a number \"y\"" "${json[@]}" "${viewer[@]}" \
  --data '{"events":[{"type":"touch","phase":"began","x":1}]}' "$base/event"
check "touch with a bad phase" 400 "phase" "${json[@]}" "${viewer[@]}" \
  --data '{"events":[{"type":"touch","phase":"hover","x":1,"y":2}]}' "$base/event"
check "point out of range" 400 "out of range" "${json[@]}" "${viewer[@]}" \
  --data '{"events":[{"type":"scroll","x":1,"y":2,"dx":0,"dy":1e300}]}' "$base/event"
check "empty text" 400 "non-empty \"text\"" "${json[@]}" "${viewer[@]}" --data '{"events":[{"type":"text","text":""}]}' "$base/event"
check "invalid UTF-8" 400 "not JSON" "${json[@]}" "${viewer[@]}" --data-binary @"$work/bad-utf8" "$base/event"
check "too many events" 400 "more than 256" "${json[@]}" "${viewer[@]}" --data "{\"events\":[${many%,}]}" "$base/event"
for type in text/plain application/jsonx 'application/json-patch+json' 'application/json; charset=latin1'; do
  check "content type $type" 415 "Content-Type: application/json" -H "Content-Type: $type" "${viewer[@]}" \
    --data '{"events":[]}' "$base/event"
done
check "calculation without calc" 400 "calc" "${json[@]}" "${viewer[@]}" --data '{"calculation":"1"}' "$base/eval"
check "a device without the token" 409 "does not hold the session" "${json[@]}" --data '{"screen":"iphone"}' "$base/device"
check "a device without a screen" 400 "screen" "${json[@]}" "${viewer[@]}" --data '{"device":"iphone"}' "$base/device"
check "recording without a switch" 400 "record" "${json[@]}" "${viewer[@]}" --data '{"record":"yes"}' "$base/record"
check "recording without the token" 409 "does not hold the session" "${json[@]}" --data '{"record":true}' "$base/record"
check "an unknown device" 400 "unknown screen profile 'watch'" "${json[@]}" "${viewer[@]}" --data '{"screen":"watch"}' "$base/device"
check "wrong path" 404 "not part of the live preview" "${viewer[@]}" "$base/admin"
check "wrong method" 404 "not part of the live preview" -X DELETE "$base/"

# And what the page may do.
check "an event with a charset" 204 "" -H 'Content-Type: application/json; charset=UTF-8' "${viewer[@]}" \
  -H 'Sec-Fetch-Site: same-origin' -H "Origin: $base" --data '{"events":[{"type":"return"}]}' "$base/event"
check "the screen" 200 "PNG" "${viewer[@]}" "$base/screen.png"

# Loopback only: the port is closed on every other address of this machine.
for address in $(hostname -I 2>/dev/null); do
  case $address in 127.*|*:*) continue ;; esac
  if curl -s -o /dev/null --max-time 3 "http://$address:$port/"; then
    fail "the server answers on $address"
  else
    echo "ok: not reachable on $address"
  fi
done
if "$fmhost" serve --bind 0.0.0.0 -e 1 >/dev/null 2>"$work/bind"; then fail "--bind was accepted"; fi
grep -q -- "--bind" "$work/bind" && echo "ok: there is no option to listen elsewhere" || fail "--bind: $(cat "$work/bind")"

# A backdrop that cannot be shown is refused before anything runs.
for bad in "$work/missing.png" "$0"; do
  "$fmhost" serve --port 0 --plugin "$plugin" --backdrop "$bad" -e 1 >/dev/null 2>"$work/backdrop"
  status=$?
  if [ $status -eq 2 ] && grep -Eq "cannot read the backdrop|is not a picture fmhost can read" "$work/backdrop"; then
    echo "ok: backdrop $(basename "$bad") is refused: $(head -c 120 "$work/backdrop")"
  else fail "backdrop $bad: status $status: $(cat "$work/backdrop")"; fi
done

# A second host on the same port says why it cannot start.
timeout 20 "$fmhost" serve --port "$port" --plugin "$plugin" -e 1 >/dev/null 2>"$work/taken"
status=$?
if [ $status -eq 2 ] && grep -q "the port is in use" "$work/taken"; then echo "ok: a taken port is refused"
else fail "taken port: status $status: $(cat "$work/taken")"; fi

# None of the refused requests ran anything or ended the host; Ctrl-C ends it cleanly, within
# a second even with the page connected.
kill -INT "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "fmhost serve did not end within 10 s of Ctrl-C"; fi
grep -aq '^event: ended' "$work/stream" || fail "the page was not told that the host ended"
kill "$stream" 2>/dev/null
wait "$pid"
status=$?
pid=
[ $status -eq 0 ] || fail "Ctrl-C: exit status $status"
[ "$(cat "$work/out")" = "2" ] || fail "standard output is not just the script's result: $(cat "$work/out")"
grep -q "interrupted; ending" "$work/err" || fail "no ending message: $(cat "$work/err")"
grep -q "the plug-in was shut down" "$work/err" || fail "the plug-in was not shut down: $(cat "$work/err")"
[ $failed -eq 0 ] && echo "ok: Ctrl-C ended the host with status 0 and shut the plug-in down"

# A page that goes away while a dialog waits ends the host too, saying that the dialog's call
# could not finish; the run must not hang on it.
"$fmhost" serve --port 0 --plugin "$plugin" \
  -e 'Brelka_InputDialog ( "Left open" ; "OK" ; "text¶Name:" ; "" )' >"$work/out2" 2>"$work/err2" &
pid=$!
port=$(wait_for_port "$work/err2")
curl -sN --max-time 2 "http://127.0.0.1:$port/events" >"$work/events" 2>/dev/null
grep -q '^event: hello' "$work/events" || fail "the page's stream did not start: $(head -c 300 "$work/events")"
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "fmhost serve did not end within 15 s of the page going away"; fi
wait "$pid"
status=$?
pid=
if [ $status -eq 3 ] && grep -q "the page was closed; ending" "$work/err2" &&
   grep -q "was still waiting for its dialog; the plug-in was not shut down" "$work/err2"; then
  echo "ok: a page closed over an open dialog ends the host with status 3"
else
  fail "page closed over a dialog: status $status: $(cat "$work/err2")"
fi
exit $failed
