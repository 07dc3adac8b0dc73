#!/usr/bin/env bash
# scripts/run on a data folder that another run holds refuses, and names the command that hands a link to
# the app of that run; the command, run as printed, starts the app on that run's data and runtime folders
# with the link. The app is a stand-in that says what it was given.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

root="$work/root" data="$work/data folder"
mkdir -p "$root/scripts" "$root/build/run/src" "$data"
cp "$source_root/scripts/run" "$root/scripts/run"
printf '#!%s\necho "app: data=$VELMORANT_DATA_HOME runtime=$XDG_RUNTIME_DIR link=$1"\n' "$BASH" \
  >"$root/build/run/src/velmorant"
chmod +x "$root/build/run/src/velmorant"

fail() { echo "FAILED: $1"; echo "--- output:"; cat "$work/out"; exit 1; }

# The other run: its process id and its app's runtime folder, and the lock held.
printf '4242\n%s\n' "$work/its runtime" >"$data/scripts-run.lock"
exec {holder}>>"$data/scripts-run.lock"
flock -n "$holder"

status=0
VELMORANT_DATA_HOME="$data" "$BASH" "$root/scripts/run" 'doviridadi://lunderwick' >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the refused run ended with $status"
grep -q 'another run (pid 4242)' "$work/out" || fail "the refusal does not name the other run"
command="$(sed -n 's/^scripts\/run: to open a link in the app of that run: //p' "$work/out")"
[ -n "$command" ] || fail "the refusal names no way to hand over a link"
answer="$(eval "$command")"
[ "$answer" = "app: data=$data runtime=$work/its runtime link=doviridadi://lunderwick" ] \
  || fail "the named command gives the app: $answer"
echo "ok"
