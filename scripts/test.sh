#!/usr/bin/env bash
# Installs what is missing, builds every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs the whole suite and, beside it, the application's default walk on the same build. Fails when a test or
# the walk fails. Arguments go to ctest (`./scripts/test.sh -R test_app`); with arguments, only the
# tests they choose run and the walk is left out.
#
# Without arguments the program and its program tests are built first; the default walk and the
# program tests then run while the other test programs are built, and those run once built. CTest
# starts the longest entries first (their costs are given where they are registered). Every test and
# the walk run under the network guard (tests/support/netguard): the run fails when any of them looked
# up a name or connected beyond loopback.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Each stage's line says how long the command had run when it began or ended.
stage() { echo "[$SECONDS s] $*"; }
"$root/scripts/setup.sh"
options=(-DCOMIC_SANITIZE=ON -DCOMIC_BUILD_TESTS=ON)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
build="$root/build/test"
# The tests spend much of their time waiting for the stand-in server and the main loop's timers, so
# twice as many run at once as there are processors.
jobs="${COMIC_TEST_JOBS:-$(( $(nproc) * 2 ))}"

if [ "$#" -gt 0 ]; then
  "$root/scripts/build.sh" "$build" "${options[@]}"
  cd "$build"
  exec ctest --output-on-failure -j "$jobs" "$@"
fi

# The program, the stand-in server and the program tests are built first: the default walk and the
# program tests mostly wait for the program's screens and its server, so they run while the other
# test programs are built, and those tests then run beside whatever of them is left.
stage "building the program and the program tests"
"$root/scripts/build.sh" "$build" "${options[@]}" -- comicreader apiserver downloaddriver test_app
cd "$build"

# The default walk through every screen, on a home folder of its own; its screenshots and log stay in
# build/test/walk for a look after a failure.
walk="$build/walk"
rm -rf "$walk"
mkdir -p "$walk"
# The walk runs under the tests' network guard too: it and its embedded server stay on loopback,
# and whatever it looks up or connects to beyond is refused and listed in $walk/net-guard.log.
guard="$build/tests/support/netguard/libcomic_netguard.so"
[ -f "$guard" ] || { echo "the network guard $guard was not built" >&2; exit 1; }
# The two runs of the tests below share the guard's log: it is emptied here and read once both have
# ended, in place of the entries net_guard_begin and net_guard_check that a single ctest runs.
guard_log="$build/net-guard.log"
rm -f "$guard_log"
unguarded=(-FA net_guard -E '^net_guard_(begin|check)$')
stage "the default walk (its log in $walk/walk.log) and the program tests (theirs in $build/program-tests.log)"
LD_PRELOAD="$guard" COMIC_NET_GUARD_LOG="$walk/net-guard.log" \
  "$build/app/comicreader" --home "$walk/home" >"$walk/walk.log" 2>&1 &
walk_pid=$!
ctest --test-dir "$build/tests/app" --output-on-failure -j "$jobs" "${unguarded[@]}" >"$build/program-tests.log" 2>&1 &
program_tests_pid=$!

stage "building the other tests"
built=0
"$root/scripts/build.sh" "$build" "${options[@]}" || built=$?
suite=0
if [ "$built" -eq 0 ]; then
  stage "the other tests"
  ctest --output-on-failure -j "$jobs" -FA net_guard -E '^(test_app_.*|net_guard_(begin|check))$' || suite=$?
else
  suite=$built
fi
stage "the other tests ended"

program_tests=0
wait "$program_tests_pid" || program_tests=$?
stage "the program tests ended"
cat "$build/program-tests.log"

status=0
wait "$walk_pid" || status=$?
stage "the default walk ended"
grep -E '^(walk|  line [0-9]+):|commands? failed:' "$walk/walk.log" || true
if [ "$status" -ne 0 ]; then
  echo "the default walk failed (status $status); the end of its log:" >&2
  tail -n 40 "$walk/walk.log" >&2
fi
if [ -s "$walk/net-guard.log" ]; then
  echo "the default walk looked up names or connected beyond loopback:" >&2
  cat "$walk/net-guard.log" >&2
  status=1
fi
guarded=0
cmake -DLOG="$guard_log" -P "$root/tests/support/netguard/CheckLog.cmake" || guarded=$?
[ "$suite" -eq 0 ] && [ "$program_tests" -eq 0 ] && [ "$status" -eq 0 ] && [ "$guarded" -eq 0 ]
