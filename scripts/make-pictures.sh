#!/usr/bin/env bash
# Redraws the application's pictures (resources/*.png, the guide's resources/*.jpg, the animated
# resources/*.gif) with the generator in tools/imagegen and optimises them. Every picture in
# resources/ comes from it, so the old ones are replaced. It needs the icon font
# (fonts-font-awesome) and optipng, which only this script installs: the application and the tests
# read the committed files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" fonts-font-awesome optipng
"$root/scripts/build.sh" "$root/build/run" -DCMAKE_BUILD_TYPE=Release -DCOMIC_BUILD_TESTS=OFF
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$root/build/run/tools/imagegen/imagegen" "$out"
optipng -quiet -o5 -strip all "$out"/*.png "$out"/*.bundle/*.png
rm -f "$root"/resources/*.png "$root"/resources/*.jpg "$root"/resources/*.gif
rm -rf "$root"/resources/*.bundle
cp "$out"/*.png "$out"/*.jpg "$out"/*.gif "$root/resources/"
cp -r "$out"/*.bundle "$root/resources/"
echo "pictures: $(find "$out" -type f | wc -l) files, $(du -ch "$out"/* | tail -n 1 | cut -f1) in resources/"
