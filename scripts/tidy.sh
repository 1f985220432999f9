#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the program's sources.
#   scripts/tidy.sh [file...]           (default: every .cpp under src/ the Linux build compiles)
#   scripts/tidy.sh windows [file...]   (default: the Windows twins in src/system and every unit
#                                        with code of its own for Windows), as the cross-build
#                                        compiles them
# TIDY_JOBS sets how many run at once (default: one per processor).
# The Linux run uses build/default/compile_commands.json; it configures and builds that tree first
# when it is missing, since the files generated from the .ui forms must exist. The Windows run uses
# build/windows/compile_commands.json, configured by scripts/windows.sh configure, with the
# generated files made; clang reads MinGW's headers there, as MinGW's g++ finds them.
set -euo pipefail
cd "$(dirname "$0")/.."

tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
    echo "clang-tidy not found: sudo apt-get install -y clang-tidy-14" >&2
    exit 1
fi
jobs=${TIDY_JOBS:-$(nproc)}

target=linux
if [ "${1:-}" = windows ]; then
    target=windows
    shift
fi

extra=()
if [ $target = linux ]; then
    db=build/default
    if [ ! -f "$db/compile_commands.json" ]; then
        cmake --preset default
    fi
    cmake --build --preset default -j"$jobs"
    if [ $# -gt 0 ]; then
        files=("$@")
    else
        # The sources this build compiles: the Windows units are built only by the cross-build.
        mapfile -t files < <(sed -n 's|^ *"file": "'"$(pwd -P)"'/\(src/.*\.cpp\)",\{0,1\}$|\1|p' \
            "$db/compile_commands.json" | sort -u)
    fi
else
    db=build/windows
    bash scripts/windows.sh configure
    # The moc and form headers the units include; nothing is compiled.
    cmake --build --preset windows -j"$jobs" --target platform_autogen ui_autogen app_autogen \
        tarvelo_autogen
    if [ $# -gt 0 ]; then
        files=("$@")
    else
        mapfile -t files < <({ find src -name '*Windows.cpp' ! -path 'src/app/*'
            grep -rlE --include='*.cpp' 'Q_OS_WIN|_WIN32' src; } | sort -u)
    fi
    # The cross compiler's own C++ library and MinGW's headers; clang brings its own built-ins.
    extra=(--extra-arg=--target=x86_64-w64-mingw32)
    while read -r folder; do
        extra+=("--extra-arg=-isystem$(realpath "$folder")")
    done < <(echo | x86_64-w64-mingw32-g++-posix -xc++ -E -v - 2>&1 |
        sed -n '/#include <...> search starts here:/,/End of search list\./s/^ //p' |
        grep -E '/c\+\+(/|$)|mingw32/include$')
fi
[ ${#files[@]} -eq 0 ] && exit 0

# One process per file, in parallel. Any finding fails the run, so that CI can keep src/ clean.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${files[@]}" |
    xargs -0 -P "$jobs" -n 1 "$tidy" -p "$db" --quiet "${extra[@]}" >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" || true
if [ $status -ne 0 ] || grep -q -E ': (warning|error):' "$log"; then
    echo "clang-tidy ($target): findings above" >&2
    exit 1
fi
echo "clang-tidy ($target): clean (${#files[@]} files)"
