#!/usr/bin/env bash
# Download throughput, on an optimised build (build/bench):
#  - the download engine in the background state (up to 50 transfers of each kind handed to the
#    background transfer service, at most 2 connections per host), as the download driver reports
#    it: pages per second from queuing the chapters to the last chapter finished;
#  - the engine's resident size after 300 pages stored against after 30 (median of the ratios);
#  - plain libcurl multi (tools/curlbaseline) fetching the same page addresses with at most 2
#    connections per host, each body written to a file;
# both over 10 chapters × 30 pages of 150 to 400 KB from the stand-in server (--shape bench) on
# loopback. Repetitions alternate in random order; the medians are printed side by side with their
# ratio. Then one download killed once half its pages are stored and started again: every page
# stored once (files stored before the kill keep their inode), every file equal to the server's
# bytes, the counters equal to the page counts.
#   scripts/bench-downloads.sh [REPETITIONS]      (default 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
reps="${1:-5}"
build="$root/build/bench"
"$root/scripts/bench-build.sh" apiserver downloaddriver curlbaseline

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/apiserver/apiserver" --port 0 --data "$work/server" --shape bench >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 300); do grep -q "listening on" "$work/server.log" && break; sleep 0.1; done
base="$(sed -n 's/^apiserver listening on \(http[^ ]*\) .*/\1/p' "$work/server.log")"
[[ -n "$base" ]] || { cat "$work/server.log"; echo "bench-downloads: the stand-in server did not start" >&2; exit 1; }
key="$work/server/public_key2.pem"

book=200001
parts="$(seq -s, $((book * 100000 + 1)) $((book * 100000 + 10)))"
pages=300
driver() {
  local home="$1"
  shift
  "$build/tools/downloaddriver/downloaddriver" --home "$home" --api-base "$base" --api-key "$key" "$@"
}

# A first download paints every picture once at the server, and gives the baseline its addresses.
driver "$work/warm" background queue "$book" "$parts" wait 600 urls "$work/urls.txt" >"$work/warm.log" 2>&1 ||
  { cat "$work/warm.log"; echo "bench-downloads: the warm-up download failed" >&2; exit 1; }
[[ "$(wc -l <"$work/urls.txt")" -eq "$pages" ]] ||
  { cat "$work/warm.log"; echo "bench-downloads: the warm-up stored $(wc -l <"$work/urls.txt") of $pages pages" >&2; exit 1; }
rm -rf "$work/warm"

engine_rates=()
curl_rates=()
resident_ratios=()
run_engine() {
  local log="$work/engine.log"
  driver "$work/engine" background queue "$book" "$parts" wait 600 >"$log" 2>&1 || { cat "$log"; exit 1; }
  grep -q "^throughput: $pages pages" "$log" || { cat "$log"; echo "bench-downloads: not every page stored" >&2; exit 1; }
  engine_rates+=("$(sed -n 's/^throughput: .*, \([0-9.]*\) pages\/second$/\1/p' "$log")")
  local early late
  early="$(sed -n 's/^resident: \([0-9]*\) bytes after 30 pages stored$/\1/p' "$log")"
  late="$(sed -n 's/^resident: \([0-9]*\) bytes after 300 pages stored$/\1/p' "$log")"
  if [[ -n "$early" && -n "$late" ]]; then
    resident_ratios+=("$(awk -v a="$late" -v b="$early" 'BEGIN { printf "%.3f", a / b }')")
  fi
  rm -rf "$work/engine"
}
run_curl() {
  local line
  line="$("$build/tools/curlbaseline/curlbaseline" --urls "$work/urls.txt" --out "$work/curl")" || { echo "$line"; exit 1; }
  curl_rates+=("$(sed -n 's/.*pages\/second \([0-9.]*\)$/\1/p' <<<"$line")")
  rm -rf "$work/curl"
}
for i in $(seq "$reps"); do
  if ((RANDOM % 2)); then run_engine; run_curl; else run_curl; run_engine; fi
  echo "repetition $i: engine ${engine_rates[-1]} pages/s, libcurl ${curl_rates[-1]} pages/s"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
