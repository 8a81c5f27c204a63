#!/bin/sh
# Imports RECORDS records (default 100,000: field names, a multiline field, a
# "bib source" field, a date conversion, a thesaurus) into a new database
# with a title dictionary and the duplicate check on, as text and as HTML;
# marks them all and writes a report of every marked record. Beside each,
# SQLite doing the same work: sqlite3's .import of the same records as CSV
# into a table with an index on the title, and a SELECT of the report's
# lines into a file. Prints the median of REPETITIONS runs of each (wall
# seconds, CPU seconds (user + system), peak memory in MB), then the speed
# table with the ratios and aims. The ratios are of CPU time, which the
# load of a shared machine changes far less than wall time.
#   bench/import.sh [BUILD_DIR] [REPETITIONS] [RECORDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
reps=${2:-5}
n=${3:-100000}
tool=$build/tools/kqtool/kqtool
[ -x "$tool" ] || { echo "no $tool: build the target kqtool first" >&2; exit 1; }
command -v sqlite3 >/dev/null 2>&1 || { echo "no sqlite3 command" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >lib.cfg <<'CFG'
imp_fldnst_val("#")
imp_vsl_flag
prop_type("keywords","multiline")
prop_type("source","bib source")
listsep(";")
conversion("date","date")
conv_date_par(8,7,2,5,2,1,4,"%.%.%")
has_dic("title")
ident("title")
imp_chk_double_flag
imp_nonstop_flag
repfield("authors")
repfield("title")
repfield("source1")
repfield("source2")
CFG
printf 'field_syn("au","authors")\nfield_syn("ti","title")\n' >f_syn.thr
awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) {
  printf "#record\n#AU: Author%d, A.; Other, B.\n#TI: Title of work number %d\n", i, i
  printf "#date: 19%02d%02d%02d\n#keywords\n alpha %d\nbeta\ngamma\n", i % 100, i % 12 + 1, i % 28 + 1, i
  printf "#source\nJournal %d|pp. %d-%d\n#text\nAbstract line one of %d.\nAbstract line two.\n", i % 50, i, i + 9, i } }' >in.txt
sed -e 's/^#AU: \(.*\)$/#AU: <B>\1<\/B>/' -e 's/^\(Abstract.*\)$/<P>\1 \&amp; more<\/P>/' in.txt >in.htm
printf 'html_symb("&amp;","&")\n' >import.cfg
# The same records for SQLite, one CSV row each (the text as one field).
awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) {
  printf "\"Author%d, A.; Other, B.\",\"Title of work number %d\",\"%02d.%02d.19%02d\",", i, i, i % 28 + 1, i % 12 + 1, i % 100
  printf "\"alpha %d; beta; gamma\",\"Journal %d\",\"pp. %d-%d\",\"Abstract line one of %d.\nAbstract line two.\n\"\n", i, i % 50, i, i + 9, i } }' >in.csv
cat >import.sql <<'SQL'
PRAGMA journal_mode = WAL;
CREATE TABLE r(authors TEXT, title TEXT, date TEXT, keywords TEXT, source1 TEXT, source2 TEXT, body TEXT);
CREATE INDEX r_title ON r(title);
.mode csv
.import in.csv r
SQL

. "$here/lib.sh"
# run LABEL [--before CMD] COMMAND...: REPETITIONS runs; "LABEL WALL CPU MB"
# with the median of each. CMD (a shell command) runs untimed before each.
run() {
  label=$1; shift
  before=:
  if [ "$1" = --before ]; then before=$2; shift 2; fi
  : >times.txt
  for r in $(seq "$reps"); do
    sh -c "$before"
    /usr/bin/time -f "%e %M %U %S" -o t.txt "$@" >out.txt
    awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' t.txt >>times.txt
  done
  s=$(cut -d' ' -f1 times.txt | median)
  kb=$(cut -d' ' -f2 times.txt | median)
  cpu=$(cut -d' ' -f3 times.txt | median)
  echo "$label $s $cpu $(echo "scale=1; $kb / 1024" | bc)" | tee -a results.txt
}
: >results.txt
run import_text --before 'rm -f lib.dba lib.dba-wal' "$tool" records import lib.dba in.txt
head -1 out.txt >&2
cp lib.cfg text.cfg
printf 'inp_format("html")\n' >>lib.cfg
run import_html --before 'rm -f lib.dba lib.dba-wal' "$tool" records import lib.dba in.htm
head -1 out.txt >&2
cp text.cfg lib.cfg
run sqlite_import --before 'rm -f s.db s.db-wal' sh -c 'sqlite3 s.db <import.sql'
rm -f lib.dba lib.dba-wal
"$tool" records import lib.dba in.txt >/dev/null
run mark_all "$tool" records mark lib.dba all
run report "$tool" records report lib.dba 5 report.txt
run sqlite_report sqlite3 s.db ".output sel.txt" \
  "SELECT rowid || '. ' || authors || '  ' || title || ' //' || source1 || ' ' || source2 FROM r"
if command -v ris2xml >/dev/null 2>&1; then
  awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) {
    printf "TY  - JOUR\nAU  - Author%d, A.\nAU  - Other, B.\nTI  - Title of work number %d\n", i, i
    printf "PY  - 19%02d\nKW  - alpha %d\nKW  - beta\nJO  - Journal %d\nSP  - %d\nEP  - %d\n", i % 100, i, i % 50, i, i + 9
    printf "AB  - Abstract line one of %d. Abstract line two.\nER  - \n\n", i } }' >in.ris
  run bibutils_ris2xml sh -c 'ris2xml in.ris >/dev/null 2>&1'
fi

# The speed table.
get() { awk -v k="$1" -v c="$2" '$1 == k { print $c }' results.txt; }
row() {  # workload, ours, theirs, theirs' name, aim ratio, memory aim (MB, or -)
  a=$(get "$2" 3); b=$(get "$3" 3); m=$(get "$2" 4)
  ratio=$(echo "scale=2; $a / $b" | bc)
  met=$(echo "$ratio <= $5" | bc)
  aim="within ${5}x: $([ "$met" = 1 ] && echo met || echo not met)"
  if [ "$6" != - ]; then
    mem_met=$(echo "$m < $6" | bc)
    aim="$aim; peak memory $m MB, under $6 MB: $([ "$mem_met" = 1 ] && echo met || echo not met)"
  fi
  echo "| $1 | $a s ($(get "$2" 2) s wall) | $4 $b s ($(get "$3" 2) s wall) | ${ratio}x | $aim |"
}
echo
echo "| workload ($n records), CPU time | here | SQLite doing the same | ratio | aim |"
echo "|---|---|---|---|---|"
row "import of a text file" import_text sqlite_import ".import of the same data" 3 -
row "import of an HTML file" import_html sqlite_import ".import of the same data" 3 -
row "report over all records" report sqlite_report "SELECT to a file" 2 60
m=$(get mark_all 4)
echo "| \`records mark all\` | $(get mark_all 3) s ($(get mark_all 2) s wall) | - | - | peak memory $m MB, under 60 MB: $([ "$(echo "$m < 60" | bc)" = 1 ] && echo met || echo not met) |"
