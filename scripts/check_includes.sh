#!/usr/bin/env bash
# Fails on an #include "..." that points from a lower layer into a higher one
# (the layer order of docs/architecture.md), naming the file and the line.
# Usage: scripts/check_includes.sh [source folder]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

# The layers, lowest first; folders on one line are one layer and may not
# include each other. A folder not listed takes the layer of its parent and
# may include its parent.
layers='
platform
platform/text
platform/facts
platform/termdb platform/ui
platform/fs platform/net
platform/qt
context
state
syntax
lexicon
terms
parser
writer
kb
inference
questions
dialogue
reactions
programs
records
import_report
functions
graphics
startup
dialogue/qt
shell record_ui
shell/qt
app
'

awk -v layers="$layers" '
  BEGIN {
    n = split(layers, rows, "\n"); level = 0
    for (i = 1; i <= n; i++) {
      if (rows[i] == "") continue
      level++; m = split(rows[i], f, " ")
      for (j = 1; j <= m; j++) rank[f[j]] = level
    }
    top = level + 1
  }
  # The folder of a path below src/ (without the file name) and its layer.
  function folder(p) { sub(/\/[^\/]*$/, "", p); return p }
  function layer(d) {
    while (d != "") {
      if (d in rank) return rank[d]
      if (d !~ /\//) return -1
      sub(/\/[^\/]*$/, "", d)
    }
    return -1
  }
  FNR == 1 {
    file = FILENAME
    # Where the file stands: src/F is F; tests/F tests F; tools, bench and
    # fuzz stand above everything (they link the whole core).
    if (file ~ /^src\//) { own = folder(substr(file, 5)); mine = layer(own) }
    else if (file ~ /^tests\/(support|e2e|data)\// || file !~ /^tests\//) { own = ""; mine = top }
    else { own = folder(substr(file, 7)); mine = layer(own); if (mine < 0) mine = top }
    if (file ~ /^src\// && mine < 0) { printf "%s: folder %s has no layer\n", file, own; bad = 1 }
  }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
    if (inc !~ /\//) next                      # a file beside this one
    d = folder(inc)
    if (d == own) next
    if (index(own, d "/") == 1) next           # a subfolder uses its parent
    l = layer(d)
    if (l < 0) next                            # not a source folder (tests/support, gtest, ...)
    if (l >= mine) {
      printf "%s:%d: includes \"%s\" from a layer %s this one\n", file, FNR, inc,
             (l == mine ? "beside" : "above")
      bad = 1
    }
  }
  END { exit bad }
' $(find src tools tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
