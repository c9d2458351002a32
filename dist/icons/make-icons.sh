#!/bin/sh
# Makes the application icons from one of the demo's own frames: the scene
# icon-scene.json rendered with the shipped maps, its centre 128 x 128 taken
# pixel for pixel, and scaled for the other sizes (ImageMagick).
# Usage: dist/icons/make-icons.sh [BUILD_FOLDER]   (default: build)
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
icons=$top/dist/icons
frame=$(mktemp --suffix=.png)
trap 'rm -f "$frame"' EXIT
(cd "$top/assets" && "$build/orbeline" --scene "$icons/icon-scene.json" --output "$frame" --seed 1 >/dev/null)
png() { convert "$frame" -crop 128x128+96+36 +repage -type TrueColor "$@" -strip \
          -define png:exclude-chunks=date,time PNG24:"$icons/$size.png"; }
size=128; png
size=256; png -filter point -resize 256x256
for size in 64 48 32 16; do png -filter box -resize ${size}x$size; done
