#!/bin/sh
# Runs the two reaction benchmarks through `kqtool dialogue` in a fresh work
# folder with the default data, and, when swipl is installed, the same work
# in SWI-Prolog (the anchor only: `apt-get install swi-prolog-nox`; nothing
# else installs it), then prints the medians and the ratios.
#   combine   3 items x 30 offers, a budget that admits all 27,000
#             combinations, the "Choose" list answered Yes every time;
#             SWI-Prolog: the same depth-first search by a full scan of the
#             offers at each level
#   forecast  one forecast step over 5,000 statements and 50 rules, each
#             rule proved 100 times, every conclusion announced; SWI-Prolog:
#             the same forward pass, each conclusion written
# Each figure is the median of REPETITIONS runs less the median of a run
# that stores the same knowledge without the command.
#   bench/reactions.sh [BUILD_DIR] [REPETITIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
reps=${2:-5}
kqtool=$build/tools/kqtool/kqtool
data=$build/data/out
[ -x "$kqtool" ] || { echo "no $kqtool: build the target kqtool first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- the texts -------------------------------------------------------------
names="Ann Bob Carl Dora Eve Fred Gina Hal Ida Jack Kim Lee Max Nora Otto Pia Quinn Rosa Sam Tina Uma Vic Walt Xena Yves Zoe Abe Bea Cy Di"
{
  for item in apples pears plums; do
    for n in $names; do echo "$n sells $item for 1 dollars."; done
  done
} >"$work/offers.txt"
cp "$work/offers.txt" "$work/combine_base.dlg"
{ cat "$work/offers.txt"; echo "combine apples, pears and plums for 100 dollars."; } >"$work/combine.dlg"
i=0
: >"$work/combine.answers"
while [ $i -lt 27000 ]; do echo "choose 1"; i=$((i + 1)); done >"$work/combine.answers"

{
  r=1
  while [ $r -le 50 ]; do
    k=1
    while [ $k -le 100 ]; do echo "Person$k likes Town$r."; k=$((k + 1)); done
    r=$((r + 1))
  done
  r=1
  while [ $r -le 50 ]; do echo "@X will visit Town$r if @X likes Town$r."; r=$((r + 1)); done
} | sed 's/Person\([0-9]*\)/P\1x/; s/Town\([0-9]*\)/T\1y/g' >"$work/world.txt"
cp "$work/world.txt" "$work/forecast_base.dlg"
{ cat "$work/world.txt"; echo "forecast:."; } >"$work/forecast.dlg"

# ---- timing ----------------------------------------------------------------
# Median wall seconds of `reps` runs of one script, each in a fresh folder.
run_kq() {
  script=$1
  answers=${2:-}
  for _ in $(seq "$reps"); do
    dir=$work/run
    rm -rf "$dir"
    mkdir "$dir"
    cp "$data"/* "$dir"/
    cd "$dir"
    start=$(date +%s.%N)
    if [ -n "$answers" ]; then
      "$kqtool" dialogue "$script" --answers "$answers" >"$work/out.txt"
    else
      "$kqtool" dialogue "$script" >"$work/out.txt"
    fi
    end=$(date +%s.%N)
    cd "$work"
    echo "$end - $start" | bc
  done | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

combine_all=$(run_kq "$work/combine.dlg" "$work/combine.answers")
combines=$(grep -cx "        Rest: [0-9.]*" "$work/out.txt" || true)
combine_base=$(run_kq "$work/combine_base.dlg")
forecast_all=$(run_kq "$work/forecast.dlg")
announced=$(grep -c "visits" "$work/out.txt" || true)
forecast_base=$(run_kq "$work/forecast_base.dlg")
combine_s=$(echo "$combine_all - $combine_base" | bc -l)
forecast_s=$(echo "$forecast_all - $forecast_base" | bc -l)

printf "WinKQ combine: %s combinations listed in %.3f s: %.0f combinations/s\n" \
  "$combines" "$combine_s" "$(echo "$combines / $combine_s" | bc -l)"
printf "WinKQ forecast step: %s conclusions announced in %.3f s\n" "$announced" "$forecast_s"

if ! command -v swipl >/dev/null 2>&1; then
  echo "swipl not installed: no ratio"
  exit 0
fi

cat >"$work/bench.pl" <<'PL'
:- dynamic offer/4, likes/2, rule/2.
% Every offer under one first argument: each level scans them all.
make_offers :- retractall(offer(_, _, _, _)),
    forall((member(I, [apples, pears, plums]), between(1, 30, N)),
           assertz(offer(o, N, I, 1.0))).
combine([], Amount, Texts, Texts-Amount).
combine([I|Is], Amount, Sofar, C) :- offer(o, W, I, P), P =< Amount, A1 is Amount - P,
    format(atom(T), "~w sells ~w for ~w dollars.", [W, I, P]),
    combine(Is, A1, [T|Sofar], C).
list_all(N) :- open_null_stream(S),
    aggregate_all(count, (combine([apples, pears, plums], 100.0, [], Ts-R),
                          forall(member(T, Ts), format(S, "~n~w", [T])),
                          format(S, "~n        Rest: ~w~n******************", [R])), N),
    close(S).
make_world :- retractall(likes(_, _)), retractall(rule(_, _)),
    forall((between(1, 50, R), between(1, 100, K)), assertz(likes(K, R))),
    forall(between(1, 50, R), assertz(rule(visit(X, R), likes(X, R)))).
forward(N) :- open_null_stream(S),
    aggregate_all(count, (rule(H, B), call(B), format(S, "~n~w", [H])), N), close(S).
time_it(G, Sec) :- statistics(cputime, T0), G, statistics(cputime, T1), Sec is T1 - T0.
median(L, M) :- msort(L, S), length(S, N), I is (N - 1) // 2, nth0(I, S, M).
main :- current_prolog_flag(argv, [R|_]), atom_number(R, Reps),
    make_offers, findall(S, (between(1, Reps, _), time_it(list_all(_), S)), L1), median(L1, M1),
    make_world, findall(S, (between(1, Reps, _), time_it(forward(_), S)), L2), median(L2, M2),
    format("~9f ~9f~n", [M1, M2]).
:- initialization((main, halt)).
PL
set -- $(swipl "$work/bench.pl" "$reps")
swi_combine=$1
swi_forecast=$2
printf "SWI-Prolog combine: 27000 combinations in %.4f s: %.0f combinations/s\n" \
  "$swi_combine" "$(echo "27000 / $swi_combine" | bc -l)"
printf "SWI-Prolog forward pass: 5000 conclusions in %.4f s\n" "$swi_forecast"
printf "ratio combine (WinKQ time / SWI time): %.1f\n" "$(echo "$combine_s / $swi_combine" | bc -l)"
printf "ratio forecast step (WinKQ time / SWI time): %.1f\n" "$(echo "$forecast_s / $swi_forecast" | bc -l)"
