#!/usr/bin/env bash
# Runs copies of test programs at once, each with the suite's environment (the checked build
# build/test, which ./scripts/test.sh builds), and says how many copies of each passed: a test that
# holds only when the machine is idle fails here. Each copy has its own network guard log; the
# output of a failed copy stays in build/test/copies/PROGRAM/N.log.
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
guard="$build/tests/support/netguard/libcomic_netguard.so"
[ -f "$guard" ] || { echo "the network guard $guard was not built" >&2; exit 1; }
status=0
for program in "${programs[@]}"; do
  # The program's command line as CTest runs it (a replay names its corpus folder), from the first
  # entry that runs it.
  mapfile -t command < <(cd "$build" && ctest --show-only=json-v1 | python3 -c '
import json, re, sys
for test in json.load(sys.stdin)["tests"]:
    if re.fullmatch(re.escape(sys.argv[1]) + r"(_1of[0-9]+)?", test["name"]):
        print("\n".join(test["command"]))
        break
' "$program")
  [ "${#command[@]}" -gt 0 ] || { echo "$program: no such test" >&2; status=1; continue; }
  out="$build/copies/$program"
  rm -rf "$out"
  mkdir -p "$out"
  started=$SECONDS
  pids=()
  for i in $(seq "$copies"); do
    (
      cd "$build" || exit 1
      export COMIC_SOURCE_DIR="$root" TZ=Asia/Shanghai LD_PRELOAD="$guard" COMIC_NET_GUARD_LOG="$out/$i.guard"
      export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
      "${command[@]}" "${extra[@]}" >"$out/$i.log" 2>&1 || exit 1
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
  echo "$program: $passed of $copies passed in $((SECONDS - started)) s"
  [ "$passed" -eq "$copies" ] || status=1
done
exit "$status"
