#!/bin/sh
# One record imported with Check doubles (`kqtool records import`) into a
# database of RECORDS records (default 100,000: authors as a list with a
# dictionary, title, year, keywords, a source and a text), with the title
# dictionary present and missing in the database as stored, stored without
# Check doubles by BASE_BUILD_DIR's kqtool where one is given (a database of
# an older build, which holds no record that its dictionary is whole), else
# by this build's: "first" is the import of the first opening after that,
# "second" the import of a second opening after it. Each import goes into a fresh copy of the database as the workload
# finds it, and a run times ten of them, as an import is short beside the
# 10 ms steps of the CPU time. With BASE_BUILD_DIR the same runs with that
# build's kqtool, the databases stored by it, and the ratio beside each.
# Prints the median of REPETITIONS runs of each (for one import: wall and
# CPU milliseconds (user + system), peak memory in MB); the ratios are of
# CPU time, which the load of a shared machine changes far less than wall
# time.
#   bench/doubles.sh [BUILD_DIR] [BASE_BUILD_DIR] [REPETITIONS] [RECORDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
base=${2:-}
[ -z "$base" ] || base=$(cd "$base" && pwd)
reps=${3:-5}
n=${4:-100000}
batch=10
for b in "$build" $base; do
  [ -x "$b/tools/kqtool/kqtool" ] || { echo "no $b/tools/kqtool/kqtool: build the target kqtool first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

. "$here/lib.sh"

settings='imp_fldnst_val("#")
imp_vsl_flag
prop_type("authors","list")
prop_type("keywords","list")
listsep(";")
has_dic("authors")'
check='ident("title")
has_dic("title")
imp_chk_double_flag
imp_nonstop_flag'
awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) {
  printf "#record\n#authors: Author%d, A.; Other, B.\n#title: Title of work number %d\n#year: 19%02d\n", i, i, i % 100
  printf "#keywords: alpha %d; beta; gamma\n#source: Journal %d, pp. %d-%d\n#text\nAbstract line one of %d.\n", i, i % 50, i, i + 9, i } }' >in.txt
printf '#record\n#title: A title not stored before\n#authors: Someone, A.\n' >one.txt
printf '#record\n#title: Another title not stored before\n#authors: Someone, B.\n' >two.txt

# stored MAKER BUILD CASE: the database of CASE (present, missing) as
# MAKER's kqtool stores it without Check doubles, in CASE.stored, and as
# BUILD's first import with Check doubles leaves it, in CASE.after.
stored() {
  printf '%s\n' "$settings" >t.cfg
  [ "$3" = missing ] || echo 'has_dic("title")' >>t.cfg
  rm -f t.dba*
  "$1/tools/kqtool/kqtool" records import t.dba in.txt >/dev/null
  mv t.dba "$3.stored"
  printf '%s\n%s\n' "$settings" "$check" >t.cfg
  cp "$3.stored" t.dba
  "$2/tools/kqtool/kqtool" records import t.dba one.txt >/dev/null
  mv t.dba "$3.after"
  rm -f t.dba*
}

# run LABEL DB FILE: REPETITIONS runs, each of $batch imports of FILE,
# each into a copy of DB of its own (made before the run, untimed); "LABEL
# WALL CPU MB" with the median of each, wall and CPU for one import.
run() {
  : >times.txt
  for r in $(seq "$reps"); do
    rm -f c*.dba c*.dba-wal
    for i in $(seq "$batch"); do cp "$2" c$i.dba; cp t.cfg c$i.cfg; done
    # Each copy opened and closed once, untimed: a copy is a file changed
    # since the program closed it, which an opening checks whole; the
    # database a person imports into is the one the program closed.
    for i in $(seq "$batch"); do "$tool" records trees c$i.dba >/dev/null; done
    sync  # the copies on the disk: each import syncs only its own writes
    /usr/bin/time -f "%e %M %U %S" -o t.txt sh -c "for i in \$(seq $batch); do
      \"$tool\" records import c\$i.dba $3 || exit 1; done" >out.txt
    [ "$(grep -c "^imported(\"$3\",1,0)" out.txt)" = "$batch" ] || { echo "$1: $(cat out.txt)" >&2; exit 1; }
    awk -v k="$batch" '{ printf "%.1f %s %.4f\n", $1 * 1000 / k, $2, ($3 + $4) / k }' t.txt >>times.txt
  done
  s=$(cut -d' ' -f1 times.txt | median)
  kb=$(cut -d' ' -f2 times.txt | median)
  cpu=$(cut -d' ' -f3 times.txt | median)
  echo "$1 $s $cpu $(echo "scale=1; $kb / 1024" | bc)" | tee -a results.txt
}

: >results.txt
for side in here base; do
  b=$build
  if [ $side = base ]; then
    [ -n "$base" ] || break
    b=$base
  fi
  tool=$b/tools/kqtool/kqtool
  for c in present missing; do
    stored "${base:-$build}" "$b" $c
    run "${side}_${c}_first" $c.stored one.txt
    run "${side}_${c}_second" $c.after two.txt
  done
done

get() { awk -v k="$1" -v c="$2" '$1 == k { print $c }' results.txt; }
ms() { awk -v s="$1" 'BEGIN { printf "%.0f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
echo "| one record imported with Check doubles into $n | here | base | ratio |"
echo "|---|---|---|---|"
for c in present missing; do
  for o in first second; do
    a=$(get "here_${c}_$o" 3)
    line="| title dictionary $c, $o opening | $(ms "$a") ms ($(get "here_${c}_$o" 2) ms wall, $(get "here_${c}_$o" 4) MB) |"
    if [ -n "$base" ]; then
      b=$(get "base_${c}_$o" 3)
      line="$line $(ms "$b") ms ($(get "base_${c}_$o" 2) ms wall, $(get "base_${c}_$o" 4) MB) | $(ratio "$a" "$b")x |"
    else
      line="$line - | - |"
    fi
    echo "$line"
  done
done
