#!/usr/bin/env bash
# Runs every test program of a build tree alone, as a developer starts one: from its build folder,
# with no environment at all (no display, no platform, no screen). Each must pass as under CTest.
#   scripts/tests-alone.sh [build tree]     (default: build/default)
# TESTS_JOBS sets how many run at once (default: 4).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build/default}

# The test programs CTest knows: the executables under the tree's tests/ folder, each once.
mapfile -t programs < <(ctest --test-dir "$tree" -N -V |
    sed -n 's/^[0-9]*: Test command: \([^ ]*\/tests\/[^ ]*\).*/\1/p' | sort -u)
[ ${#programs[@]} -gt 0 ] || { echo "no test programs in $tree" >&2; exit 1; }

run_alone() {
    local program=$1 log
    log=$(mktemp)
    if (cd "$(dirname "$program")" && env -i "./$(basename "$program")" >"$log" 2>&1); then
        echo "ok - $(basename "$program") alone"
    else
        echo "not ok - $(basename "$program") alone"
        grep -E '^(FAIL!|QFATAL|QWARN)|Totals' "$log" | head -n 20 | sed 's/^/    /'
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}
export -f run_alone
printf '%s\0' "${programs[@]}" | xargs -0 -P "${TESTS_JOBS:-4}" -n 1 bash -c 'run_alone "$1"' bash
echo "each test program alone: ${#programs[@]} passed"
