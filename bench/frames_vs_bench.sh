#!/bin/sh
# Writing pictures against rendering them: the wall time of
# `--frames N --output DIR` over that of `--bench --frames N`, in rounds that
# take the two in turn, so a drift in the machine's speed touches both. Each
# --frames run writes into a fresh folder, removed after it, outside the
# time. The goal is a median ratio of at most 1.5.
#   bench/frames_vs_bench.sh [PROGRAM [FRAMES [ROUNDS [SEED]]]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/orbeline}")
frames=${2:-1000}
rounds=${3:-7}
seed=${4:-1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
cd "$root/assets"

now() { date +%s%N; }
ratios=""
"$program" --bench --frames 20 --seed "$seed" >/dev/null  # warm the caches
echo "round  --frames s  --bench s  ratio"
for round in $(seq "$rounds"); do
  start=$(now)
  "$program" --frames "$frames" --seed "$seed" --output "$scratch/out" >/dev/null
  middle=$(now)
  "$program" --bench --frames "$frames" --seed "$seed" >/dev/null
  end=$(now)
  size=$(find "$scratch/out" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  rm -rf "$scratch/out"
  line=$(awk -v a=$((middle - start)) -v b=$((end - middle)) -v r="$round" \
    'BEGIN { printf "%5d  %10.3f  %9.3f  %5.2f", r, a / 1e9, b / 1e9, a / b }')
  echo "$line"
  ratios="$ratios ${line##* }"
done
echo "$ratios" | tr ' ' '\n' | sed '/^$/d' | sort -n |
  awk -v size="$size" '{ r[NR] = $1 } END {
    m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "median ratio %.2f (min %.2f, max %.2f); the files of one run: %d bytes\n", m, r[1], r[NR], size }'
