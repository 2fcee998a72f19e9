#!/usr/bin/env bash
# Builds the reader benchmark and runs it: the first page of a chapter from its downloaded file
# against decoding that file alone; 200 page turns in a comic of 1,500 chapters against one of 15;
# main-loop time per page turn with the pages from the stand-in server against the page image cache;
# opening comics of 15, 1,500 and 10,000 chapters; the resident size over 1,000 page turns (after
# 1,000 against after 100, and its peak over the last hundred against over the first), the picture
# memory kept for reuse and the page image cache's size, each beside its cap.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=Turns).
exec "$(dirname "$0")/bench.sh" reader "$@"
