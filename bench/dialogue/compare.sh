#!/bin/sh
# Compares the throughput of two builds side by side in one run: the
# statements of make_texts.py (the first 20,000 of the large text, and all
# 100,000) through `kqtool dialogue` into a new knowledge base, each run a
# whole process in a fresh work folder holding its build's default data
# files (commit after every sentence). The runs of the two builds alternate
# (pair by pair, the one that starts alternates too), so a change in the
# machine's load reaches both; each row gives the median CPU seconds (user +
# system) of each build, the ratio of the medians, and the median and range
# of the ratios within the pairs, with the load average before and after.
#   bench/dialogue/compare.sh OTHER_BUILD_DIR [BUILD_DIR] [PAIRS] [SIZES]
# e.g. bench/dialogue/compare.sh ../old/build/default build/default 7 "20000 100000"
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
[ $# -ge 1 ] || { sed -n '2,13p' "$0" >&2; exit 1; }
old=$(cd "$1" && pwd)
new=$(cd "${2:-$here/../../build/default}" && pwd)
pairs=${3:-5}
sizes=${4:-"20000 100000"}
for b in "$old" "$new"; do
  [ -x "$b/tools/kqtool/kqtool" ] || { echo "no $b/tools/kqtool/kqtool: build the target kqtool first" >&2; exit 1; }
  [ -f "$b/data/out/fdic.dic" ] || { echo "no default data in $b/data/out: build the targets kq_data and kq_dict" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_texts.py" "$work/texts"
large=$work/texts/statements_100000.txt

# run BUILD TEXT: "CPU WALL ACCEPTED" of one run in a fresh work folder.
run() {
  dir=$work/run
  rm -rf "$dir" && mkdir "$dir" && cp "$1"/data/out/* "$dir"/
  (cd "$dir" && python3 -c '
import resource, subprocess, sys, time
t = time.perf_counter()
with open("out.txt", "wb") as out:
    subprocess.run(sys.argv[1:], stdout=out, stderr=subprocess.STDOUT)
wall = time.perf_counter() - t
r = resource.getrusage(resource.RUSAGE_CHILDREN)
accepted = open("out.txt", "rb").read().count(b"Accepted")
print("%.3f %.3f %d" % (r.ru_utime + r.ru_stime, wall, accepted))' "$1/tools/kqtool/kqtool" dialogue "$2")
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "other build: $old"
echo "this build:  $new"
echo "pairs: $pairs; $(nproc) processors; load average at start: $(load)"
printf "%-16s %10s %10s %8s %12s %14s %10s\n" text "other CPU" "this CPU" ratio "pair median" "pair range" "load"
for n in $sizes; do
  text=$work/texts/statements_$n.txt
  [ -f "$text" ] || head -n "$n" "$large" >"$text"
  : >"$work/old" && : >"$work/new" && : >"$work/ratios"
  i=0
  while [ "$i" -lt "$pairs" ]; do
    if [ $((i % 2)) -eq 0 ]; then
      set -- "$(run "$old" "$text")" "$(run "$new" "$text")"
      o=$1 t=$2
    else
      t=$(run "$new" "$text")
      o=$(run "$old" "$text")
    fi
    echo "$o" >>"$work/old"
    echo "$t" >>"$work/new"
    echo "$o $t" | awk '{ printf "%.4f\n", $4 / $1 }' >>"$work/ratios"
    i=$((i + 1))
  done
  acc_o=$(cut -d' ' -f3 "$work/old" | sort -u | tr '\n' ' ')
  acc_t=$(cut -d' ' -f3 "$work/new" | sort -u | tr '\n' ' ')
  [ "$acc_o" = "$acc_t" ] || echo "statements_$n: accepted differ: other $acc_o, this $acc_t" >&2
  mo=$(cut -d' ' -f1 "$work/old" | median)
  mt=$(cut -d' ' -f1 "$work/new" | median)
  mr=$(median <"$work/ratios")
  lo=$(sort -g "$work/ratios" | head -1)
  hi=$(sort -g "$work/ratios" | tail -1)
  printf "%-16s %10s %10s %8s %12s %14s %10s\n" "statements_$n" "$mo" "$mt" \
    "$(echo "$mt $mo" | awk '{ printf "x%.3f", $1 / $2 }')" "x$mr" "x$lo-x$hi" "$(load | cut -d' ' -f1)"
done
echo "load average at the end: $(load)"
