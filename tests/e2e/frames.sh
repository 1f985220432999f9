#!/usr/bin/env bash
# Where the three windows stand on the screen, frame included, in a virtual X screen with a window
# manager:
#   tests/e2e/frames.sh <path-to-tarvelo> [starts] [screen...]
# A screen is WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE (default: 1600x1000 1366x768 2600x1600@2). On
# each screen the program is started `starts` times (default 3); each time the main window, the
# editor (F2) and the search window (Ctrl+F) are shown for the first time, and once each has
# settled its frame (the client's place and size from X, the frame's extents from the window
# manager) must lie wholly on the screen's work area, at its designed place fitted onto that area.
# Prints one line per show and a summary per screen and window; exits 1 if any show was wrong.
#
# Exit code 77 (skipped) when Xvfb, openbox, xdotool, xwininfo or xprop is missing.
# E2E_TIMEOUT (seconds, default 20) bounds every wait; E2E_KEEP=1 keeps the work folder.
set -uo pipefail
export LC_ALL=C.UTF-8 TZ=UTC
unset LANGUAGE

program=${1:?usage: frames.sh <path-to-tarvelo> [starts] [screen...]}
starts=${2:-3}
shift $(($# >= 2 ? 2 : 1))
screens=("$@")
[ ${#screens[@]} -gt 0 ] || screens=(1600x1000 1366x768 2600x1600@2)
timeout_s=${E2E_TIMEOUT:-20}

source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
require_tools "xvfb openbox xdotool x11-utils" Xvfb openbox xdotool xwininfo xprop
[ -x "$program" ] || { echo "FAIL: $program is not an executable program"; exit 1; }
program=$(realpath "$program")

work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-frames.XXXXXX")")
private_home "$work"

leak_suppressions "$work"

xvfb_pid='' wm_pid='' app_pid='' failed=0 wrong=0

stop_screen() {
    local pid
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null
    done
    app_pid='' wm_pid='' xvfb_pid=''
}

cleanup() {
    stop_screen
    if [ "$failed" -eq 0 ] && [ "$wrong" -eq 0 ] && [ "${E2E_KEEP:-0}" != 1 ]; then
        rm -rf "$work"
    else
        echo "work folder kept: $work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    failed=1
    echo "FAIL: $*"
    [ -s "$work/program.log" ] && { echo "  program output:"; sed 's/^/    /' "$work/program.log"; }
    exit 1
}

active_title() {
    local w
    w=$(xdotool getactivewindow 2>/dev/null) || return 0
    xdotool getwindowname "$w" 2>/dev/null
}

wait_active() {
    local want=$1 end=$((SECONDS + timeout_s))
    while [ $SECONDS -lt $end ]; do
        [ "$(active_title)" = "$want" ] && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for \"$want\""
        sleep 0.05
    done
    fail "no active window \"$want\" within ${timeout_s}s"
}

# Starts a virtual screen of WIDTHxHEIGHT with openbox on it.
start_screen() {
    local size=$1 end
    rm -f "$work/display" "$work/wm-ready"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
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
    openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    end=$((SECONDS + timeout_s))
    until [ -e "$work/wm-ready" ]; do
        kill -0 "$wm_pid" 2>/dev/null || { cat "$work/openbox.log"; fail "openbox did not start"; }
        [ $SECONDS -lt $end ] || fail "openbox did not start within ${timeout_s}s"
        sleep 0.1
    done
}

# The frame of a client window in screen pixels: "x y width height".
frame_of() {
    local w=$1 x y width height extents left right top bottom
    read -r x y width height < <(xwininfo -id "$w" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
    extents=$(xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# Waits until the active window's frame has stood still for a moment, then prints it.
settled_frame() {
    local w last='' now end=$((SECONDS + timeout_s)) still=0
    w=$(xdotool getactivewindow)
    while [ $SECONDS -lt $end ]; do
        now=$(frame_of "$w")
        if [ "$now" = "$last" ]; then
            still=$((still + 1))
            [ $still -ge 6 ] && { echo "$now"; return; }
        else
            still=0 last=$now
        fi
        sleep 0.05
    done
    echo "$last"
}

# The designed outer rectangles in device-independent pixels; the editor's size is that of its
# contents, so only its place is checked.
declare -A designed=([main]="158 204 1085 480" [search]="570 15 1093 480" [editor]="787 186 0 0")
declare -A title=([main]="Тарвело" [search]="Поиск" [editor]="Редактор билетов")

# The verdict on a frame "x y width height" of `window` on a screen of `scale`: "ok", or what is
# wrong. The frame must lie on the work area, at the designed place fitted onto the area, of the
# designed size (shrunk to the area). At a scale above 1 the toolkit knows the frame only in its
# own pixels, each side rounded: a 1-pixel border at scale 2 counts as a whole one, so the place
# may be off by up to `scale` screen pixels and the size too (never off the area).
verdict_of() {
    local scale=$1 window=$2 fx=$3 fy=$4 fw=$5 fh=$6 dx dy dw dh ex ey tolerance
    read -r dx dy dw dh <<<"${designed[$window]}"
    dx=$((dx * scale)) dy=$((dy * scale)) dw=$((dw * scale)) dh=$((dh * scale))
    [ "$dw" -gt 0 ] || dw=$fw
    [ "$dh" -gt 0 ] || dh=$fh
    [ "$dw" -le "$area_w" ] || dw=$area_w
    [ "$dh" -le "$area_h" ] || dh=$area_h
    ex=$dx ey=$dy
    [ $((ex + dw)) -le $((area_x + area_w)) ] || ex=$((area_x + area_w - dw))
    [ $((ey + dh)) -le $((area_y + area_h)) ] || ey=$((area_y + area_h - dh))
    [ "$ex" -ge "$area_x" ] || ex=$area_x
    [ "$ey" -ge "$area_y" ] || ey=$area_y
    tolerance=$((scale > 1 ? scale : 0))
    if [ "$fx" -lt "$area_x" ] || [ "$fy" -lt "$area_y" ] ||
        [ $((fx + fw)) -gt $((area_x + area_w)) ] || [ $((fy + fh)) -gt $((area_y + area_h)) ]; then
        echo "OFF the work area"
    elif [ $((fx - ex)) -gt $tolerance ] || [ $((ex - fx)) -gt $tolerance ] ||
        [ $((fy - ey)) -gt $tolerance ] || [ $((ey - fy)) -gt $tolerance ] ||
        [ $((fw - dw)) -gt $tolerance ] ||
        [ $((dw - fw)) -gt $tolerance ] || [ $((fh - dh)) -gt $tolerance ] ||
        [ $((dh - fh)) -gt $tolerance ]; then
        echo "not where designed ($ex,$ey ${dw}x$dh)"
    else
        echo ok
    fi
}

# One show: the settled frame must be right. On a busy machine the frame may stand still a while
# before the program has fitted it (the program waits for the window manager's frame, and its
# timers run late), so a wrong frame is looked at again until it is right or the time is up; the
# program keeps watching a window for ten seconds and more.
check_show() {
    local screen=$1 scale=$2 window=$3 run=$4 fx fy fw fh verdict end=$((SECONDS + timeout_s))
    while :; do
        read -r fx fy fw fh < <(settled_frame)
        verdict=$(verdict_of "$scale" "$window" "$fx" "$fy" "$fw" "$fh")
        [ "$verdict" = ok ] || [ $SECONDS -ge $end ] && break
        sleep 0.2
    done
    printf '%-14s %-6s run %2d: frame %d,%d %dx%d (ends %d,%d) %s\n' "$screen" "$window" "$run" \
        "$fx" "$fy" "$fw" "$fh" $((fx + fw)) $((fy + fh)) "$verdict"
    echo "$screen $window $verdict" >>"$work/results"
    [ "$verdict" = ok ] || wrong=1
}

: >"$work/results"
for screen in "${screens[@]}"; do
    size=${screen%@*} scale=1
    [[ $screen == *@* ]] && scale=${screen#*@}
    start_screen "$size"
    read -r area_x area_y area_w area_h < <(xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' |
        tr -d ' ' | awk -F, '{ print $1, $2, $3, $4 }')
    [ -n "${area_h:-}" ] || { area_x=0 area_y=0 area_w=${size%x*} area_h=${size#*x}; }
    echo "== $screen: work area $area_x,$area_y ${area_w}x$area_h"
    for ((run = 1; run <= starts; run++)); do
        (cd "$work" && QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME='' QT_SCALE_FACTOR=$scale \
            QT_ENABLE_HIGHDPI_SCALING=1 exec "$program") >>"$work/program.log" 2>&1 &
        app_pid=$!
        wait_active "${title[main]}"
        check_show "$screen" "$scale" main "$run"
        xdotool key F2
        wait_active "${title[editor]}"
        check_show "$screen" "$scale" editor "$run"
        xdotool key alt+F4
        wait_active "${title[main]}"
        xdotool key ctrl+f
        wait_active "${title[search]}"
        check_show "$screen" "$scale" search "$run"
        xdotool key alt+F4
        wait_active "${title[main]}"
        xdotool key alt+F4
        end=$((SECONDS + timeout_s))
        while kill -0 "$app_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.05; done
        kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after alt+F4"
        wait "$app_pid" || fail "the program ended with exit code $?"
        app_pid=''
    done
    stop_screen
done

echo "== summary (shows right of all shows)"
for screen in "${screens[@]}"; do
    for window in main editor search; do
        all=$(grep -c "^$screen $window " "$work/results")
        right=$(grep -c "^$screen $window ok$" "$work/results")
        printf '%-14s %-6s %d of %d\n' "$screen" "$window" "$right" "$all"
    done
done
[ "$wrong" -eq 0 ] && echo PASS || { echo "FAIL: some frames were off the screen or misplaced"; exit 1; }
