# Sourced by the tests of scripts/run once they have set source_root and work: a copy of scripts/run in
# "$root" whose build, virtual display and simulated server are stand-ins, with the system commands it calls
# in "$bin" to put first on PATH. The display and the server each write a line to their logs. The test makes
# the app's stand-in itself: stand_in "$root/build/run/src/velmorant" '<what it does>'.
root="$work/root" bin="$work/bin"
mkdir -p "$root/scripts" "$root/build/run/tools/twitter-sandbox" "$root/build/run/src" "$bin"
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
