#!/usr/bin/env bash
# Builds the picture editor benchmark and runs it: each filter at its start value on a 1242 × 2208
# picture through the filter panel against the same kernel as a plain loop over a cairo image
# surface. Extra arguments go to the benchmark program (e.g. --benchmark_filter=Pixellate).
exec "$(dirname "$0")/bench.sh" diy "$@"
