#!/usr/bin/env bash
# Ctrl+C of every row of a ticket file in the real program, in a virtual X screen: the time from
# Ctrl+C (with F2 pressed after it) until the editor shows, then what a program pasting reads in
# each form (xclip), with its time, size and checksum, and the program's memory afterwards.
#   bench/ui/copy_under_x.sh PROGRAM TICKET-FILE
# A file of a million tickets: build/default/bench/ui/window_bench --write FILE 1000000
set -uo pipefail
# shellcheck source=virtual-screen.sh
source "$(dirname "$0")/virtual-screen.sh"
export LC_ALL=C.UTF-8 TZ=UTC
unset LANGUAGE
for tool in Xvfb openbox xdotool xclip md5sum; do
    command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install xvfb openbox xdotool xclip)"; exit 77; }
done
program=$(realpath "${1:?usage: copy_under_x.sh PROGRAM TICKET-FILE}")
file=$(realpath "${2:?usage: copy_under_x.sh PROGRAM TICKET-FILE}")
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-copy.XXXXXX")
export HOME=$work XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
app=''
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    stop_virtual_screen
    rm -rf "$work"
}
trap cleanup EXIT
start_virtual_screen "$work"

QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME='' "$program" "$file" >"$work/program.log" 2>&1 &
app=$!
title() { xdotool getwindowname "$(xdotool getactivewindow 2>/dev/null)" 2>/dev/null; }
wait_title() {
    local _
    for _ in $(seq 6000); do [ "$(title)" = "$1" ] && return 0; sleep 0.01; done
    echo "no window \"$1\""
    exit 1
}
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

wait_title "Тарвело - $file"
sleep 1
main=$(xdotool getactivewindow)
# Row 1, column 1 of the table, then every row highlighted.
xdotool mousemove --window "$main" 166 92 click 1
xdotool key ctrl+Home shift+End
sleep 2
start=$(date +%s%N)
xdotool key ctrl+c F2
wait_title "Редактор билетов"
echo "Ctrl+C, then F2 until the editor shows: $(ms_since "$start") ms"
xdotool key alt+F4
sleep 0.5
for form in UTF8_STRING text/html; do
    start=$(date +%s%N)
    xclip -o -selection clipboard -t "$form" >"$work/pasted"
    echo "paste as $form: $(ms_since "$start") ms, $(wc -c <"$work/pasted") bytes, md5 $(md5sum <"$work/pasted" | cut -c1-12)"
done
echo "program's memory: $(grep VmRSS "/proc/$app/status" | tr -s ' \t' ' ')"
