#!/bin/bash
# A run killed after its statements were accepted leaves their log,
# inf.kbo-wal, beside the knowledge base. The next start replays it onto
# that file; onto a knowledge base put back in its place (another folder's,
# or an earlier copy of this one) it never does: the start says so, naming
# the log, and neither file changes; with the log moved away the file put
# back answers as it was. A log whose header does not read is damage: the
# start says so, naming the log, and writes nothing. kb check says the same.
# Usage: put_back.sh KQTOOL DATA WORK
set -u
kqtool=$1 data=$2 work=$3
status=0
fail() {
  echo "$1"; shift
  for f; do echo "--- $f:"; head -c 1500 "$f"; echo; done
  status=1
}
folder() { rm -rf "$1" && mkdir -p "$1" && cp "$data"/* "$1/" && rm -f "$1"/*-wal "$1"/*-shm; }
# say FOLDER OUT TEXT: TEXT through the dialogue, a whole run.
say() { (cd "$1" && printf '%s\n' "$3" >say.txt && "$kqtool" dialogue say.txt >"$2" 2>&1); }
# killed FOLDER TEXT: TEXT, then a cycle that never ends; the run is killed
# once the cycle answers, every statement before it accepted and committed.
killed() {
  printf '%s\n%s\n' "$2" 'start block: "cycle"; "@I"; "1"; "0"; @I < 5. does Zed like Mary? end block: "cycle"; "@I".' >"$1/text.txt"
  (cd "$1" && exec "$kqtool" dialogue text.txt >run.out 2>&1) &
  local pid=$!
  until grep -q '^ No\.' "$1/run.out" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ "$(grep -c '^Accepted\.' "$1/run.out")" -ge 1 ] || fail "the killed run accepted nothing" "$1/run.out"
  [ -s "$1/inf.kbo-wal" ] || fail "the killed run left no log" "$1/run.out"
}
# refused FOLDER WHAT: the start refuses the folder's knowledge base naming
# its log, and kb check does too; neither file changes.
refused() {
  local dir=$1 what=$2
  cp "$dir/inf.kbo" "$work/file.before" && cp "$dir/inf.kbo-wal" "$work/log.before"
  say "$dir" "$work/start.out" "does Xena like Xavier?"
  grep -q "inf.kbo-wal.*$what" "$work/start.out" || fail "$dir: the start does not name the log ($what)" "$work/start.out"
  grep -q "Yes\.\|No\." "$work/start.out" && fail "$dir: a question was answered" "$work/start.out"
  (cd "$dir" && "$kqtool" kb check inf.kbo >"$work/check.out" 2>&1) && fail "$dir: kb check exits 0" "$work/check.out"
  grep -q "inf.kbo-wal" "$work/check.out" || fail "$dir: kb check does not name the log" "$work/check.out"
  cmp -s "$dir/inf.kbo" "$work/file.before" || fail "$dir: inf.kbo changed"
  cmp -s "$dir/inf.kbo-wal" "$work/log.before" || fail "$dir: inf.kbo-wal changed"
}
answers() {  # FOLDER QUESTION ANSWER
  say "$1" "$work/ask.out" "$2"
  grep -q "^ $3" "$work/ask.out" || fail "$1: \"$2\" is not answered \"$3\"" "$work/ask.out"
}

# Its own log: replayed.
a=$work/own
folder "$a"
say "$a" "$work/out" "John likes Mary."
killed "$a" "Xena likes Xavier."
answers "$a" "does Xena like Xavier?" "Yes."
answers "$a" "does John like Mary?" "Yes."

# Another folder's knowledge base copied over: refused; without the log it
# answers as it was.
b=$work/other a=$work/mine
folder "$b" && folder "$a"
say "$b" "$work/out" "Bob likes Ann."
say "$a" "$work/out" "John likes Mary."
killed "$a" "Xena likes Xavier."
cp "$b/inf.kbo" "$a/inf.kbo"
refused "$a" "not written over"
mv "$a/inf.kbo-wal" "$work/log.moved"
answers "$a" "does Bob like Ann?" "Yes."
answers "$a" "does Xena like Xavier?" "No."

# An earlier copy of its own put back, the knowledge base written since:
# refused.
folder "$a"
say "$a" "$work/out" "John likes Mary."
cp "$a/inf.kbo" "$work/earlier.kbo"
say "$a" "$work/out" "Mary likes John."
killed "$a" "Xena likes Xavier."
cp "$work/earlier.kbo" "$a/inf.kbo"
refused "$a" "not written over"

# A log whose first 32 bytes are garbled: damage, said, nothing written.
folder "$a"
say "$a" "$work/out" "John likes Mary."
killed "$a" "Xena likes Xavier. Ann likes Bob. Bob likes Carl."
printf 'garbled garbled garbled garbled!' | dd of="$a/inf.kbo-wal" bs=32 count=1 conv=notrunc 2>/dev/null
refused "$a" "damaged"

[ $status = 0 ] && echo "put back: every case as it should be"
exit $status
