#!/usr/bin/env bash
# Builds the picture editor benchmark and runs it: each filter at its start value on a 1242 × 2208
# picture through the filter panel against the same kernel as a plain loop over a cairo image
# surface; the crop step's render of a 3000 × 2000 photo turned a quarter against the same transform
# drawn with cairo directly; a 1242 × 2208 wallpaper saved to the photo album as JPEG and as PNG
# against tjCompress2 and libpng with the same file write. Extra arguments go to the benchmark
# program (e.g. --benchmark_filter=Pixellate).
exec "$(dirname "$0")/bench.sh" diy "$@"
