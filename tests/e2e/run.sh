#!/usr/bin/env bash
# End-to-end run of the real program in a virtual X screen, driven by real input events.
#   tests/e2e/run.sh <path-to-tarvelo>
#
# First run: add a ticket through the editor with Cyrillic text (a refused letter in between and a
# click on the next field after it), save it with Ctrl+S through the save dialog, close (no
# question, the list is saved). Second run: the file named on the command line (by a relative
# name) is open at start, its ticket in the table's first row, which F3 edits, and so does the
# context menu's Edit opened on that row by a right click. Third run: open the file, search for
# the ticket, select and delete it, close and answer Yes to the unsaved-changes question. Checks
# the main window's icon (every size) once it is shown, the window titles at every step, the exit
# codes and the file's bytes after each run.
#
# Exit code 77 (skipped) when Xvfb, openbox, xdotool, setxkbmap or xprop is missing.
# E2E_TIMEOUT (seconds, default 20) bounds every wait; E2E_KEEP=1 keeps the work folder.
set -uo pipefail
export LC_ALL=C.UTF-8 TZ=UTC
unset LANGUAGE

program=${1:?usage: run.sh <path-to-tarvelo>}
timeout_s=${E2E_TIMEOUT:-20}

source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
require_tools "xvfb openbox xdotool x11-xkb-utils x11-utils" Xvfb openbox xdotool setxkbmap xprop iconv awk
[ -x "$program" ] || { echo "FAIL: $program is not an executable program"; exit 1; }
program=$(realpath "$program")

work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-e2e.XXXXXX")")
private_home "$work"
ticket_file=$work/tickets.txt

leak_suppressions "$work"

xvfb_pid='' wm_pid='' app_pid='' failed=0 step=''

