#!/usr/bin/env bash
# Configures and builds the default preset. Extra arguments go to cmake.
# Some translation units need over a gigabyte to compile, so the number of
# parallel jobs is bounded by the memory available as well as by the cores.
set -euo pipefail
cd "$(dirname "$0")/.."
cores=$(nproc)
avail_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo)
by_mem=$(( avail_kb / (1536 * 1024) ))
jobs=$(( by_mem < cores ? by_mem : cores ))
[ "$jobs" -ge 1 ] || jobs=1
cmake --preset default "$@" >/dev/null
cmake --build --preset default -j "$jobs"
