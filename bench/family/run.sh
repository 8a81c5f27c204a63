#!/bin/sh
# The family benchmark: a random family of PERSONS persons stated in English
# ("ROMO is father of PINO."), the two ancestor rules and who-questions with
# the first argument unbound, typed through `kqtool dialogue` in a fresh work
# folder; beside it SWI-Prolog's findall over the same facts and rules, with
# the answer sets compared. The question time is the run with the questions
# less the run without them (medians of REPETITIONS runs, CPU seconds: user
# and system time, steadier than wall time on a loaded machine).
#   bench/family/run.sh [BUILD_DIR] [REPETITIONS] [PERSONS] [QUESTIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
build=$(cd "${1:-$here/../../build/default}" && pwd)
reps=${2:-5}
persons=${3:-1000}
questions=${4:-1}
tool=$build/tools/kqtool/kqtool
data=$build/data/out
[ -x "$tool" ] || { echo "no $tool: build the target kqtool first" >&2; exit 1; }
[ -f "$data/fdic.dic" ] || { echo "no default data in $data: build the targets kq_data and kq_dict" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_family.py" "$work/t" "$persons" "$questions"
grep -v '^who ' "$work/t/family.txt" >"$work/t/facts.txt"

run() {
  dir=$work/run
  rm -rf "$dir" && mkdir "$dir" && cp "$data"/* "$dir"/
  (cd "$dir" && python3 -c '
import resource, subprocess, sys
r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(sys.argv[-1], "wb") as out:
    subprocess.run(sys.argv[1:-1], stdout=out, stderr=subprocess.STDOUT)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.4f" % (r.ru_utime + r.ru_stime - r0.ru_utime - r0.ru_stime))' "$tool" dialogue "$1" "$work/last.out")
}
median_of_runs() {
  i=0
  : >"$work/times"
  while [ "$i" -lt "$reps" ]; do run "$1" >>"$work/times"; i=$((i + 1)); done
  median <"$work/times"
}

t_facts=$(median_of_runs "$work/t/facts.txt")
t_all=$(median_of_runs "$work/t/family.txt")
sed -n '/^--- answer.txt/,$p' "$work/last.out" | grep ' is ancestor of ' |
  sed 's/^ *\([A-Z]*\) is ancestor of \([A-Z]*\)\.$/\2 \1/' | sort >"$work/kq.ans"
answers=$(wc -l <"$work/kq.ans")
q=$(echo "$t_all $t_facts" | awk '{printf "%.4f", $1 - $2}')
printf "%-28s %10s %12s %6s\n" workload "WinKQ s" "SWI s" ratio
if command -v swipl >/dev/null 2>&1; then
  cat >"$work/q.pl" <<'PL'
run(Reps) :- asked(Ps),
    statistics(cputime, T0),
    forall(between(1, Reps, _), forall(member(P, Ps), findall(X, ancestor(X, P), _))),
    statistics(cputime, T1), S is (T1 - T0) / Reps, format(user_error, "~9f~n", [S]),
    forall(member(P, Ps), (findall(X, ancestor(X, P), L), sort(L, U),
                           forall(member(X, U), format("~w ~w~n", [P, X])))).
main :- run(200), halt.
PL
  swipl -q -g main "$work/t/family.pl" "$work/q.pl" 2>"$work/swi.t" | sort >"$work/swi.ans"
  swi=$(cat "$work/swi.t")
  printf "%-28s %10s %12s %6s\n" "family who ($persons, ${questions}q)" "$q" "$swi" \
    "$(echo "$q $swi" | awk '{ if ($2 > 0) printf "%.0f", $1 / $2; else print "-" }')"
  sort -u "$work/kq.ans" >"$work/kq.set"
  # The answer file holds the answers to the last question only.
  last=$(grep '^who ' "$work/t/family.txt" | tail -1 | sed 's/^who is ancestor of \(.*\)?$/\1/')
  grep "^$last " "$work/swi.ans" >"$work/swi.last" || true
  if cmp -s "$work/kq.set" "$work/swi.last"; then
    echo "answers to the last question: $answers, the same set as SWI-Prolog's"
  else
    echo "answers to the last question: $answers, NOT the set SWI-Prolog finds ($(wc -l <"$work/swi.last"))"
  fi
else
  printf "%-28s %10s %12s %6s\n" "family who ($persons, ${questions}q)" "$q" - -
  echo "answers: $answers (swipl not installed)"
fi
echo "statements alone: $t_facts s"
