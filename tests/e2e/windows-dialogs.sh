#!/usr/bin/env bash
# Windows' own file dialogs of the Windows build, under Wine in a virtual X screen with a window
# manager, driven by xdotool: the first Save (Ctrl+S on a new list) starts in the Documents folder,
# Save As (Ctrl+Alt+S) saves into a Cyrillic folder under a Cyrillic name, Escape cancels an Open
# (Ctrl+O) and leaves the file as it was, a bare name opens from the folder of the last save, an
# existing file is replaced with no question, a name that does not exist is returned, and
# after a start with a file on the command line from that file's folder; a save in place (a file
# with a second name) leaves no %LOCALAPPDATA%\tarvelo behind; each dialog has its title,
# the main window is active again after each (its keys work), and nothing is written under the
# toolkit's registry key HKCU\Software\QtProject: none is made, and another program's is left as
# it was.
#   windows-dialogs.sh <folder of tarvelo.exe>
# Runs in the caller's WINEPREFIX with a Wine server of its own (Wine's desktop takes its display
# from the first program of a server). Cyrillic text goes through the clipboard: xdotool's
# Cyrillic keys reach a Wine program as other letters. E2E_TIMEOUT (seconds, default 20) bounds
# every wait.
set -uo pipefail
export LC_ALL=C.UTF-8
program_folder=$(realpath "${1:?usage: windows-dialogs.sh <folder of tarvelo.exe>}")
timeout_s=${E2E_TIMEOUT:-20}
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
require_tools "xvfb openbox xdotool xclip" Xvfb openbox xdotool xclip wine

work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-dialogs.XXXXXX")")
folder=$work/Билеты
mkdir -p "$folder"
xvfb_pid='' wm_pid='' app_pid='' failures=0

