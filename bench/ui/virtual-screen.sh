# A virtual X screen with a window manager for the benchmarks that need a real X server; sourced.
#   start_virtual_screen WORK-FOLDER     Xvfb (1920x1080) and openbox, DISPLAY exported; both end
#                                        with stop_virtual_screen
start_virtual_screen() {
    local work=$1
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    virtual_screen_pids="$!"
    exec 3>&-
    until [ -s "$work/display" ]; do sleep 0.1; done
    export DISPLAY=:$(head -n1 "$work/display")
    openbox --sm-disable --startup "touch $work/wm" >/dev/null 2>&1 &
    virtual_screen_pids="$! $virtual_screen_pids"
    until [ -e "$work/wm" ]; do sleep 0.1; done
}

stop_virtual_screen() {
    local pid
    for pid in ${virtual_screen_pids:-}; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
}
