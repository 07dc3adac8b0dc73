#!/usr/bin/env bash
# scripts/run keeps its logs for the user alone, also where an earlier run left them readable by others
# and whatever the umask. The build, the virtual display, the server and the app are stand-ins.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/run_stand_ins.sh"
data="$work/data"
mkdir -p "$data"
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
