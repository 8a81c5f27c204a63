#!/usr/bin/env bash
# The desktop program as a person meets it, on a real X server: Xvfb with
# the openbox window manager, the program started in a fresh run folder
# with the default data, driven by xdotool with keys, typing and clicks, and
# checked on screenshots (ImageMagick's import) the way a person looks at
# the screen: texts found with xlook (drawn in the program's own fonts on
# the same display), colours counted with ImageMagick, window rectangles
# read with xdotool.
#
# Usage: desktop_x.sh WINKQ XLOOK DATA WORK KQTOOL
#   WINKQ the desktop program, XLOOK the text finder, DATA the default data
#   files, WORK a folder made anew: WORK/run is the run folder, the
#   screenshots go to WORK/shots (NAME.png of each "shot" step), KQTOOL
#   reads the record databases the steps stored.
# Exit 0 when every step holds, 1 at the first that fails (naming it), 77
# (skipped) only when no X server can start here.
#
# The steps are the table below, one a line: ACTION ARGUMENTS. Places on
# the screen are those of a 1280x800 screen, where the task window is
# maximised while the command bar is open: the Text window at the top
# left, the Command editor at the bottom right, the message window beneath
# them (its lower left corner left uncovered). Two blanks begin a note.
#   start                 the program, in the run folder (again: same folder)
#   menu KEYS / keys KEYS keys to the task window (menus) / to the active one
#   type TEXT, click X Y  typing, a click
#   press NAME X Y        a click at X Y of the client area of window NAME
#   task_active           the task window has become the active one
#   wait_for / gone / absent NAME   a window by the pattern of its title
#                         (wait_for makes it the active one)
#   appears NAME          a window by the pattern of its title, left as the
#                         program placed the focus
#   wait_box              a box of the program (titled "WinKQ")
#   go, bar_exit          GO and Exit of the command bar (Enter, Esc)
#   bar_break, bar_help   a click on the command bar's Break, Help button
#   close_box [^NAME], ended  the close box of the task window (of the
#                         window ^NAME); the program has ended
#   stored FILE N         the record database FILE of the run folder holds
#                         N records, none of them empty
#   stored_has FILE TEXT  a record of FILE, in kqtool's term text, holds TEXT
#   remember / same_as K  the task window's rectangle kept / found again
#   shot NAME             a screenshot
#   sees NAME FONT TEXT   TEXT on it (FONT: fixed, app or FAMILY:POINTS;
#                         "\ " is a leading blank)
#   unseen NAME FONT TEXT TEXT not on it (its arguments end at two blanks)
#   red NAME MIN          a filled red rectangle of at least MIN pixels in
#                         the Text window's quarter of the task window (its
#                         upper left; the drawing's size follows the Text
#                         window's)
#   icon_below NAME MIN   at least MIN pixels of the program's icon (its
#                         blue) in the band of 60 rows right below the
#                         command bar, as wide as the bar: the title of the
#                         window beneath (Text) shows there, not under it
# A click goes to the task window once its rectangle is at rest: it is made
# the active window first, and the step waits until it has the focus, so
# that what is typed next reaches the editor clicked.
set -uo pipefail

