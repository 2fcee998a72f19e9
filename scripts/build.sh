#!/usr/bin/env bash
# Configures and builds one flavour of the project. Usage: build.sh <build-dir> [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
source "$root/scripts/toolchain.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${toolchain[@]}" "${launcher[@]}" "$@" >/dev/null
jobs="${COMIC_BUILD_JOBS:-$(nproc)}"
cmake --build "$dir" -j "$jobs"