cleanup() {
    local pid
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null
    done
    if [ "$failed" -eq 0 ] && [ "${E2E_KEEP:-0}" != 1 ]; then
        rm -rf "$work"
    else
        echo "work folder kept: $work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

log() { echo "[$(date +%T)] $*"; }

active_title() {
    local w
    w=$(xdotool getactivewindow 2>/dev/null) || { echo '(no active window)'; return; }
    xdotool getwindowname "$w" 2>/dev/null || echo '(no title)'
}

shot() {
    command -v import >/dev/null || return 0
    import -display "$DISPLAY" -window root "$work/$1.png" 2>/dev/null || true
}

fail() {
    failed=1
    echo "FAIL at step '$step': $*"
    echo "  active window: $(active_title)"
    shot failure
    [ -s "$work/program.log" ] && { echo "  program output:"; sed 's/^/    /' "$work/program.log"; }
    exit 1
}

begin() {
    step=$1
    log "$step"
}

# Polls until the active window has exactly this title.
wait_active() {
    local want=$1 end=$((SECONDS + timeout_s))
    while [ $SECONDS -lt $end ]; do
        [ "$(active_title)" = "$want" ] && { sleep 0.3; return 0; }
        program_alive || fail "the program ended while waiting for the window \"$want\""
        sleep 0.1
    done
    fail "no active window \"$want\" within ${timeout_s}s"
}

# Presses the keys that open the window of this title and waits for it. Under the sanitizers on
# a busy machine a key pressed just after another window went may come before the program has
# taken the activation back, and the shortcut goes unseen: the keys are pressed again, up to
# twice, as a user would, and each time it is said.
open_with() {
    local want=$1 tries end
    shift
    for tries in 1 2 3; do
        key "$@"
        end=$((SECONDS + timeout_s / 3))
        while [ $SECONDS -lt $end ]; do
            [ "$(active_title)" = "$want" ] && { sleep 0.3; return 0; }
            program_alive || fail "the program ended while waiting for the window \"$want\""
            sleep 0.1
        done
        [ "$tries" -lt 3 ] && log "  no window \"$want\" after $* yet: pressed again"
    done
    fail "no active window \"$want\" after $* three times"
}

# Polls until another window than the given one is active; sets dialog to its id.
wait_other_active() {
    local not=$1 end=$((SECONDS + timeout_s)) w
    while [ $SECONDS -lt $end ]; do
        w=$(xdotool getactivewindow 2>/dev/null) || w=''
        if [ -n "$w" ] && [ "$w" != "$not" ]; then
            sleep 0.5
            dialog=$w
            return 0
        fi
        program_alive || fail "the program ended while waiting for a dialog"
        sleep 0.1
    done
    fail "no dialog became active within ${timeout_s}s"
}

# Polls until no window of the program with this title is shown.
wait_hidden() {
    local end=$((SECONDS + timeout_s)) w shown
    while [ $SECONDS -lt $end ]; do
        shown=0
        for w in $(xdotool search --all --onlyvisible --pid "$app_pid" --name '' 2>/dev/null); do
            [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && shown=1
        done
        [ $shown -eq 0 ] && return 0
        sleep 0.1
    done
    fail "the window \"$1\" is still shown after ${timeout_s}s"
}

program_alive() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; }

# Waits for the program to end and checks that it ended well.
wait_exit() {
    local end=$((SECONDS + timeout_s)) rc
    while program_alive && [ $SECONDS -lt $end ]; do sleep 0.1; done
    program_alive && fail "the program is still running ${timeout_s}s after the close (active: $(active_title))"
    wait "$app_pid"
    rc=$?
    app_pid=''
    [ "$rc" -eq 0 ] || fail "the program ended with exit code $rc"
}

# Starts the program in the work folder with the given arguments.
start_program() {
    log "starting $program $*"
    (cd "$work" && QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME='' exec "$program" "$@") \
        >>"$work/program.log" 2>&1 &
    app_pid=$!
}

# Keysym names for the letters that the ticket texts use; xdotool picks the keyboard group.
declare -A keysym=([' ']=space ['-']=minus ['.']=period ['/']=slash ['_']=underscore)
cyr_lower=абвгдеёжзийклмнопрстуфхцчшщъыьэюя
cyr_upper=АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ
cyr_names=(a be ve ghe de ie io zhe ze i shorti ka el em en o pe er es te u ef ha tse che sha shcha
           hardsign yeru softsign e yu ya)
for ((i = 0; i < ${#cyr_lower}; i++)); do
    keysym[${cyr_lower:i:1}]=Cyrillic_${cyr_names[i]}
    keysym[${cyr_upper:i:1}]=Cyrillic_${cyr_names[i]^^}
done

# Presses the keys of a text one by one: xdotool type does not deliver Cyrillic to Qt.
press_text() {
    local text=$1 c syms=() i
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        if [ -n "${keysym[$c]:-}" ]; then
            syms+=("${keysym[$c]}")
        elif [[ $c == [A-Za-z0-9] ]]; then
            syms+=("$c")
        else
            fail "no key for the character '$c'"
        fi
    done
    xdotool key --delay 40 "${syms[@]}"
}

key() { xdotool key --delay 60 "$@"; }

# Types a full path into the file dialog's name field and accepts it. The name field's completer
# may swallow the first Enter to close its list, so Enter is pressed again while the dialog stays.
# Under the sanitizers on a busy machine the program may take seconds to take a name: each Enter
# is given a third of the time limit before the next.
answer_file_dialog() {
    local dialog=$1 path=$2 tries end
    log "  file dialog \"$(xdotool getwindowname "$dialog")\": $path"
    key ctrl+a
    press_text "$path"
    sleep 0.3
    for tries in 1 2 3; do
        key Return
        end=$((SECONDS + timeout_s / 3))
        while [ $SECONDS -lt $end ]; do
            sleep 0.5
            [ "$(xdotool getactivewindow 2>/dev/null)" = "$dialog" ] || return 0
            program_alive || fail "the program ended while the file dialog took the name $path"
        done
        [ "$tries" -lt 3 ] && log "  the file dialog is still there: Enter pressed again"
    done
    fail "the file dialog did not take the name $path"
}

cp1251() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251; }

# The file must hold exactly one record; line 2 (the departure time) is checked apart, then the
# whole file is compared with the record built from the values typed.
check_record() {
    local number=$1 from=$2 to=$3 company=$4 class=$5 t_from=$6 t_to=$7 line2 day secs
    [ -f "$ticket_file" ] || fail "no file $ticket_file"
    line2=$(sed -n 2p "$ticket_file" | tr -d '\r')
    [[ $line2 =~ ^\ [1-9]\.[0-9]{14}E\+0004$ ]] || fail "departure time line '$line2' is not of the 23-character form"
    # Days since 1899-12-30 and seconds of the day; the time is that of the editor's clearing.
    read -r day secs < <(awk -v v="$line2" 'BEGIN { d = int(v + 0); printf "%d %.3f\n", d, (v - d) * 86400 }')
    local t_day=$((t_from / 86400 + 25569))
    [ "$day" -eq "$t_day" ] || [ "$day" -eq $((t_to / 86400 + 25569)) ] ||
        fail "departure day $day is not today ($t_day)"
    awk -v s="$secs" -v a=$((t_from % 86400 - 1)) -v b=$((t_to % 86400 + 1)) 'BEGIN { exit !(s >= a && s <= b) }' ||
        fail "departure time of day ${secs}s lies outside ${t_from}..${t_to} (seconds of day $((t_from % 86400))..$((t_to % 86400)))"
    {
        printf '%s\r\n%s\r\n' "$number" "$line2"
        cp1251 "$from"; printf '\r\n'
        cp1251 "$to"; printf '\r\n'
        printf '%s\r\n%s\r\n' "$company" "$class"
    } >"$work/expected.txt"
    cmp "$ticket_file" "$work/expected.txt" >/dev/null || {
        echo "  expected bytes:"; od -An -c "$work/expected.txt"
        echo "  file bytes:"; od -An -c "$ticket_file"
        fail "the saved file does not hold the expected record"
    }
}

# ---------------------------------------------------------------- the virtual screen
begin "virtual screen"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
end=$((SECONDS + timeout_s))
until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    [ $SECONDS -lt $end ] || fail "Xvfb gave no display number within ${timeout_s}s"
    sleep 0.1
done
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
log "display $DISPLAY"

# Without a window manager the focus does not come back to the main window when a dialog closes.
openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wm_pid=$!
end=$((SECONDS + timeout_s))
until [ -e "$work/wm-ready" ]; do
    kill -0 "$wm_pid" 2>/dev/null || { cat "$work/openbox.log"; fail "openbox did not start"; }
    [ $SECONDS -lt $end ] || fail "openbox did not start within ${timeout_s}s"
    sleep 0.1
done
setxkbmap -layout us,ru || fail "setxkbmap -layout us,ru failed"

number=4711
from='Москва'
to='Дубай'
company_typed='Люф' company=17 # completes to Люфтганза
class_typed='Б' class=1         # completes to Бизнес

# ---------------------------------------------------------------- first run
begin "first start"
t_start=$(date +%s)
start_program
wait_active "Тарвело"
main=$(xdotool getactivewindow)

begin "the main window has every size of the program's icon"
# The icon comes just after the first paint, as a change of the window's property.
want='16 24 32 48 64 128 256 ' icons='' end=$((SECONDS + timeout_s))
while [ $SECONDS -lt $end ]; do
    icons=$(xprop -id "$main" -len 100000000 _NET_WM_ICON 2>/dev/null |
        sed -n 's/.*Icon (\([0-9]*\) x \1).*/\1/p' | tr '\n' ' ')
    [ "$icons" = "$want" ] && break
    sleep 0.1
done
[ "$icons" = "$want" ] || fail "the window's icon sizes are '$icons', not '$want'"

begin "F2 opens the editor"
open_with "Редактор билетов" F2
t_editor=$(date +%s)

begin "fill in the ticket"
# Focus order: number, picker, departure point, destination, company, class, Save, Cancel. The
# number field has the focus; the others are reached backwards round the end, so that the picker
# (whose own sections may take Tab presses) is never entered: the departure keeps the time of day
# of the editor's clearing.
key ctrl+a
press_text "$number"
key shift+Tab shift+Tab shift+Tab ctrl+a
press_text "$class_typed"
key shift+Tab ctrl+a
press_text "$company_typed"
key shift+Tab ctrl+a
press_text "$to"
key shift+Tab ctrl+a
press_text "$from"

begin "a refused letter, then a click on the next field"
# The departure point refuses a Greek letter, which the ticket file cannot hold, and says so beside
# the field. A click on the destination field just below must reach that field, and the typing
# after it too: were the click lost, the destination would go into the departure point.
editor=$(xdotool getactivewindow)
key Greek_alpha
sleep 0.5
shot refusal
# Level with the upper part of the destination field, where a tool tip under the departure point
# would stand.
xdotool mousemove --window "$editor" 200 145 click 1
sleep 0.3
key ctrl+a
press_text "$to"
shot editor
key Tab Tab Tab space # Save

begin "editor closed with the ticket"
wait_active "Тарвело"
shot main-with-ticket

begin "Ctrl+S asks for a name"
key ctrl+s
wait_other_active "$main"
answer_file_dialog "$dialog" "$ticket_file"
wait_active "Тарвело - $ticket_file"

check_record "$number" "$from" "$to" "$company" "$class" "$t_start" "$t_editor"
log "  saved record is right"

begin "close without a question"
key alt+F4
wait_exit

# ---------------------------------------------------------------- second run
begin "start with the file named on the command line"
start_program "$(basename "$ticket_file")"
wait_active "Тарвело - $ticket_file"
main=$(xdotool getactivewindow)

begin "the table's first row holds the ticket: F3 edits it"
# Row 1, column 1 of the table (see the third run); F3 does nothing on the empty last row.
xdotool mousemove --window "$main" 166 92 click 1
key Up F3
wait_active "Редактор билетов"
shot editor-of-named-file
key alt+F4 # closes the editor as Cancel

begin "the context menu edits the row right-clicked"
# The empty last row is current, where Edit does nothing; a right click on row 1 makes that row
# current, so the menu's Edit, the last item but one, opens its ticket.
wait_active "Тарвело - $ticket_file"
key ctrl+End
xdotool mousemove --window "$main" 166 92 click 3
sleep 0.5
key Up Up Return
wait_active "Редактор билетов"
key alt+F4

begin "close without a question, the file unchanged"
wait_active "Тарвело - $ticket_file"
key alt+F4
wait_exit
check_record "$number" "$from" "$to" "$company" "$class" "$t_start" "$t_editor"

# ---------------------------------------------------------------- third run
begin "third start"
start_program
wait_active "Тарвело"
main=$(xdotool getactivewindow)

begin "Ctrl+O opens the file"
key ctrl+o
wait_other_active "$main"
answer_file_dialog "$dialog" "$ticket_file"
wait_active "Тарвело - $ticket_file"

begin "Ctrl+F opens the search"
open_with "Поиск" ctrl+f

begin "search by departure point"
# Focus order: results, field list, Find, Close, Reset, value.
key Tab ctrl+a
press_text 'Пункт о' # completes to "Пункт отправления"
key Tab Tab Tab Tab ctrl+a
press_text "$from"
key shift+Tab shift+Tab shift+Tab space # Find
sleep 1
[ "$(active_title)" = "Поиск" ] || fail "the search was not run cleanly"
shot search
key Tab space # Close

begin "search closed"
wait_active "Тарвело - $ticket_file"
wait_hidden "Поиск"

begin "select the ticket and delete it"
# Row 1, column 1 of the table: below the menu bar (about 24 px), the tool bar (32 px) and the
# header row (24 px). Up keeps row 1 current, or reaches it should the click land elsewhere.
xdotool mousemove --window "$main" 166 92 click 1
key Up
shot selected
key Delete
shot deleted

begin "close asks about the unsaved change"
key alt+F4
wait_active "Закрытие файла"
shot question
key Return # Yes, the default button: save the empty list
wait_exit
if [ ! -f "$ticket_file" ] || [ -s "$ticket_file" ]; then
    fail "after deleting the only ticket and saving, the file holds $(stat -c %s "$ticket_file") bytes, not 0"
fi

log "PASS"