steps='
start
remember   task
menu       alt+f d                File > Dialogue
wait_for   ^Command$              the command bar
shot       bar_placed
icon_below bar_placed 60          over the toolbar, the title of Text below it
click      880 640                into the Command editor
type       John likes Mary. does John like Mary?
keys       ctrl+Home              the caret before the first sentence
go
shot       answered
sees       answered fixed Accepted.
sees       answered fixed \ Yes.
click      200 420                into the message window
shot       clicked
sees       clicked Times:10 John likes Mary. does John like Mary?
sees       clicked fixed \ Yes.
click      880 640
keys       ctrl+a
type       Mary likes John if #draw("rectangle", "red", 10, 10, 60, 40). does Mary like John?
keys       ctrl+Home
go
shot       drawn
red        drawn 1000             a red rectangle in the Text window
bar_help                          Help of the command bar
wait_for   ^WinKQ Help$
keys       Escape                 the help closed
gone       ^WinKQ Help$
task_active                       the Command editor has the focus again: no click
keys       ctrl+a
type       Typing after the help.
shot       after_help
sees       after_help Times:10 Typing after the help.
bar_help
wait_for   ^WinKQ Help$
close_box  ^WinKQ Help$           the close box of the help window
gone       ^WinKQ Help$
task_active
keys       ctrl+a
type       Typing after its close box.
shot       after_help_box
sees       after_help_box Times:10 Typing after its close box.
absent     ^WinKQ Help$           no key reached the bar: Help is not open again
bar_exit
same_as    task                   the bar gives the rectangle back
menu       alt+b a                Browse > Add record
wait_for   ^Add$
shot       add
keys       Escape                 Cancel
gone       ^Add$
same_as    task                   the record dialog gives it back too
menu       alt+f d
wait_for   ^Command$
click      880 640
keys       ctrl+a
type       John likes zorkel.
keys       ctrl+Home
go
wait_for   ^Unknown word$
shot       unknown_word
keys       Return                 Add word to dictionary
wait_for   ^Add word$
keys       Return                 the word as typed
shot       part_of_speech
sees       part_of_speech app \ Input part of speech >>
wait_for   ^Add word$
type       n
keys       Return                 a noun
wait_for   ^Check forms$
keys       Return                 Yes, the forms are right
bar_exit
menu       alt+f x                File > Exit
wait_box   asked
shot       asked
sees       asked app Save the new words to the dictionary?
keys       Return                 Yes
ended
start                             the next start, in the same folder
menu       alt+f d
appears    ^Command$
task_active                       the Command editor has the focus: no click
type       does John like zorkel?
keys       ctrl+Home
go
shot       kept
sees       kept fixed \ Yes.
absent     ^Unknown word$         the word was kept
click      880 640
keys       ctrl+a
type       John likes blicket.
keys       ctrl+Home
go
wait_for   ^Unknown word$
keys       Return
wait_for   ^Add word$
keys       Return
shot       part_of_speech
sees       part_of_speech app \ Input part of speech >>
wait_for   ^Add word$
type       n
keys       Return
wait_for   ^Check forms$
keys       Return
bar_exit
close_box                         the close box of the task window
wait_box   asked_again
shot       asked_again
keys       Escape                 No
ended
start
menu       alt+f d
wait_for   ^Command$
click      880 640
type       does John like blicket?
keys       ctrl+Home
go
wait_for   ^Unknown word$         the word was dropped
shot       dropped
keys       Escape                 the sentence left
gone       ^Unknown word$
click      880 640
keys       ctrl+a
type       John likes Mary. Ann likes Mary. who likes Mary?
keys       ctrl+Home
go
shot       two_answers
sees       two_answers Times:10 \ JOHN likes MARY.
sees       two_answers Times:10 \ ANN likes MARY.
click      880 640
keys       ctrl+a
type       does Ann like Mary?
keys       ctrl+Home
go                                a yes/no question
shot       yes_no_kept
sees       yes_no_kept fixed \ Yes.
sees       yes_no_kept Times:10 \ JOHN likes MARY.
sees       yes_no_kept Times:10 \ ANN likes MARY.
click      1244 491               the maximise button of the Command editor
click      640 400                into the maximised editor
keys       ctrl+a
type       The first line starts here.
shot       editor_maximised
sees       editor_maximised Times:10 The first line starts here.
bar_exit
close_box
ended
start                             the default settings: Interrupts off
remember   task
menu       alt+f d
wait_for   ^Command$
click      880 640
type       variables: "real" "@I". @I := 0.
keys       Return                 (a long line typed at once loses letters)
type       start block: "cycle"; "@I"; "1"; "1"; @I < 100000000.
keys       Return
type       end block: "cycle"; "@I".
keys       ctrl+Home
go                                the long cycle runs
bar_break
wait_box   broken                 within about a second
shot       broken
sees       broken app \ Break.
keys       Return
click      880 640                the window answers again
keys       ctrl+a
type       variables: "real" "@J". @J := 0.
keys       Return                 (a long line typed at once loses letters)
type       start block: "cycle"; "@J"; "1"; "1"; @J < 100000000.
keys       Return
type       end block: "cycle"; "@J".
keys       ctrl+Home
go
keys       Pause                  the Break key
wait_box   broken_by_key
keys       Return
click      880 640
keys       ctrl+a
type       Typing reaches the editor.
shot       answering
sees       answering Times:10 Typing reaches the editor.
bar_exit
same_as    task
menu       alt+f n                File > New database
wait_for   ^New database$
type       empty1
keys       Return
gone       ^New database$
menu       alt+b s                Browse > Search/Edit record
wait_for   ^Template$
keys       Return                 OK with an empty template
wait_for   ^Template$             a new Template dialog
shot       empty_search
sees       empty_search fixed No record in the record database
same_as    task                   the task window as it was
keys       Escape
gone       ^Template$
same_as    task
menu       alt+b a                Browse > Add record, into the new database
wait_for   ^Add$
press      ^Add$ 448 52           OK with nothing typed: nothing stored, the dialog stays
appears    ^Add$
shot       add_empty
sees       add_empty fixed The record has no field value and no text: it is not stored.
click      900 200                into the Description window
type       #title: Coffee and logic
press      ^Add$ 370 52           Add: stored, the entry form again, with the focus
task_active
type       #title: Tea and sets
shot       add_typed_on           typed without a click
sees       add_typed_on Times:10 #title: Tea and sets
press      ^Add$ 370 52
task_active
type       #title: Logic for all
press      ^Add$ 370 52
task_active
type       #title: Modern coffee
press      ^Add$ 216 52           Text: the Text window in front, with the focus
task_active
type       A cup of it.
shot       add_text
sees       add_text Times:10 A cup of it.
click      616 95                 the close box of the Text window
shot       add_text_closed
unseen     add_text_closed Times:10 A cup of it.
press      ^Add$ 216 52           Text: the window again with what was typed, with the focus
task_active
keys       ctrl+End Return
type       Still hot.
shot       add_text_again
sees       add_text_again Times:10 A cup of it.
sees       add_text_again Times:10 Still hot.
press      ^Add$ 448 52           OK
gone       ^Add$
stored     empty1.dba 4           four records, none of them empty
stored_has empty1.dba $[41,20,63,75,70,20,6F,66,20,69,74,2E,0A,53,74,69,6C,6C,20,68,6F,74,2E,00]   the text as typed
menu       alt+b s                Browse > Search/Edit record
wait_for   ^Template$
click      900 200
type       #title: *LOGIC*
wait_for   ^Template$
keys       Return                 OK: Browse on the first match
wait_for   ^Browse$
press      ^Browse$ 654 48        End: the last match
shot       browse_end
sees       browse_end Times:10 #title: Logic for all
menu       alt+f d                File > Dialogue: off while Browse is open
absent     ^Command$
keys       Escape                 the menu closed
shot       browse_no_bar
sees       browse_no_bar Times:10 #title: Logic for all
press      ^Browse$ 306 48        Delete
wait_for   ^Delete current record
shot       delete_asked
sees       delete_asked app Delete current record ?
keys       Escape                 No
gone       ^Delete current record
shot       delete_no
sees       delete_no Times:10 #title: Logic for all
press      ^Browse$ 138 48        Text: the Text window in front, with the focus
task_active
type       Read twice.
click      616 95                 the close box of the Text window
shot       browse_text_closed
unseen     browse_text_closed Times:10 Read twice.
press      ^Browse$ 138 48        Text: the window again with what was typed, with the focus
task_active
keys       ctrl+End Return
type       Once more.
shot       browse_text
sees       browse_text Times:10 Read twice.
sees       browse_text Times:10 Once more.
press      ^Browse$ 556 76        Cancel
wait_for   ^Template$
keys       Escape
gone       ^Template$
same_as    task
shot       browse_closed
unseen     browse_closed Times:10 #title: Logic for all   no record window left
unseen     browse_closed Times:10 Read twice.
menu       alt+f n                File > New database
wait_for   ^New database$
type       typed1
keys       Return
gone       ^New database$
menu       alt+b a                Browse > Add record
wait_for   ^Add$
press      ^Add$ 300 16           into the Type edit
type       paper
click      900 200
type       #title: Typed
press      ^Add$ 448 52           OK
gone       ^Add$
menu       alt+b a
wait_for   ^Add$
press      ^Add$ 300 16           into the Type edit
press      ^Add$ 74 52            Dictionary: the record types
wait_for   ^Dictionary$
press      ^Dictionary$ 100 66    the first row, selected as it opened
shot       picker_first
press      ^Dictionary$ 252 250   OK
gone       ^Dictionary$
click      900 200
type       #title: Picked
press      ^Add$ 448 52           OK
gone       ^Add$
stored     typed1.dba 2
stored_has typed1.dba r("paper",[[pr("title",s("Picked"),"string")]],$[00])   the type as picked
'

