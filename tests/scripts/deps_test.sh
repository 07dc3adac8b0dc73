#!/usr/bin/env bash
# scripts/deps for a user with neither root nor sudo: it names the missing packages and the command that
# installs them, installs nothing and fails. The system commands it uses are stand-ins on PATH.
set -euo pipefail
deps="$(cd "$(dirname "$0")/../.." && pwd)/scripts/deps"
bin="$(mktemp -d)"
trap 'rm -rf "$bin"' EXIT

stand_in() { printf '#!%s\n%s\n' "$BASH" "$2" >"$bin/$1" && chmod +x "$bin/$1"; }
stand_in id 'echo 1000'
# Everything is installed but curl and xauth.
stand_in dpkg-query 'for p in "$@"; do case "$p" in -*|curl|xauth) ;; *) echo "$p ii ";; esac; done'
stand_in apt-get "touch '$bin/apt-get-ran'"

status=0
PATH="$bin" "$BASH" "$deps" >"$bin/out" 2>&1 || status=$?
fail() { echo "FAILED: $1"; echo "--- output:"; cat "$bin/out"; exit 1; }
[ "$status" -ne 0 ] || fail "it succeeded"
[ ! -e "$bin/apt-get-ran" ] || fail "it ran apt-get"
grep -q 'missing: xauth curl$' "$bin/out" || fail "it does not name the missing packages"
grep -q 'as root with: apt-get install --no-install-recommends xauth curl$' "$bin/out" \
  || fail "it does not say how to install them"
[ "$(wc -l <"$bin/out")" -eq 2 ] || fail "it says more than two lines"
echo "ok"
