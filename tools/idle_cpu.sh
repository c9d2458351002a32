#!/usr/bin/env bash
# How much of one core the window front uses while it shows a finished
# picture: the demo runs in a fresh Xvfb (no window manager) and its CPU time
# is summed over the two-second pauses only, until SECONDS of pause are
# measured. A pause is told from a picture by the row threads (named
# orbeline-rows): they run only while rows are rendered, so every sample
# interval in which they (or the intervals either side) ran is left out.
# With one render thread there are none, and the pictures count too.
#
#   tools/idle_cpu.sh [BINARY] [SECONDS]     (defaults: build/orbeline, 5)
#
# Prints the figure, the thread count and the resident size; exits 1 when
# the figure is above the goal of 2 % of one core.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/orbeline}")
seconds=${2:-5}
goal=2
threads=${IDLE_THREADS:-}  # --threads for the demo; empty: its default (every core)

for tool in Xvfb awk; do
  command -v "$tool" >/dev/null || { echo "idle_cpu.sh: $tool is needed (apt-get install xvfb)" >&2; exit 2; }
done
[[ -x $binary ]] || { echo "idle_cpu.sh: $binary: not an executable (build first)" >&2; exit 2; }

work=$(mktemp -d)
xvfb= demo=
cleanup() {
  local pid
  for pid in $demo $xvfb; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "idle_cpu.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 2; }
export DISPLAY=:$(head -n 1 "$work/display")

args=(--seed 1)
[[ -n $threads ]] && args+=(--threads "$threads")
(cd "$root/assets" && exec "$binary" "${args[@]}") >"$work/out" 2>"$work/err" &
demo=$!
sleep 2  # start-up, the window and the first picture

# One sample: the time, the CPU nanoseconds of all threads and of the row
# threads.
sample() {
  local total=0 rows=0 task ns rest comm
  for task in /proc/"$demo"/task/*; do
    read -r ns rest <"$task/schedstat" 2>/dev/null || continue
    read -r comm <"$task/comm" 2>/dev/null || continue
    total=$((total + ns))
    [[ $comm == orbeline-rows ]] && rows=$((rows + ns))
  done
  echo "$EPOCHREALTIME $total $rows"
}

# Intervals between samples i and i+1 count when the row threads did not
# run from sample i-1 to sample i+2.
: >"$work/samples"
declare -a t c r
quiet=0
limit=$((SECONDS + 10 * seconds + 30))
while kill -0 "$demo" 2>/dev/null; do
  ((SECONDS < limit)) || { echo "idle_cpu.sh: the row threads never rested for $seconds s" >&2; exit 2; }
  read -r now cpu row < <(sample)
  t+=("$now") c+=("$cpu") r+=("$row")
  echo "$now $cpu $row" >>"$work/samples"
  n=${#t[@]}
  if ((n >= 4)) && [[ ${r[n - 4]} == "${r[n - 1]}" ]]; then
    quiet=$(awk -v q="$quiet" -v a="${t[n - 3]}" -v b="${t[n - 2]}" 'BEGIN { print q + b - a }')
    awk -v q="$quiet" -v s="$seconds" 'BEGIN { exit !(q >= s) }' && break
  fi
  sleep 0.02
done
kill -0 "$demo" 2>/dev/null || { echo "idle_cpu.sh: the demo ended early:" >&2; cat "$work/err" >&2; exit 2; }

status=$(cat /proc/"$demo"/status)
thread_count=$(awk '/^Threads:/ { print $2 }' <<<"$status")
resident=$(awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' <<<"$status")

awk -v goal="$goal" -v threads="$thread_count" -v resident="$resident" '
  { t[NR] = $1; c[NR] = $2; r[NR] = $3 }
  END {
    for (i = 2; i + 2 <= NR; ++i) {
      if (r[i - 1] != r[i + 2]) continue
      span += t[i + 1] - t[i]
      cpu += c[i + 1] - c[i]
    }
    share = span > 0 ? 100 * cpu / 1e9 / span : 0
    printf "idle CPU %.2f %% of one core over %.1f s of pause; %d threads, %d MB resident\n",
           share, span, threads, resident
    if (share > goal) { printf "above the goal of %d %%\n", goal; exit 1 }
  }' "$work/samples"