[ $# -eq 5 ] || { echo "usage: desktop_x.sh WINKQ XLOOK DATA WORK KQTOOL" >&2; exit 2; }
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
winkq=$(absolute "$1") xlook=$(absolute "$2") data=$(absolute "$3") work=$(absolute "$4")
kqtool=$(absolute "$5")
run="$work/run" shots="$work/shots"

# ---- The X server and the window manager ------------------------------------

skip() { echo "SKIPPED: $*" >&2; exit 77; }
# With DESKTOP_X_ALL=1 in the environment every step runs and each failure
# is reported (to see all that a change breaks); otherwise the first ends it.
# DESKTOP_X_TRACE=1 writes each step with the time it starts.
failures=0
fail() {
  echo "FAILED at step $n ($line): $*" >&2
  failures=$((failures + 1))
  [ "${DESKTOP_X_ALL:-0}" = 1 ] || exit 1
}

for tool in xdotool openbox import convert xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "desktop_x: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || skip "no X server can start here: Xvfb is not installed"

pids=()
cleanup() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[i]}
    kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
  done
}
trap cleanup EXIT
# Stopped from outside (a test's timeout): the servers and the program go
# too, and the step it stopped at is named.
for sig in TERM INT HUP; do
  trap "echo \"desktop_x: stopped by SIG$sig at step \${n:-0} (\${line:-})\" >&2; exit 1" "$sig"
