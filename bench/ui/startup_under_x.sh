#!/usr/bin/env bash
# Start-up under a real X server: a virtual screen (Xvfb) with a window manager (openbox), then
# the program's start-up (window_bench --startup, as main.cpp starts it) and the floor, a minimal
# Qt window with one line of text (startup_floor), alternately, each to its first painted window;
# medians, ranges and their ratio.
#   bench/ui/startup_under_x.sh [BUILD-FOLDER] [RUNS]     (default build/default, 31 runs)
set -uo pipefail
# shellcheck source=virtual-screen.sh
source "$(dirname "$0")/virtual-screen.sh"
export LC_ALL=C.UTF-8 TZ=UTC
unset LANGUAGE
for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install xvfb openbox)"; exit 77; }
done
build=$(realpath "${1:-build/default}")
runs=${2:-31}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-startup.XXXXXX")
export HOME=$work XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cleanup() {
    stop_virtual_screen
    rm -rf "$work"
}
trap cleanup EXIT
start_virtual_screen "$work"

QT_QPA_PLATFORMTHEME='' BENCH_PLATFORM=xcb "$build/bench/ui/window_bench" --startup-only "$runs"
