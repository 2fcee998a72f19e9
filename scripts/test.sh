#!/usr/bin/env bash
# Installs what is missing, builds every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs the whole suite and, beside it, the application's default walk on the same build. Fails when a test or
# the walk fails. Arguments go to ctest (`./scripts/test.sh -R test_app`); with arguments, only the
# tests they choose run and the walk is left out.
#
# Without arguments the program and its program tests are built first; the default walk and the
# program tests then run while the other test programs are built, and those run once built. CTest
# starts the longest entries first (their costs are given where they are registered).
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
stage "the default walk (its log in $walk/walk.log) and the program tests (theirs in $build/program-tests.log)"
"$build/app/comicreader" --home "$walk/home" >"$walk/walk.log" 2>&1 &
walk_pid=$!
ctest --test-dir "$build/tests/app" --output-on-failure -j "$jobs" >"$build/program-tests.log" 2>&1 &
program_tests_pid=$!

stage "building the other tests"
built=0
"$root/scripts/build.sh" "$build" "${options[@]}" || built=$?
suite=0
if [ "$built" -eq 0 ]; then
  stage "the other tests"
  ctest --output-on-failure -j "$jobs" -E '^test_app_' || suite=$?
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
[ "$suite" -eq 0 ] && [ "$program_tests" -eq 0 ] && [ "$status" -eq 0 ]
