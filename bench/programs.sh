#!/bin/sh
# Runs bench_programs (a cycle whose body is one assignment, typed and as a
# chain) at 10,000 and 100,000 passes, each run in a fresh work folder with
# the default data, and prints the median passes per second and peak memory.
#   bench/programs.sh [BUILD_DIR] [REPETITIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
reps=${2:-5}
bench=$build/bench/bench_programs
data=$build/data/out
[ -x "$bench" ] || { echo "no $bench: build the target bench_programs first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/lib.sh"
for mode in typed chain; do
  for n in 10000 100000; do
    : >"$work/rate"
    : >"$work/peak"
    i=0
    while [ $i -lt "$reps" ]; do
      rm -rf "$work/run" && mkdir "$work/run" && cp "$data"/* "$work/run/"
      line=$(cd "$work/run" && "$bench" $mode $n)
      echo "$line" | sed 's/.*: \([0-9]*\) passes\/s.*/\1/' >>"$work/rate"
      echo "$line" | sed 's/.*peak \([0-9]*\) KiB.*/\1/' >>"$work/peak"
      i=$((i + 1))
    done
    echo "$mode $n passes: $(median <"$work/rate") passes/s, peak $(median <"$work/peak") KiB"
  done
done
