#!/usr/bin/env bash
# Builds one benchmark program (optimised, without tests) in build/bench and runs it:
#   scripts/bench.sh NAME [benchmark arguments...]   runs benchmarks/NAME/bench_NAME
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="$1"
shift
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Precompiled headers are cached only when the cache may ignore their time stamps.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCOMIC_BUILD_BENCHMARKS=ON -DCOMIC_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" -j "${COMIC_BUILD_JOBS:-$(nproc)}" --target "bench_$name"
"$root/build/bench/benchmarks/$name/bench_$name" "$@"
