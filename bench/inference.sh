#!/bin/sh
# Runs bench_inference (proving goals over the knowledge base) and, when
# swipl is installed, the same three programs in SWI-Prolog on this machine
# (each warmed by a first sample that is not counted, the retracted tree's
# clauses collected before it), then prints each figure with its ratio to
# SWI-Prolog. The family rows (who-questions on a stored knowledge base,
# chains) are bench/family/run.sh.
#   bench/inference.sh [BUILD_DIR] [REPETITIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/default}
reps=${2:-5}
bin=$build/bench/bench_inference
[ -x "$bin" ] || { echo "no $bin: build the target bench_inference first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One process per benchmark: each builds only its own knowledge base, and a
# benchmark that fails leaves the others' rows standing.
names="BM_Ancestors/10 BM_Ancestors/13 BM_Ancestors/17 BM_AllPairs/6 BM_AllPairs/8 BM_AllPairs/10
       BM_AllPairs/17 BM_NaiveReverse"
: >"$work/kq.csv"
for n in $names; do
  if ! "$bin" --benchmark_filter="^$n\$" --benchmark_repetitions="$reps" \
       --benchmark_report_aggregates_only=true --benchmark_format=csv \
       --benchmark_out="$work/one.csv" --benchmark_out_format=csv >/dev/null 2>"$work/err"; then
    echo "$n: bench_inference failed: $(tail -1 "$work/err")" >&2
  fi
  grep '_median' "$work/one.csv" >>"$work/kq.csv" 2>/dev/null || true
  rm -f "$work/one.csv"
done

# name -> median real time in seconds (the csv's time unit column)
awk -F, '{u=$5; gsub(/"/,"",u); t=$3; f=(u=="ms")?1e-3:(u=="us")?1e-6:(u=="ns")?1e-9:1;
          n=$1; gsub(/"|_median/,"",n); printf "%s %.9f\n", n, t*f}' "$work/kq.csv" >"$work/kq.txt"

if ! command -v swipl >/dev/null 2>&1; then
  echo "swipl not installed; WinKQ figures only (median seconds per run):"
  cat "$work/kq.txt"
  exit 0
fi

cat >"$work/bench.pl" <<'PL'
% Clause collection in the foreground: a collector thread otherwise runs
% into the small samples at random.
:- set_prolog_flag(gc_thread, false).
:- dynamic beget/2.
make_tree(D) :- retractall(beget(_, _)), garbage_collect_clauses, N is (1 << D) - 1, Last is N // 2,
    forall(between(1, Last, I), (A is 2*I, B is 2*I+1, assertz(beget(I, A)), assertz(beget(I, B)))).
ancestor(X, Y) :- beget(X, Y).
ancestor(X, Y) :- beget(Z, Y), ancestor(X, Z).
descend(X, Y) :- beget(X, Y).
descend(X, Y) :- beget(X, Z), descend(Z, Y).
app([], L, L).
app([H|T], L, [H|R]) :- app(T, L, R).
nrev([], []).
nrev([H|T], R) :- nrev(T, RT), app(RT, [H], R).
time_it(G, Reps, Sec) :- statistics(cputime, T0),
    forall(between(1, Reps, _), (G -> true ; true)), statistics(cputime, T1),
    Sec is (T1 - T0) / Reps.
median(L, M) :- msort(L, S), length(S, N), I is N // 2, nth0(I, S, M).
% A first sample, not counted, before the samples: what the first calls
% compile, index or collect is left out.
run(Name, G, Inner, Reps) :- time_it(G, Inner, _),
    findall(S, (between(1, Reps, _), time_it(G, Inner, S)), L),
    median(L, M), format("~w ~9f~n", [Name, M]).
anc(D) :- Last is (1 << D) - 1, findall(X, ancestor(X, Last), _).
pairs(_) :- aggregate_all(count, descend(_, _), _).
nrev30 :- numlist(1, 30, L), nrev(L, _).
main :- current_prolog_flag(argv, [R|_]), atom_number(R, Reps),
    forall(member(D, [10, 13, 17]), (make_tree(D), format(atom(N), "BM_Ancestors/~w", [D]),
                                     run(N, anc(D), 1000, Reps))),
    forall(member(D, [6, 8, 10]), (make_tree(D), format(atom(N), "BM_AllPairs/~w", [D]),
                                   run(N, pairs(D), 20, Reps))),
    make_tree(17), run("BM_AllPairs/17", pairs(17), 1, Reps),
    run("BM_NaiveReverse", nrev30, 20000, Reps).
:- initialization((main, halt)).
PL
swipl "$work/bench.pl" "$reps" >"$work/swi.txt"

printf "%-20s %14s %14s %10s\n" benchmark "WinKQ s/run" "SWI s/run" ratio
awk 'NR==FNR {swi[$1]=$2; next}
     {r = (swi[$1] > 0) ? $2 / swi[$1] : 0;
      printf "%-20s %14.6f %14.9f %10.1f\n", $1, $2, swi[$1], r}' "$work/swi.txt" "$work/kq.txt"
awk '$1=="BM_NaiveReverse" {printf "WinKQ nrev30: %.0f inferences/s\n", 496/$2}' "$work/kq.txt"
awk '$1=="BM_NaiveReverse" {printf "SWI   nrev30: %.0f inferences/s\n", 496/$2}' "$work/swi.txt"
