#!/usr/bin/env bash
# scripts/run tells Qt that the app's display is an X one, so that a Wayland session's type does not send
# it looking for a Wayland plugin first; a platform the user chose is kept. The build, the virtual display,
# the server and the app are stand-ins; the app writes down the platform it was given.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/run_stand_ins.sh"
stand_in "$root/build/run/src/velmorant" "echo \"\${QT_QPA_PLATFORM:-unset}\" >'$work/platform'"

fail() { echo "FAILED: $1"; echo "--- output:"; cat "$work/out"; exit 1; }
# run <expected platform> <environment...>: one run in the environment, the app given the expected platform.
run() {
  local expected="$1" status=0
  shift
  mkdir -p "$work/data"
  (
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    export PATH="$bin:$PATH" VELMORANT_DATA_HOME="$work/data" VELMORANT_RUN_SIGN_IN=off "$@"
    "$BASH" "$root/scripts/run"
  ) >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the run ($*) ended with $status"
  [ "$(cat "$work/platform")" = "$expected" ] || fail "with $*, the app got the platform $(cat "$work/platform")"
  rm -rf "$work/data" "$work/platform"
}
run xcb XDG_SESSION_TYPE=wayland
run xcb XDG_SESSION_TYPE=wayland DISPLAY=:5
run offscreen XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=offscreen
echo "ok"
