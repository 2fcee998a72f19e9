#!/usr/bin/env bash
# Decodes hostile and ordinary picture files with the picture decoders of this checkout and of an
# earlier commit (default: main), built side by side, and prints for each file and path (the reader's
# page, the album's thumbnail and full-resolution picture, a sticker, a GIF's frames or its still) whether it
# decoded or was refused, the median CPU seconds (user and system, of the decoding, one process per
# decoding) and the median peak resident size of interleaved runs:
#   scripts/bench-decoders.sh [EARLIER_COMMIT] [REPETITIONS]
# Then the goals, as ratios of this checkout's runs, for each format: the costliest hostile file
# against the slowest ordinary picture of the same format, of its declared size and (a JPEG's) grey
# or colour kind, on the same path (at most 2); a hostile file whose picture is one pixel against an ordinary picture of one pixel,
# in milliseconds more, as their times are too small for a ratio (at most a few); and the costliest hostile file of at most a megabyte declaring
# at most 24 megapixels against one second (at most 1). The files come from
# benchmarks/graphics/HostileJpegs.cpp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
earlier="${1:-main}"
repetitions="${2:-3}"
old="$root/build/bench-earlier"
"$root/scripts/bench-build.sh" hostile_jpegs decode_probe >/dev/null
# The earlier commit's sources with this checkout's probe, built in their own folder (the probe's
# count of work is 0 there when the earlier decoders don't count it).
rm -rf "$old/src" && mkdir -p "$old/src"
git -C "$root" archive "$earlier" | tar -x -C "$old/src"
cp -r "$root/benchmarks/graphics" "$old/src/benchmarks/"
cp "$root/tests/support/JpegCompressor.h" "$root/tests/support/OrdinaryPictures.h" "$root/tests/support/PngFiles.h" \
  "$root/tests/support/GifFiles.h" \
  "$old/src/tests/support/"
grep -q 'add_subdirectory(graphics)' "$old/src/benchmarks/CMakeLists.txt" ||
  echo 'add_subdirectory(graphics)' >>"$old/src/benchmarks/CMakeLists.txt"
if [ ! -f "$old/src/platform/graphics/DecodeWork.h" ]; then
  # A stand-in that counts nothing, so that this checkout's probe builds against the earlier decoders.
  printf '%s\n' '#pragma once' '#include <cstdint>' 'namespace platform { struct DecodeWork {' \
    '  static std::uint64_t lastSpentOnThisThread() { return 0; } }; }' >"$old/src/platform/graphics/DecodeWork.h"
