#!/usr/bin/env bash
# The order in which the reader's pages are decoded and what the decodings hold, with this
# checkout's code and an earlier commit's (default: main), built side by side:
#   scripts/bench-decode-order.sh [EARLIER_COMMIT] [ROUNDS]
# prints for each "visible page, waiting / decoding alone" (a 12-megapixel page on screen asked
# while six 24-megapixel pages decoded ahead wait, against it decoded alone) and the process's peak
# resident size in the mixed run (those pages, album thumbnails and an album picture at once).
# The program is benchmarks/reader/DecodeOrder.cpp; the pictures are made as it runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
earlier="${1:-main}"
rounds="${2:-3}"
old="$root/build/bench-earlier-order"
"$root/scripts/bench-build.sh" decode_order >/dev/null
# The earlier commit's sources with this checkout's program, built in their own folder.
rm -rf "$old/src" && mkdir -p "$old/src"
git -C "$root" archive "$earlier" | tar -x -C "$old/src"
cp "$root/benchmarks/reader/DecodeOrder.cpp" "$old/src/benchmarks/reader/"
grep -q 'decode_order' "$old/src/benchmarks/reader/CMakeLists.txt" ||
  printf 'add_executable(decode_order DecodeOrder.cpp)\ntarget_link_libraries(decode_order PRIVATE reader_views platform_ui)\n' \
    >>"$old/src/benchmarks/reader/CMakeLists.txt"
(cd "$old/src" && scripts/bench-build.sh decode_order >/dev/null)
for side in before after; do
  program="$root/build/bench/benchmarks/reader/decode_order"
  [ "$side" = before ] && program="$old/src/build/bench/benchmarks/reader/decode_order"
  echo "== $side ($([ "$side" = before ] && echo "$earlier" || echo "this checkout"))"
  "$program" order "$rounds"
  "$program" mixed
done
