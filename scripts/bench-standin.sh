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
"$root/scripts/bench-build.sh" apiserver standinload
"$build/tools/standinload/standinload" --server "$build/tools/apiserver/apiserver" "$@"
