#!/usr/bin/env bash
# Runs `kqtool write` on every sentence of a catalogue and compares the line
# it writes with the one expected.
#   kqtool_write_test.sh KQTOOL CATALOGUE
# CATALOGUE: one case a line, the sentence, a tab, the expected line (which
# begins with its blank); lines starting with "# " and empty lines are skipped.
# Run in the folder that holds the dictionary files.
set -u
kqtool=$1
catalogue=$2
failed=0
count=0
while IFS=$'\t' read -r text expected; do
  [[ -z "$text" || "$text" == "# "* ]] && continue
  count=$((count + 1))
  got=$("$kqtool" write "$text" 2>&1)
  if [[ "$got" != "$expected" ]]; then
    printf 'FAILED: %s\n  expected: [%s]\n  got:      [%s]\n' "$text" "$expected" "$got"
    failed=$((failed + 1))
  fi
done < "$catalogue"
printf '%d of %d sentences written as expected\n' "$((count - failed))" "$count"
[[ $failed -eq 0 && $count -gt 0 ]]
