#!/usr/bin/env bash
# Configures and builds the default preset. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default "$@" >/dev/null
cmake --build --preset default -j "$(nproc)"
