#!/usr/bin/env bash
# Times a clean build of the default preset step by step, without ccache.
# Usage: scripts/build_times.sh [-j N] [build-dir] [extra cmake arguments]
# Writes <build-dir>/times.log (one line per step: user sys wall max_kb
# output) and prints the total CPU time, the wall time and the slowest steps.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs=6
if [ "${1:-}" = "-j" ]; then jobs=$2; shift 2; fi
dir=${1:-$root/build/times}
shift || true
rm -rf "$dir"
mkdir -p "$dir"
log=$dir/times.log
: >"$log"
export KQ_TIME_LOG=$log CCACHE_DISABLE=1
cd "$root"
cmake --preset default -B "$dir" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$root/scripts/time_step.sh" \
  -DCMAKE_CXX_LINKER_LAUNCHER="$root/scripts/time_step.sh" "$@" >/dev/null
start=$(date +%s.%N)
cmake --build "$dir" -j "$jobs" >"$dir/build.out" 2>&1 || { tail -30 "$dir/build.out"; exit 1; }
end=$(date +%s.%N)
awk -v wall="$(echo "$end - $start" | bc)" -v root="$root/" '
  { cpu = $1 + $2; total += cpu; n++; sub(root, "", $5); t[n] = cpu; o[n] = $5
    if ($4 > maxkb) { maxkb = $4; maxo = $5 } }
  END {
    printf "steps %d, CPU %.1f min, wall %.1f min, most memory %.0f MB (%s)\n",
      n, total / 60, wall / 60, maxkb / 1024, maxo
    for (i = 1; i <= n; i++) if (t[i] > 10) printf "%6.1f s  %s\n", t[i], o[i] | "sort -rn"
  }' "$log"
