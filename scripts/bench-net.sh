#!/usr/bin/env bash
# Builds the API client benchmark (optimised, without tests) in build/bench and runs it: a sealed
# POST through the API client against a plain libcurl POST to the stand-in server on loopback, and
# sealing and opening a 100 KB body against raw AES-128-CBC.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=SealedPost).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCOMIC_BUILD_BENCHMARKS=ON -DCOMIC_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" -j "${COMIC_BUILD_JOBS:-$(nproc)}" --target bench_net
"$root/build/bench/benchmarks/net/bench_net" "$@"