fi
(cd "$old/src" && scripts/bench-build.sh decode_probe >/dev/null)
files="$root/build/bench/hostile-pictures"
"$root/build/bench/benchmarks/graphics/hostile_jpegs" "$files" >/dev/null
new_probe="$root/build/bench/benchmarks/graphics/decode_probe"
old_probe="$old/src/build/bench/benchmarks/graphics/decode_probe"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each file with its kind (H: hostile, O: ordinary, -: neither, as the files of earlier checks), the
# size group it is measured against (the declared megapixels, 0 for a picture of one pixel), its
# colour kind (a JPEG's grey or colour; - for the other formats) and the paths it is decoded on.
# Every hostile JPEG's size group and colour kind has ordinary pictures of its own on its paths.
cases=(
  "arith-refinements-9mp-444-1mb.jpg H 9 colour reader thumbnail album"
  "arith-refinements-16mp-grey.jpg H 16 grey reader thumbnail"
  "arith-refinements-16mp-grey-cut.jpg H 16 grey reader"
  "huffman-refinements-27mp-grey.jpg H 27 grey reader"
  "arith-single-scan-43800-grey.jpg H 1918 grey reader"
  "arith-single-scan-144mp-grey.jpg H 144 grey reader"
  "cmyk-30mp-decided.jpg H 30 colour reader"
  "cmyk-30mp-plain.jpg H 30 colour reader"
  "png16-interlaced-30mp.png H 30 - reader"
  "png16-interlaced-64mp.png H 64 - thumbnail"
  "gif-73-frames-30mp-on-1px.gif H 30 - frames"
  "png-1x1-960mb-after-rows.png H 0 - reader thumbnail album sticker"
  "png-1x1-960mb-never-ending.png H 0 - reader thumbnail"
  "png-1x1-70mb-one-byte-idats.png H 0 - reader thumbnail"
  "png-1x1-80000-empty-idats.png H 0 - reader thumbnail"
  "png-1x1-1mb-after-end.png H 0 - reader thumbnail"
  "png-1500x1000-512mb-after-rows.png H 2 - reader thumbnail album sticker"
  "gif-960-dots-then-wide-frames.gif H 30 - frames still"
  "gif-30-frames-off-screen.gif H 30 - frames still"
  "gif-1x1-30-wide-frames.gif H 0 - frames still"
  "arith-repeated-20mp.jpg H 20 colour reader album"
  "huffman-refinement-cycles.jpg H 20 colour reader"
  "arith-repeated-8mp-1mb.jpg H 8 colour reader"
  "arith-flat-16mp-1mb.jpg H 16 colour reader"
  "arith-repeated-30mp-1mb.jpg H 30 colour reader album"
  "ordinary-grainy-8mp-444-baseline.jpg O 8 colour reader"
  "ordinary-grainy-8mp-444.jpg O 8 colour reader"
  "ordinary-grainy-8mp-444-arith.jpg O 8 colour reader"
  "ordinary-grainy-9mp-444-baseline.jpg O 9 colour reader thumbnail album"
  "ordinary-grainy-16mp-444-baseline.jpg O 16 colour reader thumbnail album"
  "ordinary-grainy-16mp-grey-baseline.jpg O 16 grey reader thumbnail"
  "ordinary-grainy-16mp-grey.jpg O 16 grey reader thumbnail"
  "ordinary-grainy-20mp-444-baseline.jpg O 20 colour reader album"
  "ordinary-grainy-20mp-444.jpg O 20 colour reader album"
  "ordinary-grainy-20mp-444-arith.jpg O 20 colour reader album"
  "ordinary-grainy-27mp-grey-baseline.jpg O 27 grey reader"
  "ordinary-grainy-27mp-grey-arith.jpg O 27 grey reader"
  "ordinary-grainy-30mp-444-baseline.jpg O 30 colour reader album"
  "ordinary-grainy-30mp-444.jpg O 30 colour reader album"
  "ordinary-grainy-144mp-grey-baseline.jpg O 144 grey reader"
  "ordinary-grainy-144mp-grey.jpg O 144 grey reader"
  "ordinary-grainy-144mp-grey-arith.jpg O 144 grey reader"
  "ordinary-grainy-144mp-grey-arith-sequential.jpg O 144 grey reader"
  "ordinary-grainy-9mp-444.jpg O 9 colour reader thumbnail album"
  "ordinary-grainy-9mp-444-arith.jpg O 9 colour reader thumbnail album"
  "ordinary-grainy-16mp-444.jpg O 16 colour reader thumbnail album"
  "ordinary-grainy-16mp-444-arith.jpg O 16 colour reader thumbnail album"
  "ordinary-grainy-16mp-grey-arith.jpg O 16 grey reader thumbnail album"
  "arith-flat-20mp-444.jpg O 20 colour reader album"
  "arith-flat-20mp-444-1mb.jpg O 20 colour reader album"
  "ordinary-white-page-24mp-444.jpg O 24 colour reader thumbnail album"
  "ordinary-grainy-24mp-444.jpg O 24 colour reader thumbnail album"
  "ordinary-grainy-27mp-444.jpg O 27 colour reader"
  "ordinary-grainy-27mp-grey.jpg O 27 grey reader"
  "ordinary-grainy-30mp-444-arith.jpg O 30 colour reader album"
  "arith-flat-30mp-1mb.jpg O 30 colour reader album"
  "ordinary-grainy-30mp-png16.png O 30 - reader"
  "ordinary-30mp.gif O 30 - frames still"
  "ordinary-1x1.png O 0 - reader thumbnail album sticker"
  "ordinary-grainy-1500x1000.png O 2 - reader thumbnail album sticker"
  "ordinary-1x1.gif O 0 - frames still"
  "ordinary-grainy-64mp-png16.png O 64 - thumbnail"
  "ordinary-smooth-48mp-restarts.jpg O 48 colour reader thumbnail"
  "huffman-photo-24mp-cut.jpg - 24 colour reader"
  "huffman-photo-12mp-stray.jpg - 12 colour reader thumbnail album"
  "arith-photo-12mp-stray.jpg - 12 colour reader"
  "huffman-smooth-24mp.jpg O 24 colour reader thumbnail album"
  "arith-smooth-24mp.jpg O 24 colour reader thumbnail album"
)
declare -A ordinary_worst=() ordinary_worst_file=()
results=()
printf '%-47s %-9s %9s | %-40s %7s %6s | %-40s %7s %6s %11s\n' file path bytes "before" "cpu s" "MB" "after" "cpu s" "MB" "work units"
for entry in "${cases[@]}"; do
  read -r name kind group colour paths <<<"$entry"
  file="$files/$name"
  for path in $paths; do
    declare -A cpu=() peak=() outcome=() units=()
    for side in old new; do cpu[$side]=""; peak[$side]=""; done
    for ((i = 0; i < repetitions; i++)); do
      for side in old new; do
        probe="$new_probe"; [ "$side" = old ] && probe="$old_probe"
        IFS=$'\t' read -r result seconds megabytes count < <("$probe" "$path" "$file")
        outcome[$side]="$result"
        units[$side]="$count"
        cpu[$side]+="$seconds"$'\n'
        peak[$side]+="$megabytes"$'\n'
      done
    done
    old_cpu="$(printf '%s' "${cpu[old]}" | median)"
    new_cpu="$(printf '%s' "${cpu[new]}" | median)"
    printf '%-47s %-9s %9s | %-40.40s %7.3f %6s | %-40.40s %7.3f %6s %11s\n' "$name" "$path" "$(stat -c %s "$file")" \
      "${outcome[old]}" "$old_cpu" "$(printf '%s' "${peak[old]}" | median)" \
      "${outcome[new]}" "$new_cpu" "$(printf '%s' "${peak[new]}" | median)" "${units[new]}"
    format="${name##*.}"
    if [ "$kind" = O ]; then
      key="$format/$group/$colour/$path"
      if [ -z "${ordinary_worst[$key]:-}" ] || awk -v a="$new_cpu" -v b="${ordinary_worst[$key]}" 'BEGIN { exit !(a > b) }'; then
        ordinary_worst[$key]="$new_cpu"; ordinary_worst_file[$key]="$name"
      fi
    elif [ "$kind" = H ]; then
      results+=("$name $group $colour $path $new_cpu $(stat -c %s "$file") $format")
    fi
  done
