#!/usr/bin/env bash
# scripts/run keeps its logs for the user alone, also where an earlier run left them readable by others
# and whatever the umask. The build, the virtual display, the server and the app are stand-ins.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

root="$work/root" bin="$work/bin" data="$work/data"
mkdir -p "$root/scripts" "$root/build/run/tools/twitter-sandbox" "$root/build/run/src" "$bin" "$data"
cp "$source_root/scripts/run" "$root/scripts/run"
stand_in() { printf '#!%s\n%s\n' "$BASH" "$2" >"$1" && chmod +x "$1"; }
stand_in "$root/scripts/deps" 'exit 0'
stand_in "$bin/cmake" 'exit 0'
stand_in "$bin/mcookie" 'echo 00112233445566778899aabbccddeeff'
stand_in "$bin/xauth" 'cat >/dev/null'
stand_in "$bin/Xvfb" 'echo "display started" >&2; echo 99 >&3'
stand_in "$root/build/run/tools/twitter-sandbox/twitter-sandbox" \
  'echo "GET /1.1/users/show.json" >&2
printf "{\"rest\":\"http://127.0.0.1:9/\",\"upload\":\"http://127.0.0.1:9/\",\"consumer_key\":\"k\",\"consumer_secret\":\"s\",\"demo_screen_name\":\"demo\"}\n" >"$2"'
stand_in "$root/build/run/src/velmorant" 'exit 0'

# An earlier run's log, readable by everyone.
echo "old requests" >"$data/twitter-sandbox.log"
chmod 644 "$data/twitter-sandbox.log"

status=0
(
  umask 022
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
  PATH="$bin:$PATH" VELMORANT_DATA_HOME="$data" VELMORANT_RUN_SIGN_IN=off "$BASH" "$root/scripts/run"
) >"$work/out" 2>&1 || status=$?
fail() { echo "FAILED: $1"; echo "--- output:"; cat "$work/out"; exit 1; }
[ "$status" -eq 0 ] || fail "the run ended with $status"
for log in xvfb.log twitter-sandbox.log; do
  [ -s "$data/$log" ] || fail "$log was not written"
  mode="$(stat -c %a "$data/$log")"
  [ "$mode" = 600 ] || fail "$log has the mode $mode"
done
grep -q 'GET /1.1/users/show.json' "$data/twitter-sandbox.log" || fail "the server's log lost its lines"
! grep -q 'old requests' "$data/twitter-sandbox.log" || fail "the earlier run's log was kept"
echo "ok"
