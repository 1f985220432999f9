#!/usr/bin/env bash
# Makes the README's pictures of the three windows in a virtual X screen with a window manager:
#   scripts/screenshots.sh [path-to-tarvelo]     (default build/default/src/app/tarvelo)
# Opens a ticket file of six tickets, then shows the editor on one of them and the search window
# with the tickets that leave from Moscow. Writes docs/main-window.png, docs/editor.png and
# docs/search.png, each cropped to its window and frame. Needs xvfb, openbox, xdotool,
# x11-xkb-utils and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/default/src/app/tarvelo}")
mkdir -p docs

# A short fixed folder, since the main window's caption shows the file's path.
work=/tmp/tarvelo
mkdir "$work" || { echo "$work exists: remove it first" >&2; exit 1; }
xvfb_pid='' wm_pid='' app_pid=''
cleanup() {
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Number, departure time, from, to, company, class; the file is Windows-1251 with CR LF.
tickets=(
    "1204| 4.58223194444444E+0004|Москва|Сочи|17|4"
    "305| 4.58225104166667E+0004|Санкт-Петербург|Калининград|3|1"
    "77| 4.58233784722222E+0004|Москва|Дубай|0|2"
    "5120| 4.58247708333333E+0004|Казань|Стамбул|10|4"
    "18| 4.58252881944444E+0004|Москва|Владивосток|6|0"
    "942| 4.58269236111111E+0004|Новосибирск|Москва|1|3"
)
for t in "${tickets[@]}"; do
    IFS='|' read -r number departure from to company class <<<"$t"
    printf '%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$number" "$departure" "$from" "$to" \
        "$company" "$class"
done | iconv -f UTF-8 -t CP1251 >"$work/tickets.txt"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
openbox --sm-disable --startup "touch $work/wm-ready" >/dev/null 2>&1 &
wm_pid=$!
until [ -e "$work/wm-ready" ]; do sleep 0.1; done
setxkbmap -layout us,ru

key() { xdotool key --delay 80 "$@"; }
wait_title() {
    for _ in $(seq 100); do
        [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ] && { sleep 0.7; return; }
        sleep 0.1
    done
    echo "no window \"$1\"" >&2
    exit 1
}
# The active window with its frame.
grab() {
    import -window "$(xdotool getactivewindow)" -frame "docs/$1.png"
    echo "docs/$1.png"
}

export HOME=$work XDG_RUNTIME_DIR=$work LANG=ru_RU.UTF-8
QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
app_pid=$!
wait_title "Тарвело"

key ctrl+o
sleep 1.5
key ctrl+a
xdotool type --delay 30 "$work/tickets.txt"
key Return
wait_title "Тарвело - $work/tickets.txt"
# The third ticket, Moscow to Dubai: below the menu bar, the tool bar and the header row.
xdotool mousemove --window "$(xdotool getactivewindow)" 300 140 click 1
sleep 0.5
grab main-window

key F3
wait_title "Редактор билетов"
grab editor
key alt+F4
wait_title "Тарвело - $work/tickets.txt"

key ctrl+f
wait_title "Поиск"
# Field list: "Пункт о" chooses "Пункт отправления"; value "Москва"; then Find.
key Tab ctrl+a Cyrillic_PE Cyrillic_u Cyrillic_en Cyrillic_ka Cyrillic_te space Cyrillic_o
key Tab Tab Tab Tab ctrl+a Cyrillic_EM Cyrillic_o Cyrillic_es Cyrillic_ka Cyrillic_ve Cyrillic_a
key shift+Tab shift+Tab shift+Tab space
sleep 1
grab search
