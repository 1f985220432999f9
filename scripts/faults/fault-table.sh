#!/usr/bin/env bash
# What a save leaves behind when one of its calls fails, when it is killed, on a full disk and when
# two programs save one file at once: one line per case (fault | result | file afterwards |
# leftovers). Uses the store of the default build; run as root for the full-disk case.
#   bash scripts/faults/fault-table.sh [KILLS]
set -euo pipefail
cd "$(dirname "$0")/../.."
kills=${1:-20}
build=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -shared -fPIC -O2 -o "$work/shim.so" scripts/faults/fault_shim.c -ldl
c++ -std=c++20 -O2 -Isrc -o "$work/save" scripts/faults/save_list.cpp \
    "$build/src/store/libstore.a" "$build/src/store/libdatetime.a"
save="$work/save"
export XDG_CACHE_HOME="$work/cache"
case_dir="$work/case"

# A folder with the old list in f (and a second name g when written in place).
prepare() { # mode old-count
    rm -rf "$case_dir" "$XDG_CACHE_HOME"
    mkdir -p "$case_dir"
    "$save" "$case_dir/f" "$2" 1 >/dev/null
    cp "$case_dir/f" "$work/old"
    if [ "$1" = "in place" ]; then ln "$case_dir/f" "$case_dir/g"; fi
    return 0
}

# old, new, or cut with its size; for a file written in place, whether its second name agrees.
afterwards() {
    local state
    if cmp -s "$case_dir/f" "$work/old"; then state=old
    elif cmp -s "$case_dir/f" "$work/new"; then state=new
    else state="cut ($(stat -c %s "$case_dir/f") bytes)"; fi
    if [ -e "$case_dir/g" ] && ! cmp -s "$case_dir/f" "$case_dir/g"; then state+=", names differ"; fi
    echo "$state"
}

leftovers() {
    local left
    left=$( (ls -A "$case_dir" | { grep -vx -e f -e g || true; }; ls -A "$XDG_CACHE_HOME/tarvelo" 2>/dev/null) | tr '\n' ' ')
    echo "${left:-none}"
}

"$save" "$work/new" 30000 2 >/dev/null
echo "fault | result | file afterwards | leftovers"
fault() { # mode label call nth errno on-the-file [onwards]
    local mode=$1 label=$2 call=$3 nth=$4 errno=$5 own=$6 onwards=${7:-}
    prepare "$mode" 20000
    local -a environment=(FAULT_CALL="$call" FAULT_NTH="$nth" FAULT_ERRNO="$errno")
    if [ "$own" = yes ]; then environment+=(FAULT_FILE="$case_dir/f"); fi
    if [ -n "$onwards" ]; then environment+=(FAULT_ONWARDS=1); fi
    local result
    result=$(env "${environment[@]}" LD_PRELOAD="$work/shim.so" timeout 10 "$save" "$case_dir/f" 30000 2 || true)
    echo "$mode: $label | ${result:-hung} | $(afterwards) | $(leftovers)"
}
for mode in "in place" "replaced"; do
    own=yes
    if [ "$mode" = replaced ]; then own=no; fi
    fault "$mode" "1st write EIO" write 1 5 $own
    fault "$mode" "2nd write EIO" write 2 5 $own
    fault "$mode" "1st write ENOSPC" write 1 28 $own
    fault "$mode" "2nd write ENOSPC" write 2 28 $own
    fault "$mode" "write takes no byte" write 1 0 $own
    fault "$mode" "fsync EIO" fsync 1 5 $own
    fault "$mode" "close EIO (every close)" close 1 5 $own onwards
    fault "$mode" "folder fsync EIO" dirfsync 1 5 no
done
fault "in place" "fallocate ENOSPC" fallocate 1 28 yes
fault "in place" "fallocate not supported" fallocate 1 95 yes
fault "in place" "copy's 1st write EIO" write 1 5 no
fault "in place" "every write EIO (old content cannot be put back)" write 1 5 yes onwards

# A real full disk: 2 MB of memory file system, a hard-linked list of 20 000, a save of 40 000.
if [ "$(id -u)" = 0 ]; then
    full=$(unshare -m bash -c '
        set -e
        mount -t tmpfs -o size=2m tmpfs "$1"
        "$2" "$1/f" 20000 1 >/dev/null; ln "$1/f" "$1/g"; cp "$1/f" "$3/old-full"
        result=$("$2" "$1/f" 40000 2 || true)
        if cmp -s "$1/f" "$3/old-full" && cmp -s "$1/g" "$3/old-full"; then state=old; else state="changed ($(stat -c %s "$1/f") bytes)"; fi
        left=$(ls -A "$1" | { grep -vx -e f -e g || true; } | tr "\n" " ")
        echo "$result | $state | ${left:-none}"' _ "$case_dir" "$save" "$work" 2>&1 || true)
    mkdir -p "$case_dir"
    echo "in place: real full disk (2 MB tmpfs) | $full"
fi

# Kills at random moments of saves of 300 000 tickets (about 12 MB).
"$save" "$work/new" 300000 2 >/dev/null
for mode in "in place" "replaced"; do
    declare -A outcomes=()
    for ((i = 0; i < kills; i++)); do
        prepare "$mode" 50000
        "$save" "$case_dir/f" 300000 2 >/dev/null &
        pid=$!
        sleep "0.$(printf %03d $((RANDOM % 250)))"
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        state=$(afterwards)
        for copy in "$case_dir"/.f.kept-*; do
            if [ -e "$copy" ] && cmp -s "$copy" "$work/old"; then state+=", the old list kept beside it"; fi
        done
        left=$(ls -A "$case_dir" | { grep -vx -e f -e g || true; } | sed -E 's/\.[a-z0-9]{8}$/.<8 letters>/; s/-[0-9a-f]+-[0-9a-f]+$/-<file>/' | sort | tr '\n' ' ')
        # A later save removes what the killed one left.
        "$save" "$case_dir/f" 300000 2 >/dev/null
        later=$(leftovers)
        key="$state | ${left:-none} | after the next save: $later"
        outcomes[$key]=$((${outcomes[$key]:-0} + 1))
    done
    for key in "${!outcomes[@]}"; do echo "$mode: killed (${outcomes[$key]} of $kills) | $key"; done
    unset outcomes
done

# Two programs saving the same file 30 times at once.
for mode in "in place" "replaced"; do
    prepare "$mode" 20000
    "$save" "$work/a" 30000 3 >/dev/null
    "$save" "$work/b" 30001 4 >/dev/null
    whole=0 failed=0
    for ((i = 0; i < 30; i++)); do
        "$save" "$case_dir/f" 30000 3 >/dev/null || failed=$((failed + 1)) &
        "$save" "$case_dir/f" 30001 4 >/dev/null || failed=$((failed + 1))
        wait
        if cmp -s "$case_dir/f" "$work/a" || cmp -s "$case_dir/f" "$work/b"; then whole=$((whole + 1)); fi
    done
    echo "$mode: two saves at once, 30 rounds | $whole of 30 whole | last $(stat -c %s "$case_dir/f") bytes | $(leftovers)"
done
