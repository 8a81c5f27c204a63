#!/bin/sh
# What opening the stores costs, two builds side by side: `kqtool dialogue`
# of an empty text and of one question on knowledge bases of 30,000 and
# 100,000 statements (the statements of dialogue/make_texts.py); the desktop
# program to ready on the same (offscreen, ended by SIGTERM once started:
# its CPU time is the start's, an idle window costs none); `records trees`,
# `records keys` and the table report (mode 4) of a database of 100,000
# records (the records of import.sh); bench_file_commands BM_LoadKbMemory.
# The stores are made once by this build and copied for each build; every
# command runs once unmeasured in each build's folder (a build opening a
# file it has not closed itself checks it once), then PAIRS pairs, the two
# builds alternating, the one that starts alternating too. Each row: the
# median CPU seconds (user + system) and peak memory (MB) of each build and
# the ratios of the medians (the operating system's accounting of the
# finished process, as /usr/bin/time -v gives it).
#   bench/opening.sh OTHER_BUILD_DIR [BUILD_DIR] [PAIRS] [DESKTOP_SECONDS]
# e.g. bench/opening.sh /path/to/old/build/default build/default 7
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
[ $# -ge 1 ] || { sed -n '2,17p' "$0" >&2; exit 1; }
old=$(cd "$1" && pwd)
new=$(cd "${2:-$here/../build/default}" && pwd)
pairs=${3:-5}
desktop_wait=${4:-4}
for b in "$old" "$new"; do
  [ -x "$b/tools/kqtool/kqtool" ] || { echo "no $b/tools/kqtool/kqtool" >&2; exit 1; }
  [ -f "$b/data/out/fdic.dic" ] || { echo "no default data in $b/data/out" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool=$new/tools/kqtool/kqtool

# The stores, made by this build.
python3 "$here/dialogue/make_texts.py" "$work/texts" >/dev/null
mkdir "$work/make"
for n in 30000 100000; do
  rm -rf "$work/make/kb" && mkdir "$work/make/kb" && cp "$new"/data/out/* "$work/make/kb/"
  rm -f "$work/make/kb/"*-wal "$work/make/kb/"*-shm
  head -n "$n" "$work/texts/statements_100000.txt" >"$work/make/kb/text.txt"
  (cd "$work/make/kb" && "$tool" dialogue --commit-at-end text.txt >/dev/null 2>&1)
  cp "$work/make/kb/inf.kbo" "$work/make/inf_$n.kbo"
done
question=$(head -n 1 "$work/texts/first_statements.txt")
(
  cd "$work/make"
  printf 'listsep(";")\nconversion("date","date")\nconv_date_par(8,7,2,5,2,1,4,"%%.%%.%%")\n' >lib.cfg
  printf 'imp_fldnst_val("#")\nimp_vsl_flag\nprop_type("keywords","multiline")\n' >>lib.cfg
  printf 'prop_type("source","bib source")\nhas_dic("title")\nident("title")\nimp_nonstop_flag\n' >>lib.cfg
  printf 'repfield("authors")\nrepfield("title")\nrepfield("source1")\nrepfield("source2")\n' >>lib.cfg
  printf 'field_syn("au","authors")\nfield_syn("ti","title")\n' >f_syn.thr
  awk 'BEGIN { for (i = 0; i < 100000; i++) {
    printf "#record\n#AU: Author%d, A.; Other, B.\n#TI: Title of work number %d\n", i, i
    printf "#date: 19%02d%02d%02d\n#keywords\n alpha %d\nbeta\ngamma\n", i % 100, i % 12 + 1, i % 28 + 1, i
    printf "#source\nJournal %d|pp. %d-%d\n#text\nAbstract line one of %d.\nAbstract line two.\n", i % 50, i, i + 9, i } }' >in.txt
  "$tool" records import lib.dba in.txt >/dev/null 2>&1
  "$tool" records mark lib.dba all >/dev/null 2>&1
)

# A folder for each build and store: its default data, the store.
for side in old new; do
  eval "b=\$$side"
  for n in 30000 100000; do
    d=$work/$side/kb$n
    mkdir -p "$d" && cp "$b"/data/out/* "$d/" && rm -f "$d"/*-wal "$d"/*-shm
    cp "$work/make/inf_$n.kbo" "$d/inf.kbo"
    : >"$d/empty.txt"
    printf '%s\n' "$question" >"$d/ask.txt"
  done
  d=$work/$side/rec
  mkdir -p "$d" && cp "$work/make/lib.dba" "$work/make/lib.cfg" "$work/make/f_syn.thr" "$d/"
done

# measure SIDE FOLDER COMMAND...: "CPU MB" of one run (the process and
# what it waited for); with BM set, the CPU figure is the benchmark's own
# (ms an iteration), the rest being its set-up.
measure() {
  side=$1 dir=$2; shift 2
  (cd "$work/$side/$dir" && python3 -c '
import resource, subprocess, sys
with open(sys.argv[1], "wb") as out:
    subprocess.run(sys.argv[2:], stdout=out, stderr=subprocess.DEVNULL)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.4f %.1f" % (r.ru_utime + r.ru_stime, r.ru_maxrss / 1024))' "$work/o.txt" "$@") >"$work/t.txt"
  if [ -n "${BM:-}" ]; then
    cpu=$(awk -F, -v bm="\"$BM\"" '$1 == bm { print $4 }' "$work/o.txt")
    awk -v cpu="$cpu" '{ printf "%s %s\n", cpu, $2 }' "$work/t.txt"
  else
    cat "$work/t.txt"
  fi
}

# row LABEL FOLDER ARGS...: ARGS with @ for the build's folder; one
# unmeasured run each, then the pairs.
row() {
  label=$1 dir=$2; shift 2
  for side in old new; do
    eval "b=\$$side"
    measure "$side" "$dir" $(echo "$@" | sed "s|@|$b|g") >/dev/null
  done
  : >"$work/old.txt" && : >"$work/new.txt"
  i=0
  while [ "$i" -lt "$pairs" ]; do
    if [ $((i % 2)) -eq 0 ]; then order="old new"; else order="new old"; fi
    for side in $order; do
      eval "b=\$$side"
      measure "$side" "$dir" $(echo "$@" | sed "s|@|$b|g") >>"$work/$side.txt"
    done
    i=$((i + 1))
  done
  oc=$(cut -d' ' -f1 "$work/old.txt" | median) om=$(cut -d' ' -f2 "$work/old.txt" | median)
  nc=$(cut -d' ' -f1 "$work/new.txt" | median) nm=$(cut -d' ' -f2 "$work/new.txt" | median)
  printf "%-34s %9s %9s %6.2fx %9s %9s %6.2fx\n" "$label" "$oc" "$nc" "$(echo "$nc / $oc" | bc -l)" \
    "$om" "$nm" "$(echo "$nm / $om" | bc -l)"
}

echo "other build: $old"
echo "this build:  $new"
echo "pairs: $pairs; $(nproc) processors; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-34s %9s %9s %7s %9s %9s %7s\n" workload "other CPU" "this CPU" ratio "other MB" "this MB" ratio
for n in 30000 100000; do
  row "dialogue, empty text, $n" "kb$n" @/tools/kqtool/kqtool dialogue empty.txt
  row "dialogue, one question, $n" "kb$n" @/tools/kqtool/kqtool dialogue ask.txt
  row "desktop to ready, $n" "kb$n" env QT_QPA_PLATFORM=offscreen timeout -s TERM "$desktop_wait" @/src/app/winkq
done
row "records trees, 100000" rec @/tools/kqtool/kqtool records trees lib.dba
row "records keys, 100000" rec @/tools/kqtool/kqtool records keys lib.dba title
row "table report, 100000" rec @/tools/kqtool/kqtool records report lib.dba 4 out.txt
BM=BM_LoadKbMemory row "BM_LoadKbMemory (ms, MB)" rec @/bench/bench_file_commands \
  --benchmark_filter=BM_LoadKbMemory --benchmark_format=csv
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
