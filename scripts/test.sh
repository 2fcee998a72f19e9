#!/usr/bin/env bash
# Installs what is missing, builds every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs the whole suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/test" -DCOMIC_SANITIZE=ON -DCOMIC_BUILD_TESTS=ON
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$root/build/test"
# The tests spend much of their time waiting for the stand-in server and the main loop's timers, so
# half again as many run at once as there are processors.
ctest --output-on-failure -j "${COMIC_TEST_JOBS:-$(( $(nproc) * 3 / 2 ))}" "$@"