cleanup() {
    local pid
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    wineserver -k 2>/dev/null
    [ -n "${first_unix:-}" ] && rm -f "$first_unix"
    for pid in "$wm_pid" "$xvfb_pid"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

check() { # name, then the command that holds
    local name=$1
    shift
    if "$@"; then echo "ok - dialogs: $name"; else echo "not ok - dialogs: $name"; failures=$((failures + 1)); fi
}

active_title() {
    local w
    w=$(xdotool getactivewindow 2>/dev/null) || return 0
    xdotool getwindowname "$w" 2>/dev/null
}

# Polls until a window with exactly this title is shown; true when one is.
shown() {
    local end=$((SECONDS + timeout_s)) w
    while [ $SECONDS -lt $end ]; do
        for w in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
            [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && { sleep 0.5; return 0; }
        done
        sleep 0.2
    done
    return 1
}

# Polls until the active window has exactly this title.
active() {
    local end=$((SECONDS + timeout_s))
    while [ $SECONDS -lt $end ]; do
        [ "$(active_title)" = "$1" ] && return 0
        sleep 0.2
    done
    echo "# active window: $(active_title)"
    return 1
}

# Types `text` over what the focused field of the dialog holds, through the clipboard, and presses
# Enter (Wine's name field takes no Ctrl+A).
enter_text() {
    printf '%s' "$1" | xclip -selection clipboard
    xdotool key --clearmodifiers End shift+Home
    xdotool key --clearmodifiers ctrl+v
    sleep 0.3
    xdotool key --clearmodifiers Return
}

no_toolkit_key() { ! wine reg query 'HKCU\Software\QtProject' </dev/null >/dev/null 2>&1; }
toolkit_key() { wine reg query 'HKCU\Software\QtProject' /s </dev/null 2>/dev/null | tr -d '\r'; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
end=$((SECONDS + timeout_s))
while [ ! -s "$work/display" ] && [ $SECONDS -lt $end ]; do sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

wineserver -k 2>/dev/null
wineserver -w
# The toolkit's tests' widget dialog may have left the key in this prefix: it starts absent.
wine reg delete 'HKCU\Software\QtProject' /f </dev/null >/dev/null 2>&1
check "no toolkit key before" no_toolkit_key

documents=$(wine cmd /c echo %USERPROFILE% </dev/null 2>/dev/null | tr -d '\r')\\Documents
first="$documents\\первый.txt"
first_unix=$(winepath -u "$first")
local_data=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% </dev/null 2>/dev/null | tr -d '\r')")
saved=$folder/сохранённый.txt
other=$folder/другой.txt
elsewhere="$work/Другая папка"
mkdir -p "$elsewhere"
main='Тарвело'
title() { echo "$main - $(winepath -w "$1")"; }

# Starts the program with the given arguments, and waits for its main window to be active.
start_program() {
    (cd "$work" && exec env -u WINEQT_QPA_PLATFORM -u WINEQT_QPA_FONTDIR wine "$program_folder/tarvelo.exe" "$@") \
        </dev/null >>"$work/program.log" 2>&1 &
    app_pid=$!
    shown "$main${1:+ - $(winepath -w "$1")}" &&
        xdotool search --name "^$main" windowactivate 2>/dev/null
}

check "the main window opens" start_program
check "the main window is active" active "$main"
xdotool key --clearmodifiers ctrl+s
check "Save of a new list shows Windows' dialog titled Сохранение" active 'Сохранение'
enter_text 'первый.txt'
check "a bare name is saved in the Documents folder, and the main window is active again" \
    active "$main - $first"
check "the file is there" test -f "$first_unix"
rm -f "$first_unix"

xdotool key --clearmodifiers ctrl+alt+s
check "Save As shows Windows' dialog titled Сохранение" active 'Сохранение'
enter_text "$(winepath -w "$saved")"
check "the list saved under the Cyrillic path, and the main window active again" active "$(title "$saved")"
check "the file is there" test -f "$saved"

# A second name for the file: the next save writes it in place, its old content kept meanwhile in
# the program's folder of the local application data, which is gone again afterwards.
ln "$saved" "$folder/второе имя.txt"
xdotool key --clearmodifiers ctrl+s
sleep 2
check "saved in place: the two names are still one file" \
    test "$(stat -c %h "$saved")" = 2 -a "$saved" -ef "$folder/второе имя.txt"
check "no %LOCALAPPDATA%\\tarvelo left behind" test ! -e "$local_data/tarvelo"
rm -f "$folder/второе имя.txt"

cp "$saved" "$other"
xdotool key --clearmodifiers ctrl+o
check "Open shows Windows' dialog titled Открытие" active 'Открытие'
xdotool key --clearmodifiers Escape
check "Escape returns nothing: the same file, the main window active again" active "$(title "$saved")"
xdotool key --clearmodifiers ctrl+o
check "Open again" active 'Открытие'
enter_text 'другой.txt'
check "a bare name opens from the folder of the last save" active "$(title "$other")"
xdotool key --clearmodifiers ctrl+alt+s
check "Save As" active 'Сохранение'
enter_text "$(winepath -w "$saved")"
check "an existing file is replaced with no question" active "$(title "$saved")"
xdotool key --clearmodifiers ctrl+o
check "Open" active 'Открытие'
enter_text 'нет такого.txt'
# The dialog returns a name that does not exist: reading it fails in the program's own box.
check "a missing name is returned, and reading it fails in the program's box" active 'tarvelo'
xdotool key --clearmodifiers Return
check "which gives the main window back" active "$main"
check "nothing under HKCU\\Software\\QtProject after the Opens and the Saves" no_toolkit_key
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null

# The key of another program built on the toolkit, whose dialog was used last: left as it is.
wine reg add 'HKCU\Software\QtProject\OrganizationDefaults\FileDialog' /v lastVisited /t REG_SZ \
    /d 'file:///C:/windows' /f </dev/null >/dev/null 2>&1
planted=$(toolkit_key)
cp "$saved" "$elsewhere/начальный.txt"
cp "$saved" "$elsewhere/рядом.txt"
check "started with a file named on the command line" start_program "$elsewhere/начальный.txt"
xdotool key --clearmodifiers ctrl+o
check "Open" active 'Открытие'
enter_text 'рядом.txt'
check "a bare name opens from the folder of the command line's file" active "$(title "$elsewhere/рядом.txt")"
check "another program's key under HKCU\\Software\\QtProject left exactly as it was" \
    test "$(toolkit_key)" = "$planted"
check "which is there" test -n "$planted"
wine reg delete 'HKCU\Software\QtProject' /f </dev/null >/dev/null 2>&1

if [ $failures -gt 0 ]; then
    command -v import >/dev/null && import -display "$DISPLAY" -window root "$work/../tarvelo-dialogs-failure.png" 2>/dev/null
    sed 's/^/# program: /' "$work/program.log" | tail -20
fi
exit $((failures > 0))
