#!/usr/bin/env bash
# Builds the API client benchmark and runs it: a sealed POST through the API client against a plain
# libcurl POST to the stand-in server on loopback, and sealing and opening a 100 KB body against raw
# AES-128-CBC. Extra arguments go to the benchmark program (e.g. --benchmark_filter=SealedPost).
exec "$(dirname "$0")/bench.sh" net "$@"
