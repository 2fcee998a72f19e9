#!/usr/bin/env bash
# The stand-in server under hostile load, on an optimised build (build/bench). Each case starts its
# own `apiserver` on a free loopback port with a temporary data folder:
#  - slow-clients: 150 connections trickling a request head a byte a second (cut off ones come
#    back at once);
#  - many-uploads: 1,300 picture uploads 8 at a time, then 32 twelve-megapixel pictures at once;
#  - many-sessions: 300 key and token exchanges, then token requests of 3.8 MB, 4 at a time;
#  - clients without a session: log-uploads (100 of 3 MB), json-bodies (six plain POSTs of a 4 MB
#    "[{},...]"), request-log (20,000 distinct 8 KB paths), shelf-changes (50 of 3.9 MB for a known
#    user), topic-lists (2,000 long topics, then 16 list requests at once), long-replies (three of
#    2.85 MB), endless-header (one header line as fast as the server reads it);
# while an ordinary client sends one ordinary request every 200 ms (in the many-sessions case a
# sealed call of a signed-in device). For each it prints the ordinary requests answered, the
# slowest of them, and the server's resident size before and after the load (and its peak).
#   scripts/bench-standin.sh [--case NAME] [--quick] [--slow-clients N]
# A server program built elsewhere (an earlier version, to compare) runs with --server PATH given to
# build/bench/tools/standinload/standinload directly.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
"$root/scripts/bench-build.sh" apiserver standinload
"$build/tools/standinload/standinload" --server "$build/tools/apiserver/apiserver" "$@"
