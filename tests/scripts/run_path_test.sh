#!/usr/bin/env bash
# The programs carry no run path entry that the loader reads as the working folder (an empty or relative
# one): started from a folder that holds a library of the same name, they would load it.
# Usage: run_path_test.sh <program...>
set -euo pipefail
status=0
for program in "$@"; do
  paths="$(readelf -d "$program" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p')"
  [ -z "$paths" ] && continue
  IFS=':' read -r -a entries <<<"$paths:"
  for entry in "${entries[@]}"; do
    case "$entry" in
      /* | '$ORIGIN'*) ;;
      *)
        echo "FAILED: $program has the run path '$paths', whose entry '$entry' names the working folder"
        status=1
        break
        ;;
    esac
  done
done
exit "$status"
