#!/usr/bin/env bash
# Installs what is missing, builds every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs the whole suite, then the application's default walk on the same build. Fails when a test or
# the walk fails. Arguments go to ctest (`./scripts/test.sh -R test_app`); with arguments, only the
# tests they choose run and the walk is left out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/test" -DCOMIC_SANITIZE=ON -DCOMIC_BUILD_TESTS=ON
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$root/build/test"
# The tests spend much of their time waiting for the stand-in server and the main loop's timers, so
# half again as many run at once as there are processors.
suite=0
ctest --output-on-failure -j "${COMIC_TEST_JOBS:-$(( $(nproc) * 3 / 2 ))}" "$@" || suite=$?
[ "$#" -eq 0 ] || exit "$suite"

# The default walk through every screen, on a home folder of its own; its screenshots and log stay in
# build/test/walk for a look after a failure.
walk="$root/build/test/walk"
mkdir -p "$walk"
echo "default walk: the application's screens, its log in $walk/walk.log"
status=0
"$root/build/test/app/comicreader" --home "$walk/home" >"$walk/walk.log" 2>&1 || status=$?
grep -E '^(walk|  line [0-9]+):|commands? failed:' "$walk/walk.log" || true
if [ "$status" -ne 0 ]; then
  echo "the default walk failed (status $status); the end of its log:" >&2
  tail -n 40 "$walk/walk.log" >&2
fi
[ "$suite" -eq 0 ] && [ "$status" -eq 0 ]
