#!/bin/bash
# Two copies of the program started together in one folder, RUNS times
# (every other run in a fresh folder without "inf.kbo"): the dictionary is
# read by both and left as it was; at most the knowledge base is refused to
# one of them, with a message naming it; never both fail. Then the same two
# one after the other both work.
# Usage: two_copies.sh KQTOOL DATA WORK RUNS
set -u
kqtool=$1 data=$2 work=$3 runs=$4
status=0
both=0 one=0
run_copy() {  # FOLDER NAME TEXT
  (cd "$1" && printf '%s\n' "$3" | "$kqtool" dialogue - >"$2.out" 2>&1)
}
check_copy() {  # FOLDER NAME: 0 worked, 1 refused the knowledge base, 2 other failure
  if grep -q "Yes\." "$1/$2.out"; then return 0; fi
  if grep -q "run-time error 1327: .*/inf\.kbo$" "$1/$2.out"; then return 1; fi
  return 2
}
fresh_folder() {
  rm -rf "$work" && mkdir -p "$work"
  cp "$data"/* "$work/" && rm -f "$work"/*-wal "$work"/*-shm
}
for i in $(seq 1 "$runs"); do
  fresh_folder
  [ $((i % 2)) = 0 ] && run_copy "$work" first "John likes Mary."
  run_copy "$work" a "John likes Mary. does John like Mary?" &
  run_copy "$work" b "Ann likes Bob. does Ann like Bob?" &
  wait
  worked=0
  for c in a b; do
    check_copy "$work" $c
    case $? in
      0) worked=$((worked + 1)) ;;
      1) ;;
      *) echo "run $i: copy $c failed otherwise:"; cat "$work/$c.out"; status=1 ;;
    esac
  done
  [ $worked = 2 ] && both=$((both + 1))
  [ $worked = 1 ] && one=$((one + 1))
  if [ $worked = 0 ]; then echo "run $i: neither copy started"; cat "$work"/a.out "$work"/b.out; status=1; fi
  for f in fdic.dic fdic.prt; do
    cmp -s "$data/$f" "$work/$f" || { echo "run $i: $f changed"; status=1; }
    [ -e "$work/$f-wal" ] || [ -e "$work/$f-shm" ] && { echo "run $i: files made beside $f"; status=1; }
  done
done
# One after the other: both work.
fresh_folder
run_copy "$work" a "John likes Mary. does John like Mary?"
run_copy "$work" b "does John like Mary?"
for c in a b; do
  check_copy "$work" $c || { echo "in turn: copy $c failed:"; cat "$work/$c.out"; status=1; }
done
echo "$runs runs: both copies worked $both, one worked and the other was refused the knowledge base $one"
exit $status
