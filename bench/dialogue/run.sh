#!/bin/sh
# Times `kqtool dialogue` on the texts of make_texts.py: 1,000 and 5,000
# statements into a new knowledge base, and the same followed by 1,000
# questions. Each run starts in a fresh work folder holding the default data
# files; every figure is the median of REPETITIONS runs. An empty text gives
# the start-up time, which the rates leave out.
#   bench/dialogue/run.sh [BUILD_DIR] [REPETITIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/default}" && pwd)
reps=${2:-5}
tool=$build/tools/kqtool/kqtool
data=$build/data/out
[ -x "$tool" ] || { echo "no $tool: build the target kqtool first" >&2; exit 1; }
"$tool" help 2>&1 | grep -q '^ *dialogue' || { echo "$tool has no dialogue command" >&2; exit 1; }
[ -f "$data/fdic.dic" ] || { echo "no default data in $data: build the targets kq_data and kq_dict" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_texts.py" "$work/texts"
: >"$work/texts/empty.txt"

# run TEXT: seconds of one run in a fresh work folder; its output is kept
# in $work/last.out.
run() {
  dir=$work/run
  rm -rf "$dir" && mkdir "$dir" && cp "$data"/* "$dir"/
  start=$(date +%s%N)
  (cd "$dir" && "$tool" dialogue "$1" >"$work/last.out" 2>&1) || true
  end=$(date +%s%N)
  echo "$start $end" | awk '{printf "%.4f\n", ($2 - $1) / 1e9}'
}

# median TEXT: the median seconds of $reps runs.
median() {
  i=0
  : >"$work/times"
  while [ "$i" -lt "$reps" ]; do run "$1" >>"$work/times"; i=$((i + 1)); done
  sort -n "$work/times" | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'
}

# check NAME: what the last run's output says about the text.
check() {
  acc=$(grep -c 'Accepted' "$work/last.out" || true)
  bad=$(grep -c -e "I don't understand" -e 'Unknown word' "$work/last.out" || true)
  echo "$1: $(wc -l <"$work/last.out") output lines, $acc accepted, $bad not understood or unknown" >&2
}

t0=$(median "$work/texts/empty.txt")
printf "%-16s %10s %12s\n" text "median s" "sentences/s"
printf "%-16s %10s %12s\n" start-up "$t0" -
for n in 1000 5000; do
  for kind in statements questions; do
    t=$(median "$work/texts/${kind}_$n.txt")
    check "${kind}_$n"
    eval "t_${kind}_$n=$t"
    sentences=$n
    [ "$kind" = questions ] && sentences=$((n + 1000))
    printf "%-16s %10s %12s\n" "${kind}_$n" "$t" \
      "$(echo "$t $t0 $sentences" | awk '{d = $1 - $2; if (d > 0) printf "%.0f", $3 / d; else print "-"}')"
  done
done
echo "$t_statements_1000 $t_statements_5000 $t_questions_1000 $t_questions_5000 $t0" | awk '{
  printf "growth 1,000 -> 5,000 statements: x%.2f (linear: x5)\n", ($2 - $5) / ($1 - $5);
  printf "1,000 questions after 1,000 statements: %.4f s; after 5,000: %.4f s\n", $3 - $1, $4 - $2 }'
