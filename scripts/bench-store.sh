#!/usr/bin/env bash
# Builds the database benchmark and runs it: writing a reading position against a raw SQLite
# transaction. Extra arguments go to the benchmark program (e.g. --benchmark_filter=WritePosition).
exec "$(dirname "$0")/bench.sh" store "$@"
