#!/usr/bin/env bash
# The stand-in server under hostile load, on an optimised build (build/bench). Each case starts its
# own `apiserver` on a free loopback port with a temporary data folder:
#  - slow-clients: 150 connections trickling a request head a byte a second (cut off ones come
#    back at once);
#  - many-uploads: 1,300 picture uploads 8 at a time, then 32 twelve-megapixel pictures at once;
#  - many-sessions: 300 key and token exchanges, then token requests of 3.8 MB, 4 at a time;
# while an ordinary client sends one ordinary request every 200 ms (in the last case a sealed call
# of a signed-in device). For each it prints the ordinary requests answered, the slowest of them,
# and the server's resident size before and after the load (and its peak).
#   scripts/bench-standin.sh [--case slow-clients|many-uploads|many-sessions] [--quick]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCOMIC_BUILD_BENCHMARKS=ON -DCOMIC_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${COMIC_BUILD_JOBS:-$(nproc)}" --target apiserver standinload
"$build/tools/standinload/standinload" --server "$build/tools/apiserver/apiserver" "$@"
