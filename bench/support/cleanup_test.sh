#!/usr/bin/env bash
# A benchmark program leaves nothing in the temporary folder, whether it
# ends by itself or is killed, and its report says the library is optimised.
# Usage: cleanup_test.sh BENCH_PROGRAM SHORT_FILTER LONG_FILTER
set -u
bench="$1"
filter="$2"
long="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; ls -la "$tmp/t"; exit 1; }
mkdir "$tmp/t"
TMPDIR="$tmp/t" "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.001 >"$tmp/out" 2>&1 ||
  fail "the benchmark failed: $(tail -5 "$tmp/out")"
grep -q "built as DEBUG" "$tmp/out" && fail "the report says the library is a DEBUG build"
grep -q "^Library: .*optimised" "$tmp/out" || fail "the report does not say how the library is built"
[ -z "$(ls -A "$tmp/t")" ] || fail "left behind after a normal end"
# Killed while it runs: the folder goes all the same.
TMPDIR="$tmp/t" "$bench" --benchmark_filter="$long" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -n "$(ls -A "$tmp/t")" ] && break; sleep 0.1; done
[ -n "$(ls -A "$tmp/t")" ] || fail "no scratch folder was made"
sleep 0.5
kill -9 "$pid"
wait "$pid" 2>/dev/null
for _ in $(seq 50); do [ -z "$(ls -A "$tmp/t")" ] && break; sleep 0.1; done
[ -z "$(ls -A "$tmp/t")" ] || fail "left behind after a kill"
echo "1 passed, 0 failed"
