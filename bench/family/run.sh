#!/bin/sh
# The family benchmark: families of PERSONS persons stated in English
# ("ROMO is father of PINO.") with the two ancestor rules, stored once in a
# knowledge base through `kqtool dialogue`; then bench_family asks "who is
# ancestor of P?" about the last person on that stored base, each question
# timed alone inside one process after a first one (median wall seconds of
# REPETITIONS questions). Beside it SWI-Prolog's findall over the same facts
# and rules (warmed by a first run, each sample a loop long enough for the
# clock), with the answer sets compared: any difference is printed and the
# script exits 1.
# Rows: random families at SIZES persons with the recursive rule's first
# goal bound by the question ("bound") and unbound ("unbound", at
# UNBOUND_SIZES: its work grows with the square of the family), and chains
# of CHAIN persons (each the father of the next; bound rules).
#   bench/family/run.sh [BUILD_DIR] [REPETITIONS]
# environment: SIZES (default "1000 10000 100000"), UNBOUND_SIZES
# (default "1000 10000"), CHAIN (default "100 200 300 400 500 600 700").
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
build=$(cd "${1:-$here/../../build/default}" && pwd)
reps=${2:-5}
sizes=${SIZES:-1000 10000 100000}
unbound_sizes=${UNBOUND_SIZES:-1000 10000}
chain=${CHAIN:-100 200 300 400 500 600 700}
tool=$build/tools/kqtool/kqtool
bin=$build/bench/bench_family
data=$build/data/out
[ -x "$tool" ] || { echo "no $tool: build the target kqtool first" >&2; exit 1; }
[ -x "$bin" ] || { echo "no $bin: build the target bench_family first" >&2; exit 1; }
[ -f "$data/fdic.dic" ] || { echo "no default data in $data: build the targets kq_data and kq_dict" >&2; exit 1; }
command -v swipl >/dev/null 2>&1 || { echo "swipl is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

cat >"$work/q.pl" <<'PL'
% One findall over the answers: warmed once, then REPS samples, each a loop
% of K questions (K makes a sample last about 20 ms); median seconds a question.
once_all(P) :- findall(X, ancestor(X, P), _).
loop(0, _) :- !.
loop(K, P) :- once_all(P), K1 is K - 1, loop(K1, P).
sample(K, P, S) :- get_time(T0), loop(K, P), get_time(T1), S is (T1 - T0) / K.
main :- current_prolog_flag(argv, [R|_]), atom_number(R, Reps), asked(P),
    once_all(P), sample(1, P, S1), K is max(1, ceiling(0.02 / max(S1, 1.0e-9))),
    findall(S, (between(1, Reps, _), sample(K, P, S)), Ss), msort(Ss, So),
    length(So, N), I is N // 2, nth0(I, So, M), format(user_error, "~9f~n", [M]),
    findall(X, ancestor(X, P), Xs), sort(Xs, U), forall(member(X, U), format("~w~n", [X])),
    halt.
:- initialization(main, main).
PL

# store DIR TEXT...: a fresh work folder DIR holding the texts' knowledge base.
store() {
  s_dir=$1; shift
  rm -rf "$s_dir" && mkdir -p "$s_dir" && cp "$data"/* "$s_dir"/
  cat "$@" >"$s_dir/in.txt"
  (cd "$s_dir" && "$tool" dialogue in.txt >"$s_dir/store.out" 2>&1) ||
    { echo "storing failed: $(tail -2 "$s_dir/store.out")" >&2; exit 1; }
  rm -f "$s_dir/in.txt" "$s_dir/answer.txt"
}

printf "%-34s %8s %12s %12s %8s\n" workload answers "WinKQ s" "SWI s" ratio
# row LABEL DIR GEN ORDER: times the question in DIR beside SWI on GEN/ORDER.pl.
row() {
  r_label=$1 r_dir=$2 r_gen=$3 r_order=$4
  q=$(cat "$r_gen/question.txt")
  if ! "$bin" "$r_dir" "$q" "$reps" >"$work/kq.out" 2>"$work/kq.err"; then
    echo "$r_label: bench_family failed: $(tail -2 "$work/kq.err")" >&2; failed=1; return
  fi
  t_kq=$(head -1 "$work/kq.err")
  tr -d '\r' <"$work/kq.out" | sed -n 's/^ *\([A-Z]*\) is ancestor of \([A-Z]*\)\.$/\1/p' | sort >"$work/kq.ans"
  swipl "$r_gen/$r_order.pl" "$work/q.pl" "$reps" >"$work/swi.out" 2>"$work/swi.err"
  t_swi=$(head -1 "$work/swi.err")
  sort "$work/swi.out" >"$work/swi.ans"
  r_n=$(wc -l <"$work/kq.ans")
  printf "%-34s %8s %12s %12s %8s\n" "$r_label" "$r_n" "$t_kq" "$t_swi" \
    "$(echo "$t_kq $t_swi" | awk '{ if ($2 > 0) printf "%.0fx", $1 / $2; else print "-" }')"
  if ! cmp -s "$work/kq.ans" "$work/swi.ans"; then
    echo "ANSWERS DIFFER ($r_label): WinKQ $r_n, SWI-Prolog $(wc -l <"$work/swi.ans"); first lines of the difference:" >&2
    diff "$work/kq.ans" "$work/swi.ans" | head -5 >&2
    sed -n '2,4p' "$work/kq.err" >&2
    failed=1
  fi
}

for n in $sizes; do
  gen=$work/gen$n
  python3 "$here/make_family.py" "$gen" "$n"
  store "$work/facts$n" "$gen/facts.txt"
  for order in bound unbound; do
    if [ "$order" = unbound ]; then
      case " $unbound_sizes " in *" $n "*) ;; *) continue ;; esac
    fi
    dir=$work/kb$n$order
    rm -rf "$dir" && cp -r "$work/facts$n" "$dir"
    (cd "$dir" && "$tool" dialogue "$gen/$order.txt" >/dev/null 2>&1)
    row "family who, $n, $order" "$dir" "$gen" "$order"
  done
  rm -rf "$work/facts$n"
done

for n in $chain; do
  gen=$work/chain$n
  python3 "$here/make_family.py" "$gen" "$n" chain
  store "$work/kbchain$n" "$gen/facts.txt" "$gen/bound.txt"
  row "chain who, L=$n" "$work/kbchain$n" "$gen" bound
done

[ "$failed" -eq 0 ] || { echo "FAILED: an answer set differs from SWI-Prolog's, or a run failed" >&2; exit 1; }
