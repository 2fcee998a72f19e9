#!/usr/bin/env bash
# Builds one benchmark program (optimised, without tests) in build/bench and runs it:
#   scripts/bench.sh NAME [benchmark arguments...]   runs benchmarks/NAME/bench_NAME
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="$1"
shift
"$root/scripts/bench-build.sh" "bench_$name"
"$root/build/bench/benchmarks/$name/bench_$name" "$@"
