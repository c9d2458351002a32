#!/bin/sh
# Builds the page into BUILD_DIR/site with Debian's emscripten: the
# one-thread program in BUILD_DIR, the one that renders on several threads
# in BUILD_DIR/threads, both into the one site:
#   web/build.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: web/build.sh BUILD_DIR}
command -v emcmake >/dev/null || { echo "web/build.sh: emcmake not found (apt-get install emscripten)" >&2; exit 1; }
# em++ -O2 runs its JavaScript optimizer under Node.js with Debian's modules.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}"
site=$(cd "$build" && pwd)/site
if [ ! -f "$build/threads/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$build/threads" -DCMAKE_BUILD_TYPE=Release -DORBELINE_WEB_THREADS=ON \
    -DORBELINE_WEB_SITE="$site" >/dev/null
fi
cmake --build "$build/threads" -j "${JOBS:-$(nproc)}"
