#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the program's sources.
#   scripts/tidy.sh [file...]     (default: every .cpp under src/)
# TIDY_JOBS sets how many run at once (default: one per processor).
# Uses build/default/compile_commands.json; configures and builds that tree first when it is
# missing, since the files generated from the .ui forms must exist.
set -euo pipefail
cd "$(dirname "$0")/.."

tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
    echo "clang-tidy not found: sudo apt-get install -y clang-tidy-14" >&2
    exit 1
fi

db=build/default
if [ ! -f "$db/compile_commands.json" ]; then
    cmake --preset default
fi
jobs=${TIDY_JOBS:-$(nproc)}
cmake --build --preset default -j"$jobs"

if [ $# -gt 0 ]; then
    files=("$@")
else
    # The Windows file layer (*Windows.cpp) is built only by the cross-build.
    mapfile -t files < <(find src -name '*.cpp' ! -name '*Windows.cpp' | sort)
fi
[ ${#files[@]} -eq 0 ] && exit 0

# One process per file, in parallel. Any finding fails the run, so that CI can keep src/ clean.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${files[@]}" |
    xargs -0 -P "$jobs" -n 1 "$tidy" -p "$db" --quiet >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" || true
if [ $status -ne 0 ] || grep -q -E ': (warning|error):' "$log"; then
    echo "clang-tidy: findings above" >&2
    exit 1
fi
echo "clang-tidy: clean (${#files[@]} files)"