done

rm -rf "$work"
mkdir -p "$run" "$shots"
for f in "$data"/*; do
  case "$f" in *-wal|*-shm|*-journal) continue ;; esac
  cp "$f" "$run/"
done

# Xvfb writes the number of the display it took to the descriptor given.
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {fd}>&-
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "${pids[0]}" 2>/dev/null || skip "no X server can start here: $(tail -1 "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || skip "no X server can start here: Xvfb gave no display"
export DISPLAY=":$(head -1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done

# ---- The actions ----------------------------------------------------------------

task_window() { xdotool search --name '^WinKQ$' 2>/dev/null | head -1; }
geometry() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/ *\(Position\|Geometry\): \([0-9x,]*\).*/\2/p' | tr '\n' ' '; }
# Waits for the command to succeed, up to thirty seconds (a bound against a
# hang: what is waited for takes under three on an idle machine).
await() {
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# Runs a check on the screenshot NAME; while it fails (the program may
# still be at work), takes the screenshot again, for up to thirty seconds.
look() {
  local name=$1
  shift
  for _ in $(seq 60); do
    "$@" && return 0
    sleep 0.5
    import -window root "$shots/$name.png"
  done
  return 1
}
text_on() {  # NAME FONT TEXT
  case "$2" in
    fixed) "$xlook" find "$shots/$1.png" "$3" ;;
    app) "$xlook" find "$shots/$1.png" "$3" app 0 ;;
    *) "$xlook" find "$shots/$1.png" "$3" "${2%%:*}" "${2##*:}" ;;
  esac >/dev/null 2>&1
}
# The client area of a window: X Y W H.
client_area() {
  xwininfo -id "$1" | sed -n 's/.*Absolute upper-left [XY]: *//p; s/.*Width: *//p; s/.*Height: *//p' | tr '\n' ' '
}
red_on() {  # NAME MIN: the red pixels' box in the upper left of the task window
  local x y w h box
  read -r x y w h <<<"$(client_area "$task")"
  region="$((w / 2))x$((h * 3 / 5))+$x+$y"
  read -r box count <<<"$(convert "$shots/$1.png" -crop "$region" +repage \
            -fx '(r > 0.8 && g < 0.25 && b < 0.25) ? 1 : 0' -format '%@ %[fx:round(mean*w*h)]' info:)"
  # Filled: nine in ten of the box's pixels are red.
  local bw=${box%%x*} bh=${box#*x}
  bh=${bh%%+*}
  [ "${count:-0}" -ge "$2" ] && [ $((count * 10)) -ge $((bw * bh * 9)) ]
}
icon_below() {  # NAME MIN
  local bar x y w h
  bar=$(xdotool search --onlyvisible --name '^Command$' | head -1)
  [ -n "$bar" ] || return 1
  read -r x y w h <<<"$(client_area "$bar")"
  count=$(convert "$shots/$1.png" -crop "${w}x60+$x+$((y + h + 4))" +repage \
            -fx '(abs(r - 0.118) < 0.08 && abs(g - 0.314) < 0.08 && abs(b - 0.627) < 0.08) ? 1 : 0' \
            -format '%[fx:round(mean*w*h)]' info:)
  [ "${count:-0}" -ge "$2" ]
}
# The window has the same rectangle in two looks half a second apart.
steady_geometry() {
  local before
  before=$(geometry "$1")
  sleep 0.5
  [ -n "$before" ] && [ "$(geometry "$1")" = "$before" ]
}
geometry_is() { [ "$(geometry "$1")" = "$2" ]; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
focus_in() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
window_named() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
no_window_named() { ! window_named "$1"; }
winkq_pid=
program_ended() { ! kill -0 "$winkq_pid" 2>/dev/null; }
# A box of the program: a window named "WinKQ" other than the task window.
box_shown() {
  local w
  for w in $(xdotool search --onlyvisible --name '^WinKQ$' 2>/dev/null); do
    [ "$w" != "$task" ] && return 0
  done
  return 1
}
settle() { sleep 0.6; }
declare -A remembered

n=0
while IFS= read -r line; do
  [ -z "${line// /}" ] && continue
  n=$((n + 1))
  [ -n "${DESKTOP_X_TRACE:-}" ] && echo "$(date +%T.%N | cut -c1-12) $n: $line" >&2
  read -r action rest <<<"$line"
  # The arguments end where two blanks begin a note (type and sees take
  # the whole rest of the line).
  args=${rest%%  *}
  case "$action" in
    start)
      (cd "$run" && exec "$winkq" >>"$work/winkq.log" 2>&1) &
      winkq_pid=$!
      pids+=("$winkq_pid")
      await window_named '^WinKQ$' || fail "the task window did not open"
      task=$(task_window)
      settle ;;
    remember)
      await steady_geometry "$task" || fail "the task window does not come to rest"
      remembered[$args]=$(geometry "$task") ;;
    same_as)
      key=$args
      await geometry_is "$task" "${remembered[$key]}" ||
        fail "the task window is at $(geometry "$task"), it was at ${remembered[$key]}" ;;
    menu)
      keys=$args
      xdotool windowactivate --sync "$task" 2>/dev/null
      for k in $keys; do xdotool key "$k"; sleep 0.3; done
      settle ;;
    keys)
      keys=$args
      for k in $keys; do xdotool key "$k"; done
      settle ;;
    type)
      xdotool type --delay 15 "$rest"
      settle ;;
    click)
      read -r x y _ <<<"$rest"
      # The places are those of the window at rest (maximised or given back).
      await steady_geometry "$task" || fail "the task window does not come to rest"
      xdotool windowactivate --sync "$task" 2>/dev/null
      await active_is "$task" || fail "the task window is not active"
      xdotool mousemove "$x" "$y" click 1
      await focus_in "$task" || fail "the task window has not the focus"
      settle ;;
    press)
      # A click at X Y of the client area of the window NAME (a button of a
      # dialog), made the active window first.
      read -r name x y _ <<<"$args"
      win=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1)
      [ -n "$win" ] || { fail "no window $name"; continue; }
      xdotool windowactivate --sync "$win" 2>/dev/null
      read -r wx wy _ <<<"$(client_area "$win")"
      xdotool mousemove $((wx + x)) $((wy + y)) click 1
      settle ;;
    task_active)
      await active_is "$task" || fail "the task window is not active" ;;
    wait_for)
      name=$args
      await window_named "$name" || fail "no window $name"
      xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "$name" | head -1)" 2>/dev/null
      settle ;;
    appears)
      await window_named "$args" || fail "no window $args"
      settle ;;
    gone)
      name=$args
      await no_window_named "$name" || fail "the window $name stays" ;;
    absent)
      name=$args
      settle
      window_named "$name" && fail "a window $name is shown" ;;
    wait_box)
      await box_shown || fail "no question box"
      settle ;;
    go)
      bar=$(xdotool search --onlyvisible --name '^Command$' | head -1)
      [ -n "$bar" ] || fail "no command bar"
      xdotool windowactivate --sync "$bar" key Return
      sleep 1.2 ;;
    bar_break)
      # Break: the third of the bar's four buttons in one row.
      bar=$(xdotool search --onlyvisible --name '^Command$' | head -1)
      [ -n "$bar" ] || fail "no command bar"
      x=$(xwininfo -id "$bar" | sed -n 's/.*Absolute upper-left X: *//p')
      y=$(xwininfo -id "$bar" | sed -n 's/.*Absolute upper-left Y: *//p')
      w=$(xwininfo -id "$bar" | sed -n 's/.*Width: *//p')
      h=$(xwininfo -id "$bar" | sed -n 's/.*Height: *//p')
      xdotool mousemove $((x + w * 5 / 8)) $((y + h / 2)) click 1 ;;
    bar_help)
      # Help: the last of the bar's four buttons.
      bar=$(xdotool search --onlyvisible --name '^Command$' | head -1)
      [ -n "$bar" ] || fail "no command bar"
      read -r x y w h <<<"$(client_area "$bar")"
      xdotool windowactivate --sync "$bar" 2>/dev/null
      xdotool mousemove $((x + w * 7 / 8)) $((y + h / 2)) click 1
      settle ;;
    stored)
      read -r file count _ <<<"$args"
      records=$("$kqtool" records terms "$run/$file" general 2>&1) || fail "kqtool: $records"
      got=$(grep -c . <<<"$records")
      [ "$got" -eq "$count" ] || fail "$got records in $file, $count expected: $records"
      grep -qF 'r("",[[]],' <<<"$records" && fail "an empty record in $file: $records" ;;
    stored_has)
      read -r file text _ <<<"$args"
      records=$("$kqtool" records terms "$run/$file" general 2>&1)
      grep -qF -- "$text" <<<"$records" || fail "no record of $file holds $text: $records" ;;
    bar_exit)
      bar=$(xdotool search --onlyvisible --name '^Command$' | head -1)
      [ -n "$bar" ] || fail "no command bar"
      xdotool windowactivate --sync "$bar" key Escape
      await no_window_named '^Command$' || fail "the command bar stays open"
      settle ;;
    close_box)
      # The close box at the right end of the title bar of the task window
      # (or of the window NAME). (xwininfo gives the client area's place on
      # the screen.)
      win=$task
      # (A name is a pattern from "^"; without one the rest is a note.)
      [ "${args#^}" != "$args" ] && win=$(xdotool search --onlyvisible --name "$args" 2>/dev/null | head -1)
      [ -n "$win" ] || { fail "no window $args"; continue; }
      x=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left X: *//p')
      y=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left Y: *//p')
      w=$(xwininfo -id "$win" | sed -n 's/.*Width: *//p')
      xdotool mousemove $((x + w - 10)) $((y - 11)) click 1
      settle ;;
    ended)
      await program_ended || fail "the program did not end" ;;
    shot)
      read -r name _ <<<"$rest"
      import -window root "$shots/$name.png" || fail "no screenshot" ;;
    sees)
      read -r name font text <<<"$rest"
      text=${text//\\ / }
      look "$name" text_on "$name" "$font" "$text" || fail "\"$text\" is not to be seen on $shots/$name.png" ;;
    unseen)
      read -r name font text <<<"$args"
      text=${text//\\ / }
      text_on "$name" "$font" "$text" && fail "\"$text\" is to be seen on $shots/$name.png" ;;
    icon_below)
      read -r name min _ <<<"$rest"
      look "$name" icon_below "$name" "$min" ||
        fail "$count pixels of the icon below the command bar on $shots/$name.png, at least $min expected" ;;
    red)
      read -r name min _ <<<"$rest"
      look "$name" red_on "$name" "$min" ||
        fail "$count red pixels in a box $box of $region of $shots/$name.png, a filled one of at least $min expected" ;;
    *)
      fail "unknown action $action" ;;
  esac
done <<<"$steps"
[ "$failures" -eq 0 ] || exit 1
echo "desktop_x: $n steps held; screenshots in $shots"
