#!/usr/bin/env bash
# Fuzzes one target with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is a folder name under tests/fuzz/corpus (reply_envelope, sealed_body, json_model,
# property_list, picture, deep_link, standin_request, object_cache, archive,
# part_record, background_journal, stored_dictionary, sticker_records, kept_port, changes_journal,
# sessions_journal, account_store, pictures_journal, prepared_change, prepared_ready). The run works on a
# copy of the target's corpus in build/fuzz/work/TARGET, where new inputs are added; inputs that crash are written to
# build/fuzz/findings/TARGET. The committed corpus is never changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$root/tests/fuzz/corpus"
if [ "$#" -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
  echo "targets: $(ls "$corpus" | tr '\n' ' ')" >&2
  exit 2
fi
target="$1"; seconds="$2"; shift 2
if [ ! -d "$corpus/$target" ]; then
  echo "unknown target: $target (targets: $(ls "$corpus" | tr '\n' ' '))" >&2
  exit 2
fi

"$root/scripts/setup.sh" clang libclang-rt-14-dev

build="$root/build/fuzz"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  # Precompiled headers are cached only when the cache may ignore their time stamps.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCOMIC_SANITIZE=ON -DCOMIC_FUZZ=ON -DCOMIC_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${COMIC_BUILD_JOBS:-$(nproc)}" --target "fuzz_$target"

work="$build/work/$target"
findings="$build/findings/$target"
mkdir -p "$work" "$findings"
cp -n "$corpus/$target/"* "$work/" 2>/dev/null || true
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export COMIC_SOURCE_DIR="$root" TZ=Asia/Shanghai
cd "$findings"
exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$findings/" "$@" "$work"
