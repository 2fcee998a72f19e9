#!/usr/bin/env bash
# Installs what is missing, builds the application and runs it. Arguments go to the program
# (./scripts/run.sh --help lists them).
#
# The build's whole output goes to build/run-build.log. A build that runs longer than a few seconds
# (the first one above all) prints its step count every few seconds; a build with nothing to do
# prints nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
dir="$root/build/run"
log="$root/build/run-build.log"
mkdir -p "$root/build"
: >"$log"

first=false
if [ ! -x "$dir/app/comicreader" ]; then
  first=true
  echo "First build: the whole application is compiled once, about 2 minutes on 8 cores (4½ on 2);"
  echo "later runs rebuild only what changed. Its output goes to $log."
fi

# Copies the build's lines into the log and prints the latest step ("[12/385]") every few seconds.
progress() {
  local line step="" last=$SECONDS
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ $line =~ ^\[([0-9]+/[0-9]+)\] ]]; then step=${BASH_REMATCH[1]}; fi
    if [ -n "$step" ] && (( SECONDS - last >= 5 )); then
      echo "building: step $step"
      last=$SECONDS
    fi
  done
}

start=$SECONDS
if ! "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DCOMIC_BUILD_TESTS=OFF 2>&1 | progress; then
  tail -n 40 "$log" >&2
  echo "build failed; the whole log is in $log" >&2
  exit 1
fi
if $first; then
  echo "first build done in $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s"
fi
exec "$dir/app/comicreader" "$@"
