#!/usr/bin/env bash
# What a save leaves behind when one of its calls fails, when it is killed (at random moments, and
# at every step of an in-place save, twice in a row), on a full disk, when two programs save one
# file at once, when another user planted names in a shared folder, and at the longest path: one
# line per case (fault | result | file afterwards | leftovers). Uses the store of the default
# build; run as root for the full-disk and the two-user cases.
#   bash scripts/faults/fault-table.sh [KILLS]
set -euo pipefail
cd "$(dirname "$0")/../.."
kills=${1:-20}
build=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -shared -fPIC -O2 -o "$work/shim.so" scripts/faults/fault_shim.c -ldl
c++ -std=c++20 -O2 -Isrc -o "$work/save" scripts/faults/save_list.cpp \
    "$build/src/format/libformat.a" "$build/src/store/libstore.a" \
    "$build/src/system/libsystem.a" "$build/src/datetime/libdatetime.a"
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

# What an Open of f would offer: nothing, or a copy and which list it keeps (the bytes before its
# record); the names of the lists to compare with follow.
offered() {
    local copy
    copy=$("$save" --kept "$case_dir/f")
    if [ -z "$copy" ]; then echo ", no copy offered"; return; fi
    local list
    for list in "$@"; do
        if [ "$(stat -c %s "$copy")" -gt "$(stat -c %s "$work/$list")" ] &&
            cmp -s -n "$(stat -c %s "$work/$list")" "$copy" "$work/$list"; then
            echo ", copy offered: the $list list"; return
        fi
    done
    echo ", copy offered: no list known"
}

