# Sourced by the live preview's shell checks.
# wait_for_port LOG [TENTHS]: waits (up to TENTHS tenths of a second, default 200) until
# `fmhost serve` has written its address to LOG, and prints the port; prints nothing and
# answers 1 when it never does.
wait_for_port() {
  local log=$1 tries=${2:-200} port=
  for _ in $(seq "$tries"); do
    port=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$log" 2>/dev/null | head -n 1 | sed 's/.*://')
    [ -n "$port" ] && { echo "$port"; return 0; }
    sleep 0.1
  done
  return 1
}
