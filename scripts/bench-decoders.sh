#!/usr/bin/env bash
# Decodes hostile and ordinary JPEG files with the picture decoders of this checkout and of an
# earlier commit (default: main), built side by side, and prints for each file and path (the reader's
# page, the album's thumbnail and full-resolution picture, a sticker) whether it decoded or was
# refused, the median CPU seconds and the median peak resident size of interleaved runs:
#   scripts/bench-decoders.sh [EARLIER_COMMIT] [REPETITIONS]
# The files come from benchmarks/graphics/HostileJpegs.cpp; each decoding runs in a process of its own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
earlier="${1:-main}"
repetitions="${2:-5}"
old="$root/build/bench-earlier"
"$root/scripts/bench-build.sh" hostile_jpegs decode_probe >/dev/null
# The earlier commit's sources with this checkout's probe, built in their own folder.
rm -rf "$old/src" && mkdir -p "$old/src"
git -C "$root" archive "$earlier" | tar -x -C "$old/src"
cp -r "$root/benchmarks/graphics" "$old/src/benchmarks/"
grep -q 'add_subdirectory(graphics)' "$old/src/benchmarks/CMakeLists.txt" ||
  echo 'add_subdirectory(graphics)' >>"$old/src/benchmarks/CMakeLists.txt"
(cd "$old/src" && scripts/bench-build.sh decode_probe >/dev/null)
files="$root/build/bench/hostile-jpegs"
"$root/build/bench/benchmarks/graphics/hostile_jpegs" "$files" >/dev/null
new_probe="$root/build/bench/benchmarks/graphics/decode_probe"
old_probe="$old/src/build/bench/benchmarks/graphics/decode_probe"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each file with the paths it is measured on.
cases=(
  "arith-repeated-20mp.jpg reader album"
  "arith-flat-20mp-444.jpg reader album"
  "huffman-refinement-cycles.jpg reader"
  "huffman-photo-24mp-cut.jpg reader"
  "huffman-photo-12mp-stray.jpg reader thumbnail album"
  "arith-photo-12mp-stray.jpg reader"
  "arith-photo-1.4mp.jpg reader thumbnail album sticker"
  "arith-photo-12mp.jpg reader thumbnail album"
  "huffman-photo-12mp.jpg reader thumbnail"
  "huffman-photo-24mp.jpg reader thumbnail"
  "arith-repeated-8mp-1mb.jpg reader"
  "arith-flat-16mp-1mb.jpg reader"
  "arith-flat-20mp-444-1mb.jpg reader album"
  "arith-flat-30mp-1mb.jpg reader album"
  "arith-repeated-30mp-1mb.jpg reader album"
  "huffman-smooth-24mp.jpg reader thumbnail album"
  "arith-smooth-24mp.jpg reader thumbnail album"
)
printf '%-32s %-9s %8s | %-44s %7s %6s | %-44s %7s %6s\n' file path bytes "before" "cpu s" "MB" "after" "cpu s" "MB"
for entry in "${cases[@]}"; do
  read -r name paths <<<"$entry"
  file="$files/$name"
  for path in $paths; do
    declare -A cpu=() peak=() outcome=()
    for side in old new; do cpu[$side]=""; peak[$side]=""; done
    for ((i = 0; i < repetitions; i++)); do
      for side in old new; do
        probe="$new_probe"; [ "$side" = old ] && probe="$old_probe"
        IFS=$'\t' read -r result seconds megabytes < <("$probe" "$path" "$file")
        outcome[$side]="$result"
        cpu[$side]+="$seconds"$'\n'
        peak[$side]+="$megabytes"$'\n'
      done
    done
    printf '%-32s %-9s %8s | %-44.44s %7.3f %6s | %-44.44s %7.3f %6s\n' "$name" "$path" "$(stat -c %s "$file")" \
      "${outcome[old]}" "$(printf '%s' "${cpu[old]}" | median)" "$(printf '%s' "${peak[old]}" | median)" \
      "${outcome[new]}" "$(printf '%s' "${cpu[new]}" | median)" "$(printf '%s' "${peak[new]}" | median)"
  done
done
