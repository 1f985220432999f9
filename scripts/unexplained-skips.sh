#!/usr/bin/env bash
# Fails when a CTest test did not run (skipped, or "Not Run") without saying why: a skipped test
# prints a line that begins with "SKIP:" and gives the reason.
#   scripts/unexplained-skips.sh <build folder>
# Reads the JUnit results that the test presets write (ctest-results.xml in the build folder).
set -euo pipefail
results=${1:?usage: unexplained-skips.sh <build folder>}/ctest-results.xml
[ -f "$results" ] || { echo "no test results in $results" >&2; exit 1; }
awk '
    /<testcase / {
        name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
        notRun = $0 ~ /status="notrun"/; reason = 0; output = 0
    }
    /<system-out>/ { output = 1 }
    output && /(<system-out>|^)SKIP: [^ ]/ { reason = 1 }
    /<\/system-out>/ { output = 0 }
    /<\/testcase>/ && notRun && !reason { print "did not run, and said no reason why: " name; bad = 1 }
    END { exit bad }
' "$results" >&2
