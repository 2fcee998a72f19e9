#!/usr/bin/env bash
# Installs what is missing, builds every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs the whole suite, then the application's default walk on the same build. Fails when a test or
# the walk fails. Arguments go to ctest (`./scripts/test.sh -R test_app`); with arguments, only the
# tests they choose run and the walk is left out.
#
# Without arguments the longest tests start first: the program, the stand-in server and their tests
# are built before the rest, and the program tests, the stand-in's tests and the default walk run
# while the other folders compile (they mostly wait for processes they start); the rest of the suite
# follows once everything is built and those tests have ended.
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

early='^test_(app|tools)_'
stage "building the program, the stand-in server and their tests"
"$root/scripts/build.sh" "$build" "${options[@]}" -- comicreader apiserver downloaddriver test_app test_tools
cd "$build"

# The default walk through every screen, on a home folder of its own; its screenshots and log stay in
# build/test/walk for a look after a failure.
walk="$build/walk"
rm -rf "$walk"
mkdir -p "$walk"
echo "default walk: the application's screens, its log in $walk/walk.log"
"$build/app/comicreader" --home "$walk/home" >"$walk/walk.log" 2>&1 &
walk_pid=$!
echo "the program tests and the stand-in's tests, their output in $build/early-tests.out"
ctest --output-on-failure -j "$jobs" -R "$early" --output-log "$build/Testing/early-tests.log" \
  >"$build/early-tests.out" 2>&1 &
early_pid=$!

stage "building the rest"
suite=0
"$root/scripts/build.sh" "$build" "${options[@]}" || suite=$?

# The other tests start once the first group has ended, so that no more than COMIC_TEST_JOBS tests
# ever run at once.
early_status=0
wait "$early_pid" || early_status=$?
stage "the program tests and the stand-in's tests ended:"
grep -v '^    Start ' "$build/early-tests.out" || true
if [ "$suite" -eq 0 ]; then
  stage "the other tests"
  ctest --output-on-failure -j "$jobs" -E "$early" || suite=$?
  stage "the other tests ended"
fi

status=0
wait "$walk_pid" || status=$?
stage "the default walk ended"
grep -E '^(walk|  line [0-9]+):|commands? failed:' "$walk/walk.log" || true
if [ "$status" -ne 0 ]; then
  echo "the default walk failed (status $status); the end of its log:" >&2
  tail -n 40 "$walk/walk.log" >&2
fi
[ "$suite" -eq 0 ] && [ "$early_status" -eq 0 ] && [ "$status" -eq 0 ]
