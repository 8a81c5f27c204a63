#!/usr/bin/env bash
# Installs what is missing, builds, lays out the run folder with the default
# data files and starts the desktop program there (the program folder is the
# current folder at start).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
run_dir="$root/build/default/run"
mkdir -p "$run_dir"
# The program's own read-only tables follow the build; the files the user
# changes (the dictionary gains words, the semantics are saved) are copied
# only where the run folder has none yet.
for f in "$root/build/default/data/out/"*; do
  [ -e "$f" ] || continue
  name="$(basename "$f")"
  case "$name" in
    quadel.err|conv.dic|vormak.hlp) cp "$f" "$run_dir/$name" ;;
    *) [ -e "$run_dir/$name" ] || cp "$f" "$run_dir/$name" ;;
  esac
done
cd "$run_dir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: built, and the run folder is $run_dir," >&2
  echo "but there is no display to show the program on (DISPLAY is not set)." >&2
  echo "Run it from a desktop session, or under a virtual display: xvfb-run ./scripts/run.sh" >&2
  exit 1
fi
exec "$root/build/default/src/app/winkq"
