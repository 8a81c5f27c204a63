#!/bin/sh
# Imports 10,000 records (field names, a multiline field, a "bib source"
# field, a date conversion, a thesaurus) into a new database with a title
# dictionary and the duplicate check on, as text and as HTML, and writes a
# report of the 10,000 marked records; prints the median of REPETITIONS runs
# of each, in seconds. When bibutils is installed (ris2xml), converts the
# same records as RIS for comparison.
#   bench/import.sh [BUILD_DIR] [REPETITIONS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
reps=${2:-5}
tool=$build/tools/kqtool/kqtool
[ -x "$tool" ] || { echo "no $tool: build the target kqtool first" >&2; exit 1; }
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
awk 'BEGIN { for (i = 0; i < 10000; i++) {
  printf "#record\n#AU: Author%d, A.; Other, B.\n#TI: Title of work number %d\n", i, i
  printf "#date: 19%02d%02d%02d\n#keywords\n alpha %d\nbeta\ngamma\n", i % 100, i % 12 + 1, i % 28 + 1, i
  printf "#source\nJournal %d|pp. %d-%d\n#text\nAbstract line one of %d.\nAbstract line two.\n", i % 50, i, i + 9, i } }' >in.txt
sed -e 's/^#AU: \(.*\)$/#AU: <B>\1<\/B>/' -e 's/^\(Abstract.*\)$/<P>\1 \&amp; more<\/P>/' in.txt >in.htm
printf 'html_symb("&amp;","&")\n' >import.cfg

. "$here/lib.sh"
now() { date +%s.%N; }
run() {  # label, command...
  label=$1; shift
  for r in $(seq "$reps"); do
    rm -f lib.dba
    s=$(now); "$@" >out.txt; e=$(now)
    echo "$e - $s" | bc
  done | median | sed "s/^/$label /"
}
run import_text "$tool" records import lib.dba in.txt
cat out.txt >&2
cp lib.cfg text.cfg
printf 'inp_format("html")\n' >>lib.cfg
run import_html "$tool" records import lib.dba in.htm
cat out.txt >&2
cp text.cfg lib.cfg
rm -f lib.dba
"$tool" records import lib.dba in.txt >/dev/null
"$tool" records mark lib.dba all
for r in $(seq "$reps"); do
  s=$(now); "$tool" records report lib.dba 5 report.txt; e=$(now); echo "$e - $s" | bc
done | median | sed 's/^/report_10000 /'
if command -v ris2xml >/dev/null 2>&1; then
  awk 'BEGIN { for (i = 0; i < 10000; i++) {
    printf "TY  - JOUR\nAU  - Author%d, A.\nAU  - Other, B.\nTI  - Title of work number %d\n", i, i
    printf "PY  - 19%02d\nKW  - alpha %d\nKW  - beta\nJO  - Journal %d\nSP  - %d\nEP  - %d\n", i % 100, i, i % 50, i, i + 9
    printf "AB  - Abstract line one of %d. Abstract line two.\nER  - \n\n", i } }' >in.ris
  for r in $(seq "$reps"); do
    s=$(now); ris2xml in.ris >/dev/null 2>&1; e=$(now); echo "$e - $s" | bc
  done | median | sed 's/^/bibutils_ris2xml /'
fi
