#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS seconds, all
# at once, from the seed corpus in fuzz/corpus. Prints runs, coverage (cov)
# and features (ft) per target; exits 1 on any finding, with the input kept
# under BUILD_DIR/fuzz-runs/TARGET/.
#   fuzz/run.sh [SECONDS] [BUILD_DIR]      (60 s, build-fuzz by default)
# FUZZ_FORK=N runs each target in N processes (libFuzzer's -fork).
# An input that makes a reader allocate more than FUZZ_MALLOC_MB in one
# piece (256 MB by default), or its process grow past FUZZ_RSS_MB (640 MB),
# is a finding: no input may need much more than the file and the picture
# it describes (at most 64 megapixels of 3 bytes for a PNG).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build-fuzz}"
[[ "$build" = /* ]] || build="$PWD/$build"
fork="${FUZZ_FORK:-0}"
malloc_mb="${FUZZ_MALLOC_MB:-256}"
rss_mb="${FUZZ_RSS_MB:-640}"
case "$seconds" in ''|*[!0-9]*) echo "fuzz/run.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2;; esac

targets=(load_texture scene_file scene_render png_texture)
declare -A seeds=([load_texture]=pcx [scene_file]=scene [scene_render]=scene [png_texture]=png)
declare -A max_len=([load_texture]=4096 [scene_file]=4096 [scene_render]=4096 [png_texture]=8192)

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DORBELINE_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}" >/dev/null

runs="$build/fuzz-runs"
pids=()
for t in "${targets[@]}"; do
  out="$runs/$t"
  rm -rf "$out"
  mkdir -p "$out/corpus"
  cp "$root/fuzz/corpus/${seeds[$t]}"/* "$out/corpus/"
  options=(-max_total_time="$seconds" -timeout=10 -malloc_limit_mb="$malloc_mb" -rss_limit_mb="$rss_mb" -max_len="${max_len[$t]}"
           -dict="$root/fuzz/${seeds[$t]}.dict" -print_final_stats=1 -artifact_prefix="$out/")
  [ "$fork" -gt 0 ] && options+=(-fork="$fork")
  (cd "$out" && exec "$build/fuzz/${t}_fuzz" "${options[@]}" corpus >"$out/log" 2>&1) &
  pids+=($!)
done

failed=0
total_findings=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  out="$runs/$t"
  status=0
  wait "${pids[$i]}" || status=$?
  line="$(grep -a -E 'cov: [0-9]+ ft: [0-9]+' "$out/log" | tail -n 1 || true)"
  execs="$(grep -a -o -E '^#[0-9]+' <<<"$line" | tr -d '#' || true)"
  total="$(grep -a -o -E 'stat::number_of_executed_units: [0-9]+' "$out/log" | grep -o -E '[0-9]+$' | tail -n 1 || true)"
  cov="$(grep -a -o -E 'cov: [0-9]+' <<<"$line" | grep -o -E '[0-9]+' || true)"
  ft="$(grep -a -o -E 'ft: [0-9]+' <<<"$line" | grep -o -E '[0-9]+' || true)"
  findings=$(find "$out" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-14s %ss: %s runs, cov %s, ft %s, corpus %s, findings %s\n' "$t" "$seconds" "${total:-${execs:-?}}" \
    "${cov:-?}" "${ft:-?}" "$(ls "$out/corpus" | wc -l)" "$findings"
  # A target that failed without leaving an input counts as one finding.
  total_findings=$((total_findings + (findings > 0 ? findings : status != 0)))
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    echo "--- $t failed (status $status); its log: $out/log" >&2
    grep -a -E 'ERROR|finding:|SUMMARY|Test unit written' "$out/log" | head -n 20 >&2 || true
  fi
done
# For make test's summary line: the targets run, and their findings.
echo "${#targets[@]} $total_findings" >"$runs/summary"
exit "$failed"
