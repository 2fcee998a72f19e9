#!/usr/bin/env bash
# Builds the named targets in the optimised benchmark flavour (build/bench, without tests), which
# every benchmark script runs from:
#   scripts/bench-build.sh TARGET...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # As in build.sh: paths relative to the checkout, and the sloppiness precompiled headers need.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCOMIC_BUILD_BENCHMARKS=ON -DCOMIC_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" -j "${COMIC_BUILD_JOBS:-$(nproc)}" --target "$@"
