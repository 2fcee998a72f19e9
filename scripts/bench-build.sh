#!/usr/bin/env bash
# Builds the named targets in the optimised benchmark flavour (build/bench, without tests), which
# every benchmark script runs from, with the same compiler, linker, batching and cache as build.sh:
#   scripts/bench-build.sh TARGET...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/bench"
source "$root/scripts/toolchain.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}" "${launcher[@]}" \
  -DCOMIC_BUILD_BENCHMARKS=ON -DCOMIC_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j "${COMIC_BUILD_JOBS:-$(nproc)}" --target "$@"
