#!/bin/sh
# Runs bench_functions and, when swipl is installed, the same loops in
# SWI-Prolog (truncate, X**2 and atom_number over a million calls, and a
# label search over a 1 MB atom), then prints calls per second and the ratio
# WinKQ / SWI-Prolog; then the record loop (#open_db, #browse "down" and two
# #property reads per record over 100,000 records) beside sqlite3 selecting
# the same two fields, records per second and the ratio sqlite3 / WinKQ.
# Each figure is the median of REPETITIONS runs.
#   bench/functions.sh [BUILD_DIR] [REPETITIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/default}
reps=${2:-5}
bin=$build/bench/bench_functions
[ -x "$bin" ] || { echo "no $bin: build the target bench_functions first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/lib.sh"

i=0
while [ $i -lt "$reps" ]; do "$bin" >>"$work/kq.txt"; i=$((i+1)); done

cat >"$work/bench.pl" <<'PL'
rate(N, G, R) :- statistics(cputime, T0), \+ (between(1, N, K), \+ call(G, K)),
    statistics(cputime, T1), R is N / max(T1 - T0, 1.0e-9).
t(K) :- X is K + 0.5, _ is truncate(X).
p(K) :- X is float(K), _ is X ** 2.
s(K) :- atom_number(A, K), atom_number(A, _).
g(Text, _) :- sub_atom(Text, B, _, _, '%label.'), B > 0, !.
main :- N = 1000000,
    rate(N, t, T), rate(N, p, P), rate(N, s, S),
    length(L, 1048576), maplist(=(0'x), L), atom_codes(X, L), atom_concat(X, ' %label.', Text),
    rate(200, g(Text), G),
    format("trunc ~0f~npw ~0f~nstr_int ~0f~ngoto_1MB ~1f~n", [T, P, S, G]).
:- initialization((main, halt)).
PL

loop=$(grep "^record_loop " "$work/kq.txt" | cut -d' ' -f2 | median)
plain=$(grep "^sqlite_select " "$work/kq.txt" | cut -d' ' -f2 | median)
awk -v a="$loop" -v b="$plain" 'BEGIN {printf "records/s: WinKQ record loop %.0f, sqlite3 library select %.0f, ratio %.1f\n", a, b, b / a}'
# The same SELECT through the sqlite3 program, its output thrown away.
if command -v sqlite3 >/dev/null 2>&1; then
  sqlite3 "$work/plain.db" "CREATE TABLE t(title TEXT, year TEXT);
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
    INSERT INTO t SELECT 'On the subject number ' || i, CAST(1950 + (i * 7) % 70 AS TEXT) FROM n;"
  i=0
  while [ $i -lt "$reps" ]; do
    t0=$(date +%s.%N)
    sqlite3 "$work/plain.db" "SELECT title, year FROM t" >/dev/null
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.0f\n", 100000 / (b - a)}' >>"$work/cli.txt"
    i=$((i+1))
  done
  cli=$(median <"$work/cli.txt")
  awk -v a="$loop" -v b="$cli" 'BEGIN {printf "records/s: sqlite3 program select %.0f, ratio %.1f\n", b, b / a}'
fi

if ! command -v swipl >/dev/null 2>&1; then
  echo "swipl not installed; WinKQ figures only (calls per second):"
  for k in trunc pw str_int goto_1MB; do
    echo "$k $(grep "^$k " "$work/kq.txt" | cut -d' ' -f2 | median)"
  done
  exit 0
fi
i=0
while [ $i -lt "$reps" ]; do swipl -q "$work/bench.pl" >>"$work/swi.txt"; i=$((i+1)); done

printf "%-10s %14s %14s %8s\n" function "WinKQ calls/s" "SWI calls/s" ratio
for k in trunc pw str_int goto_1MB; do
  a=$(grep "^$k " "$work/kq.txt" | cut -d' ' -f2 | median)
  b=$(grep "^$k " "$work/swi.txt" | cut -d' ' -f2 | median)
  awk -v k="$k" -v a="$a" -v b="$b" 'BEGIN {printf "%-10s %14.0f %14.0f %8.2f\n", k, a, b, a / b}'
done
