#!/bin/sh
# Times `kqtool dialogue` on the texts of make_texts.py: 1,000 and 5,000
# statements into a new knowledge base, and the same followed by 1,000
# questions; the statements also with one commit at the end of the text
# (--commit-at-end) beside the commit after every sentence. Each run starts in a fresh work folder holding the default data
# files; every figure is the median of REPETITIONS runs. An empty text gives
# the start-up time, which the rates leave out. Last, the two large texts of
# 100,000 statements (the statements, and "A is father of B." with distinct
# names; commit after every sentence) timed by /usr/bin/time -v for the CPU
# time and the peak memory too, the median of LARGE_REPETITIONS runs (0
# leaves the rows out); then the first question after start on what each
# stored: the time a question adds to a start, the median of REPETITIONS.
#   bench/dialogue/run.sh [BUILD_DIR] [REPETITIONS] [LARGE_REPETITIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
build=$(cd "${1:-$here/../../build/default}" && pwd)
reps=${2:-5}
large_reps=${3:-3}
tool=$build/tools/kqtool/kqtool
data=$build/data/out
[ -x "$tool" ] || { echo "no $tool: build the target kqtool first" >&2; exit 1; }
"$tool" help 2>&1 | grep -q '^ *dialogue' || { echo "$tool has no dialogue command" >&2; exit 1; }
[ "$large_reps" -eq 0 ] || [ -x /usr/bin/time ] || { echo "no /usr/bin/time (GNU time) for the large row" >&2; exit 1; }
[ -f "$data/fdic.dic" ] || { echo "no default data in $data: build the targets kq_data and kq_dict" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_texts.py" "$work/texts"
: >"$work/texts/empty.txt"

# run TEXT [OPTION]: "WALL CPU" seconds of one run in a fresh work folder (CPU is
# user + system time, steadier on a loaded machine); its output is kept in
# $work/last.out.
run() {
  dir=$work/run
  rm -rf "$dir" && mkdir "$dir" && cp "$data"/* "$dir"/
  (cd "$dir" && python3 -c '
import resource, subprocess, sys, time
r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
t = time.perf_counter()
with open(sys.argv[-1], "wb") as out:
    subprocess.run(sys.argv[1:-1], stdout=out, stderr=subprocess.STDOUT)
wall = time.perf_counter() - t
r = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = r.ru_utime + r.ru_stime - r0.ru_utime - r0.ru_stime
print("%.4f %.4f" % (wall, cpu))' "$tool" dialogue "$@" "$work/last.out")
}

# median_of_runs TEXT [OPTION]: the median wall seconds of $reps runs; the median CPU
# seconds go to $work/cpu.
median_of_runs() {
  i=0
  : >"$work/times"
  while [ "$i" -lt "$reps" ]; do run "$@" >>"$work/times"; i=$((i + 1)); done
  cut -d' ' -f2 "$work/times" | median >"$work/cpu"
  cut -d' ' -f1 "$work/times" | median
}

# check NAME: what the last run's output says about the text.
check() {
  acc=$(grep -c 'Accepted' "$work/last.out" || true)
  bad=$(grep -c -e "I don't understand" -e 'Unknown word' "$work/last.out" || true)
  echo "$1: $(wc -l <"$work/last.out") output lines, $acc accepted, $bad not understood or unknown" >&2
}

t0=$(median_of_runs "$work/texts/empty.txt")
c0=$(cat "$work/cpu")
printf "%-16s %10s %10s %12s\n" text "median s" "CPU s" "sentences/s"
printf "%-16s %10s %10s %12s\n" start-up "$t0" "$c0" -
for n in 1000 5000; do
  for kind in statements questions; do
    t=$(median_of_runs "$work/texts/${kind}_$n.txt")
    c=$(cat "$work/cpu")
    check "${kind}_$n"
    eval "t_${kind}_$n=$t c_${kind}_$n=$c"
    sentences=$n
    [ "$kind" = questions ] && sentences=$((n + 1000))
    printf "%-16s %10s %10s %12s\n" "${kind}_$n" "$t" "$c" \
      "$(echo "$t $t0 $sentences" | awk '{d = $1 - $2; if (d > 0) printf "%.0f", $3 / d; else print "-"}')"
  done
done
for n in 1000 5000; do
  t=$(median_of_runs "$work/texts/statements_$n.txt" --commit-at-end)
  c=$(cat "$work/cpu")
  check "statements_$n (commit at end)"
  eval "t_end_$n=$t"
  printf "%-16s %10s %10s %12s\n" "at_end_$n" "$t" "$c" \
    "$(echo "$t $t0 $n" | awk '{d = $1 - $2; if (d > 0) printf "%.0f", $3 / d; else print "-"}')"
done
echo "$t_statements_1000 $t_end_1000 $t_statements_5000 $t_end_5000 $t0" | awk '{
  printf "commit per sentence / commit at end: 1,000 statements x%.2f, 5,000 x%.2f (start-up left out)\n",
    ($1 - $5) / ($2 - $5), ($3 - $5) / ($4 - $5) }'
echo "$t_statements_1000 $t_statements_5000 $t_questions_1000 $t_questions_5000 $t0" | awk '{
  printf "growth 1,000 -> 5,000 statements: x%.2f (linear: x5)\n", ($2 - $5) / ($1 - $5);
  printf "1,000 questions after 1,000 statements: %.4f s; after 5,000: %.4f s\n", $3 - $1, $4 - $2 }'
echo "$c_statements_1000 $c_statements_5000 $c0" | awk '{
  printf "growth 1,000 -> 5,000 statements in CPU time: x%.2f\n", ($2 - $3) / ($1 - $3) }'

# run_timed TEXT: "WALL CPU PEAK_MB" of one run in a fresh work folder, as
# /usr/bin/time -v reports them; its output is kept in $work/last.out.
run_timed() {
  dir=$work/run
  rm -rf "$dir" && mkdir "$dir" && cp "$data"/* "$dir"/
  (cd "$dir" && /usr/bin/time -v -o "$work/time.txt" "$tool" dialogue "$@" >"$work/last.out" 2>&1)
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + p[i] }
    /User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident set size/ { m = $2 }
    END { printf "%.2f %.2f %.1f\n", w, u + s, m / 1024 }' "$work/time.txt"
}

# first_question KB QUESTION: "QUESTION_MS OPEN_MS": the medians over $reps
# runs of the question and of the empty text on the stored knowledge base
# KB (each on a fresh copy of it), less the start-up in a fresh folder: what
# the first question after start costs with the stored knowledge base, and
# what of it a start alone takes.
first_question() {
  i=0
  : >"$work/first_question"
  : >"$work/first_empty"
  while [ "$i" -lt "$reps" ]; do
    for t in empty question; do
      rm -rf "$work/run" && cp -r "$1" "$work/run"
      text=$2
      [ "$t" = empty ] && text=$work/texts/empty.txt
      (cd "$work/run" && python3 -c '
import subprocess, sys, time
t = time.perf_counter()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
print("%.4f" % (time.perf_counter() - t))' "$tool" dialogue "$text") >>"$work/first_$t"
    done
    i=$((i + 1))
  done
  echo "$(median <"$work/first_question") $(median <"$work/first_empty") $t0" |
    awk '{ printf "%.1f %.1f\n", ($1 - $3) * 1000, ($2 - $3) * 1000 }'
}

if [ "$large_reps" -gt 0 ]; then
  n=100000
  printf "%-16s %10s %10s %12s %10s %14s %8s\n" text "median s" "CPU s" "sentences/s" "peak MB" \
    "first q. ms" "open ms"
  for kind in statements fathers; do
    i=0
    : >"$work/times"
    while [ "$i" -lt "$large_reps" ]; do run_timed "$work/texts/${kind}_$n.txt" >>"$work/times"; i=$((i + 1)); done
    check "${kind}_$n"
    rm -rf "$work/kb_$kind" && mv "$work/run" "$work/kb_$kind"
    t=$(cut -d' ' -f1 "$work/times" | median)
    c=$(cut -d' ' -f2 "$work/times" | median)
    m=$(cut -d' ' -f3 "$work/times" | median)
    set -- $(first_question "$work/kb_$kind" "$work/texts/first_$kind.txt")
    q=$1 o=$2
    eval "t_large_$kind=$t"
    printf "%-16s %10s %10s %12s %10s %14s %8s\n" "${kind}_$n" "$t" "$c" \
      "$(echo "$t $t0 $n" | awk '{d = $1 - $2; if (d > 0) printf "%.0f", $3 / d; else print "-"}')" "$m" "$q" "$o"
    echo "$c $m $q" | awk -v k="$kind" '{ printf "100,000 %s: %s CPU s (aim: 5 s), peak %s MB (aim: 100 MB), first question after start %s ms (aim: 15 ms)\n", k, $1, $2, $3 }'
    rm -rf "$work/kb_$kind"
  done
  echo "$t_large_statements $t0 $t_statements_5000" | awk '{
    printf "growth 5,000 -> 100,000 statements: x%.2f (linear: x20)\n", ($1 - $2) / ($3 - $2) }'
fi
