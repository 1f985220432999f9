#!/bin/bash
# The conversions beside their floors, in one run: iconv of the same bytes (the table's UTF-8 to
# the code page for the import, back for the export) and cp, then --export-csv and --import-csv,
# on realistic and synthetic lists. Medians of RUNS runs; peak memory from /usr/bin/time -v
# beside the list's own memory (resident memory with the list loaded less without it, as
# conversion_tickets measures it).
#     bash bench/conversions/conversions.sh [COUNT] [RUNS] [BUILD]
set -euo pipefail
count=${1:-1000000}
runs=${2:-5}
build=${3:-build/default}
program=${PROGRAM:-$build/src/app/tarvelo} # PROGRAM: another build of the program, to compare
maker=$build/bench/conversions/conversion_tickets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

seconds() { # the wall time of a command, in seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
timed() { # median of `runs` runs of a command
    for ((i = 0; i < runs; ++i)); do seconds "$@"; done | median
}
peak_mb() { # the peak resident memory of a command, in MB
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ {printf "%.1f", $6 / 1024}'
}

for kind in realistic synthetic; do
    tickets=$work/$kind.txt
    list=$("$maker" "$kind" "$count" "$tickets")
    "$program" --export-csv "$tickets" "$work/$kind.csv"
    tail -c +4 "$work/$kind.csv" >"$work/$kind.utf8" # iconv takes no byte order mark
    iconv -f utf-8 -t cp1251 "$work/$kind.utf8" >"$work/$kind.cp1251"
    to_code_page=$(timed sh -c "iconv -f utf-8 -t cp1251 '$work/$kind.utf8' >'$work/x'")
    to_utf8=$(timed sh -c "iconv -f cp1251 -t utf-8 '$work/$kind.cp1251' >'$work/x'")
    copy=$(timed cp "$work/$kind.csv" "$work/x")
    export=$(timed "$program" --export-csv "$tickets" "$work/out.csv")
    import=$(timed "$program" --import-csv "$work/$kind.csv" "$work/back.txt")
    export_peak=$(peak_mb "$program" --export-csv "$tickets" "$work/out.csv")
    import_peak=$(peak_mb "$program" --import-csv "$work/$kind.csv" "$work/back.txt")
    list_mb=$(echo "scale=1; $list / 1048576" | bc)
    echo "$kind, $count tickets: ticket file $(($(stat -c %s "$tickets") / 1048576)) MB," \
        "table $(($(stat -c %s "$work/$kind.csv") / 1048576)) MB, list $list_mb MB"
    printf '  iconv utf-8 to cp1251 %.3f s, cp1251 to utf-8 %.3f s, cp %.3f s\n' \
        "$to_code_page" "$to_utf8" "$copy"
    printf '  export %.3f s = %.2fx iconv (%.0fx cp), peak %s MB = %.2fx the list\n' \
        "$export" "$(echo "$export / $to_utf8" | bc -l)" "$(echo "$export / $copy" | bc -l)" \
        "$export_peak" "$(echo "$export_peak / $list_mb" | bc -l)"
    printf '  import %.3f s = %.2fx iconv (%.0fx cp), peak %s MB = %.2fx the list\n' \
        "$import" "$(echo "$import / $to_code_page" | bc -l)" "$(echo "$import / $copy" | bc -l)" \
        "$import_peak" "$(echo "$import_peak / $list_mb" | bc -l)"
done
