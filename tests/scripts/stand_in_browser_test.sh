#!/usr/bin/env bash
# The stand-in browser of local runs, behind the desktop's own xdg-open as the app reaches it: it hands a
# page to the user's browser once, however often xdg-open tries it, passes the address whole (in place of a
# "%s" of the browser's command), and says in one line that no browser opened it.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# The user's browser: it notes each call and ends with the status in "$work/status".
cat >"$work/browser" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$work/calls"
exit "\$(cat "$work/status")"
SCRIPT
chmod +x "$work/browser"

fail() { echo "FAILED: $1"; echo "--- calls:"; cat "$work/calls" 2>/dev/null; echo "--- output:"; cat "$work/out"; exit 1; }
page='https://example.com/app?id=1&lang=en'
# name | the user's browser | its status | xdg-open's answer | the calls it gets | lines said
cases=(
  "no browser|$work/browser|1|fails|$page|1"
  "the browser takes it|$work/browser|0|succeeds|$page|0"
  "a command with %s|$work/browser --new-tab %s:$work/missing|1|fails|--new-tab $page|1"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name user_browser status answer calls said <<<"$row"
  rm -f "$work/calls"
  echo "$status" >"$work/status"
  result=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR="$work/runtime" \
    BROWSER="$source_root/tools/stand-in-browser" VELMORANT_STAND_IN_BROWSER_MODE=browser \
    VELMORANT_USER_BROWSER="$user_browser" xdg-open "$page" >"$work/out" 2>&1 || result=$?
  if [ "$answer" = succeeds ]; then
    [ "$result" -eq 0 ] || fail "$name: xdg-open ended with $result"
  else
    [ "$result" -ne 0 ] || fail "$name: xdg-open succeeded"
  fi
  [ "$(cat "$work/calls")" = "$calls" ] || fail "$name: the browser was not called once with the page"
  lines="$(grep -c '^stand-in-browser: ' "$work/out" || true)"
  [ "$lines" -eq "$said" ] || fail "$name: $lines lines of the stand-in"
  [ -z "$(ls -A "$work/runtime")" ] || fail "$name: a note was left in the runtime folder"
done
echo "stand-in browser: ok"
