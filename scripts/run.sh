#!/usr/bin/env bash
# Installs what is missing, builds the application and runs it. Arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
log="$root/build/run-build.log"
mkdir -p "$root/build"
if ! "$root/scripts/build.sh" "$root/build/run" -DCOMIC_BUILD_TESTS=OFF >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "build failed; the whole log is in $log" >&2
  exit 1
fi
exec "$root/build/run/app/comicreader" "$@"
