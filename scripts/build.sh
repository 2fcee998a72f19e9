#!/usr/bin/env bash
# Configures and builds one flavour of the project.
# Usage: build.sh <build-dir> [cmake options...] [-- targets...]; without targets, everything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
options=() targets=()
while [ "$#" -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  options+=("$1"); shift
done
source "$root/scripts/toolchain.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${toolchain[@]}" "${launcher[@]}" "${options[@]}" >/dev/null
jobs="${COMIC_BUILD_JOBS:-$(nproc)}"
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
