#!/bin/sh
# Runs bench_programs_modes: the virtual machine at 1,000 and 10,000 passes
# and 100 solves of a 20-action plan, each run in a fresh work folder with
# the default data, and prints the medians.
#   bench/programs_modes.sh [BUILD_DIR] [REPETITIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
reps=${2:-5}
bench=$build/bench/bench_programs_modes
data=$build/data/out
[ -x "$bench" ] || { echo "no $bench: build the target bench_programs_modes first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/lib.sh"
run() {
  rm -rf "$work/run" && mkdir "$work/run" && cp "$data"/* "$work/run/"
  (cd "$work/run" && "$bench" "$@")
}
for n in 1000 10000; do
  : >"$work/rate"
  : >"$work/peak"
  i=0
  while [ $i -lt "$reps" ]; do
    line=$(run vm $n)
    echo "$line" | sed 's/.*: \([0-9]*\) passes\/s.*/\1/' >>"$work/rate"
    echo "$line" | sed 's/.*peak \([0-9]*\) KiB.*/\1/' >>"$work/peak"
    i=$((i + 1))
  done
  echo "vm $n passes: $(median <"$work/rate") passes/s, peak $(median <"$work/peak") KiB"
done
: >"$work/solve"
i=0
while [ $i -lt "$reps" ]; do
  run solve 100 | sed 's/.*median \([0-9.]*\) ms.*/\1/' >>"$work/solve"
  i=$((i + 1))
done
echo "solve (20 actions among 200 action rules): $(median <"$work/solve") ms per solve"