engine="$(median "${engine_rates[@]}")"
curl="$(median "${curl_rates[@]}")"
echo
printf '%-52s %14s\n' "medians of $reps repetitions, $pages pages of 150-400 KB" "pages/second"
printf '%-52s %14s\n' "download engine, background state" "$engine"
printf '%-52s %14s\n' "libcurl multi, 2 connections per host, to files" "$curl"
printf '%-52s %14s\n' "engine / libcurl (target: at least 0.80)" "$(awk -v a="$engine" -v b="$curl" 'BEGIN { printf "%.2f", a / b }')"
# The engine's resident size once 300 pages are stored against once 30 are, median over the
# repetitions: memory that grows with the pages stored shows here.
if ((${#resident_ratios[@]})); then
  printf 'ratio resident size after 300 pages stored / after 30: %.2f (target <= 1.20)\n' "$(median "${resident_ratios[@]}")"
else
  echo "ratio resident size after 300 pages stored / after 30: not measured (no resident lines)"
fi

# Killed once half the pages are stored, then started again. The stand-in serves each picture
# 10 ms late for this part (same pictures), so that the download lasts long enough for the kill to
# land while pages are being stored rather than after the last one.
echo
kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
"$build/tools/apiserver/apiserver" --port 0 --data "$work/server" --shape bench --page-delay 0.01 >"$work/server2.log" 2>&1 &
server_pid=$!
for _ in $(seq 300); do grep -q "listening on" "$work/server2.log" && break; sleep 0.1; done
base="$(sed -n 's/^apiserver listening on \(http[^ ]*\) .*/\1/p' "$work/server2.log")"
[[ -n "$base" ]] || { cat "$work/server2.log"; echo "bench-downloads: the slower stand-in did not start" >&2; exit 1; }
home="$work/kill"
# The program itself in the background (not a function's subshell), so that the kill reaches it.
"$build/tools/downloaddriver/downloaddriver" --home "$home" --api-base "$base" --api-key "$key" \
  background queue "$book" "$parts" wait 600 >"$work/kill1.log" 2>&1 &
pid=$!
# Page files appear as the engine stores them (its progress lines come in bursts from the main loop).
for _ in $(seq 60000); do
  (($(find "$home/Library/vcomics" -type f 2>/dev/null | wc -l) >= pages / 2)) && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.005
done
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
seen="$(find "$home/Library/vcomics" -type f 2>/dev/null | wc -l)"
# The next start hands back what finished in the session meanwhile, then checks and records the
# stored pages' files; the one after that recovers the rest and checks again.
driver "$home" check "$work/inodes.txt" >"$work/kill2.log" 2>&1 || true
driver "$home" recover background wait 600 check "$work/inodes.txt" >"$work/kill3.log" 2>&1 || true
before="$(sed -n 's/^check: \([0-9]*\) of .*/\1/p' "$work/kill2.log")"
after="$(sed -n 's/^check: \([0-9]*\) of .*/\1/p' "$work/kill3.log")"
kept="$(sed -n 's/^check: .* pages stored, \([0-9]*\) kept their file.*/\1/p' "$work/kill3.log")"
fetched="$(grep -c '^page stored' "$work/kill3.log" || true)"
echo "killed with $seen page files written; stored at the next start: ${before:-?}; stored by recovery: $fetched; in the end: ${after:-?} of $pages"
echo "pages stored before recovery that kept their file: ${kept:-?} of ${before:-?}"
grep -h '^check' "$work/kill2.log" "$work/kill3.log" || true
if [[ "$after" == "$pages" && "$kept" == "$before" && $((before + fetched)) -eq "$pages" ]] &&
  ! grep -q '^check failed' "$work/kill2.log" "$work/kill3.log"; then
  echo "kill and relaunch: every page stored once, every file whole and equal to the server's, counters match"
else
  echo "kill and relaunch: FAILED (logs: kill1, kill2, kill3 above)" >&2
  tail -n 20 "$work/kill2.log" "$work/kill3.log" >&2
  exit 1
fi