done

# The goals. A hostile file is measured against the ordinary pictures of its format, size group and
# colour kind on its path; one declaring more than any ordinary picture may (a JPEG of 1918
# megapixels) against the largest of its colour kind measured there.
echo
declare -A worst_ratio=() worst_ratio_file=() worst_dot=() worst_dot_file=()
worst_small=0; worst_small_file=""
for entry in "${results[@]}"; do
  read -r name group colour path seconds bytes format <<<"$entry"
  reference="" reference_file=""
  for size in $(printf '%s\n' "${!ordinary_worst[@]}" | grep "^$format/[0-9]*/$colour/$path\$" | cut -d/ -f2 | sort -n); do
    reference="${ordinary_worst[$format/$size/$colour/$path]}"
    reference_file="${ordinary_worst_file[$format/$size/$colour/$path]}"
    [ "$size" -ge "$group" ] && break
  done
  if [ -n "$reference" ]; then
    ratio="$(awk -v a="$seconds" -v b="$reference" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
    printf '%-47s %-9s %7.3f s against %7.3f s (%s): %s\n' "$name" "$path" "$seconds" "$reference" "$reference_file" "$ratio"
    if [ "$group" != 0 ] && awk -v a="$ratio" -v b="${worst_ratio[$format]:-0}" 'BEGIN { exit !(a > b) }'; then
      worst_ratio[$format]="$ratio"; worst_ratio_file[$format]="$name ($path)"
    fi
    if [ "$group" = 0 ]; then
      extra="$(awk -v a="$seconds" -v b="$reference" 'BEGIN { printf "%.1f", (a - b) * 1000 }')"
      if awk -v a="$extra" -v b="${worst_dot[$format]:--1e9}" 'BEGIN { exit !(a > b) }'; then
        worst_dot[$format]="$extra"; worst_dot_file[$format]="$name ($path)"
      fi
    fi
  fi
  if [ "$bytes" -le 1000000 ] && [ "$group" -le 24 ] &&
    awk -v a="$seconds" -v b="$worst_small" 'BEGIN { exit !(a > b) }'; then
    worst_small="$seconds"; worst_small_file="$name ($path)"
  fi
done
for format in $(printf '%s\n' "${!worst_ratio[@]}" | sort); do
  echo "$format: hostile file / slowest ordinary $format picture of its size, same path (goal at most 2): ${worst_ratio[$format]}, ${worst_ratio_file[$format]}"
  if [ -n "${worst_dot[$format]:-}" ]; then
    echo "$format: hostile picture of one pixel - ordinary one, same path (goal a few ms): ${worst_dot[$format]} ms, ${worst_dot_file[$format]}"
  fi
done
echo "costliest hostile file of at most 1 MB declaring at most 24 MP / 1 s (goal at most 1): $worst_small, $worst_small_file"