leftovers() {
    local left
    left=$( (ls -A "$case_dir" | { grep -vx -e f -e g || true; }; ls -A "$XDG_CACHE_HOME/tarvelo" 2>/dev/null) | tr '\n' ' ')
    # The program's cache folder is there only while it holds something.
    if [ -z "$left" ] && [ -d "$XDG_CACHE_HOME/tarvelo" ]; then left='empty cache folder'; fi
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
        state+=$(offered old)
        left=$(ls -A "$case_dir" | { grep -vx -e f -e g || true; } | sed -E 's/\.[a-z0-9]{8}(\.kept)?$/.<8 letters>\1/' | sort | tr '\n' ' ')
        # A later save removes what the killed one left.
        "$save" "$case_dir/f" 300000 2 >/dev/null
        later=$(leftovers)
        key="$state | ${left:-none} | after the next save: $later"
        outcomes[$key]=$((${outcomes[$key]:-0} + 1))
    done
    for key in "${!outcomes[@]}"; do echo "$mode: killed (${outcomes[$key]} of $kills) | $key"; done
    unset outcomes
done

# Kills at each step of an in-place save (30 000 tickets over 20 000), and a second kill of the
# next save (30 001 tickets) after the first left the file damaged or whole with its copy pending.
"$save" "$work/new" 30000 2 >/dev/null
"$save" "$work/second" 30001 3 >/dev/null
steps=("copy:write:1:no" "copy sync:fsync:1:no" "index:rename:1:no" "reserve:fallocate:1:yes"
    "write:write:1:yes" "write, 2nd piece:write:2:yes" "cut:ftruncate:1:yes" "sync:fsync:1:yes"
    "drop:unlink:1:no" "drop index:unlink:2:no")
kill_at() { # step count seed
    local name call nth own
    IFS=: read -r name call nth own <<<"$1"
    local -a environment=(FAULT_CALL="$call" FAULT_NTH="$nth" FAULT_KILL=1)
    if [ "$own" = yes ]; then environment+=(FAULT_FILE="$case_dir/f"); fi
    if env "${environment[@]}" LD_PRELOAD="$work/shim.so" "$save" "$case_dir/f" "$2" "$3" >/dev/null 2>&1; then
        echo "ran to its end"
    else
        echo "killed"
    fi
}
file_state() {
    if cmp -s "$case_dir/f" "$work/old"; then echo old
    elif cmp -s "$case_dir/f" "$work/new"; then echo new
    elif cmp -s "$case_dir/f" "$work/second"; then echo "second new"
    else echo "damaged ($(stat -c %s "$case_dir/f") bytes)"; fi
}
killed_case() { # label first-step [second-step]
    prepare "in place" 20000
    local result
    result=$(kill_at "$2" 30000 2)
    if [ -n "${3:-}" ]; then result+=", then $(kill_at "$3" 30001 3)"; fi
    local state left
    state="$(file_state)$(offered old new)"
    left=$(leftovers | sed -E 's/\.[a-z0-9]{8}(\.kept)?( |$)/.<8 letters>\1\2/g')
    "$save" "$case_dir/f" 30001 3 >/dev/null
    echo "in place: $1 | $result | $state | $left | after the next save: $(file_state), $(leftovers)"
}
for step in "${steps[@]}"; do killed_case "killed at ${step%%:*}" "$step"; done
for first in "${steps[@]:3:5}"; do
    for step in "${steps[@]}"; do
        killed_case "killed at ${first%%:*}, then at ${step%%:*}" "$first" "$step"
    done
done

# Another user plants names of every form at the hidden and kept names beside a file in a shared
# folder (1777) before its owner, a third user, saves it; and a path of 4089 bytes.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    as() { setpriv --reuid="$1" --regid="$1" --clear-groups -- "${@:2}"; }
    for kind in file link folder fifo; do
        for mode in "replaced" "in place"; do
            shared="$work/shared"
            rm -rf "$shared" "$work/cache-65533"
            mkdir -m 1777 "$shared"
            mkdir -m 700 "$work/cache-65533" && chown 65533:65533 "$work/cache-65533"
            chmod 755 "$work"
            "$save" "$shared/f" 100 1 >/dev/null
            chown 65533:65533 "$shared/f"
            if [ "$mode" = "in place" ]; then ln "$shared/f" "$shared/g"; fi
            id=$(printf '%x-%x' "$(stat -c %d "$shared/f")" "$(stat -c %i "$shared/f")")
            names=(".f.kept-$id" .f.aaaaaaaa .f.zzzzzzzz .f.aaaaaaaa.kept .f.zzzzzzzz.kept)
            for name in "${names[@]}"; do
                case $kind in
                file) as 65534 sh -c 'echo x >"$1"' _ "$shared/$name" ;;
                link) as 65534 ln -s /etc/hostname "$shared/$name" ;;
                folder) as 65534 mkdir "$shared/$name" ;;
                fifo) as 65534 mkfifo "$shared/$name" ;;
                esac
            done
            result=$(XDG_CACHE_HOME="$work/cache-65533" as 65533 "$save" "$shared/f" 200 2 || true)
            left=$({ ls -A "$shared"; ls -A "$work/cache-65533/tarvelo" 2>/dev/null || true; } | { grep -vx -e f -e g || true; } | { grep -v -F -x -f <(printf '%s\n' "${names[@]}") || true; } | tr '\n' ' ')
            still=0
            for name in "${names[@]}"; do
                if [ -e "$shared/$name" ] || [ -L "$shared/$name" ]; then still=$((still + 1)); fi
            done
            echo "$mode: $kind planted at ${#names[@]} names in a 1777 folder | $result | $(stat -c %s "$shared/f") bytes, owner $(stat -c %u "$shared/f") | $still planted names still there, other leftovers: ${left:-none}"
        done
    done
fi
long="$work/long"
mkdir -p "$long"
# Folders of up to 200 bytes down to 4087 bytes, so that "/t" makes 4089.
while [ $((4087 - ${#long})) -gt 0 ]; do
    left=$((4087 - ${#long}))
    part=$((left - 1))
    if [ $part -gt 200 ]; then part=200; fi
    if [ $((left - part - 1)) -eq 1 ]; then part=$((part - 1)); fi
    long+="/$(printf 'd%.0s' $(seq $part))"
    mkdir "$long"
done
for mode in "new file" "replaced" "in place"; do
    rm -f "$long/t" "$long/u"
    if [ "$mode" != "new file" ]; then "$save" "$long/t" 10 1 >/dev/null; fi
    if [ "$mode" = "in place" ]; then ln "$long/t" "$long/u"; fi
    result=$("$save" "$long/t" 20 2 || true)
    left=$({ ls -A "$long"; ls -A "$XDG_CACHE_HOME/tarvelo" 2>/dev/null || true; } | { grep -vx -e t -e u || true; } | tr '\n' ' ')
    echo "$mode: a path of $(printf %s "$long/t" | wc -c) bytes, a name of 1 byte | $result | $(stat -c %s "$long/t") bytes | ${left:-none}"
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
