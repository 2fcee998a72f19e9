#!/usr/bin/env bash
# Installs what is missing, builds the application and runs it. Arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/run" -DCOMIC_BUILD_TESTS=OFF >/dev/null
exec "$root/build/run/app/comicreader" "$@"
