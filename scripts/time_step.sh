#!/usr/bin/env bash
# Compiler/linker launcher for scripts/build_times.sh: runs the step under
# /usr/bin/time and appends "cpu_seconds wall_seconds max_kb output" to
# $KQ_TIME_LOG.
out=-
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[i]}" = "-o" ]; then out=${args[i+1]}; fi
done
exec /usr/bin/time -a -o "${KQ_TIME_LOG:?}" -f "%U %S %e %M $out" "$@"
