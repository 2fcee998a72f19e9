#!/usr/bin/env bash
# Runs copies of test programs at once, each as CTest runs it (its command, environment and folder
# in the checked build build/test, which ./scripts/test.sh builds), and says how many copies of each
# passed: a test that holds only when the machine is idle fails here. The copies of a program that
# CTest runs as shards are spread over its shards (copy N runs shard N modulo their number), so that
# every test runs COPIES / shards times while COPIES processes run at once. Each copy has its own
# network guard log; the output of a failed copy stays in build/test/copies/PROGRAM/N.log.
# Usage: copies.sh [-n COPIES] PROGRAM [PROGRAM...] [-- gtest arguments]
#   (PROGRAM as CTest names it without a shard: test_reader, replay_picture; 24 copies unless -n.)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/test"
copies=24
programs=() extra=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    -n) copies="$2"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) programs+=("$1"); shift ;;
  esac
done
[ "${#programs[@]}" -gt 0 ] || { echo "usage: copies.sh [-n COPIES] PROGRAM... [-- gtest arguments]" >&2; exit 2; }
status=0
for program in "${programs[@]}"; do
  # The program's entries as CTest runs them, one line each: folder, then the environment and the
  # command, NUL-separated.
  mapfile -t entries < <(cd "$build" && ctest --show-only=json-v1 | python3 -c '
import json, re, sys
for test in json.load(sys.stdin)["tests"]:
    if re.fullmatch(re.escape(sys.argv[1]) + r"(_[0-9]+of[0-9]+)?", test["name"]):
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = [e for e in properties.get("ENVIRONMENT", []) if not e.startswith("COMIC_NET_GUARD_LOG=")]
        folder = properties.get("WORKING_DIRECTORY", ".")
        print("\\0".join([folder] + environment + ["--"] + test["command"]))
' "$program")
  [ "${#entries[@]}" -gt 0 ] || { echo "$program: no such test" >&2; status=1; continue; }
  out="$build/copies/$program"
  rm -rf "$out"
  mkdir -p "$out"
  started=$SECONDS
  pids=()
  for i in $(seq "$copies"); do
    (
      entry="${entries[$(( (i - 1) % ${#entries[@]} ))]}"
      mapfile -t -d '' fields < <(printf '%b' "$entry")
      cd "$build" && cd "${fields[0]}" || exit 1
      environment=() command=()
      for ((f = 1; f < ${#fields[@]}; f++)); do
        if [ "${fields[$f]}" = "--" ]; then command=("${fields[@]:$((f + 1))}"); break; fi
        environment+=("${fields[$f]}")
      done
      export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
      env "${environment[@]}" COMIC_NET_GUARD_LOG="$out/$i.guard" "${command[@]}" "${extra[@]}" >"$out/$i.log" 2>&1 || exit 1
      # A look-up or a connection beyond loopback fails the copy as it fails the suite.
      [ ! -s "$out/$i.guard" ] || exit 1
    ) &
    pids+=($!)
  done
  passed=0
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      passed=$((passed + 1))
      rm -f "$out/$((i + 1)).log"
    fi
  done
  echo "$program: $passed of $copies passed in $((SECONDS - started)) s (${#entries[@]} shard(s))"
  [ "$passed" -eq "$copies" ] || status=1
done
exit "$status"
