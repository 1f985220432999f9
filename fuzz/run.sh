#!/usr/bin/env bash
# Builds the fuzz targets and shares the given number of seconds (60 by default) among them, each
# over the seed ticket files; the table import over the seed tables as well.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz ${TARVELO_WERROR:+-DTARVELO_WERROR=$TARVELO_WERROR} >/dev/null
cmake --build --preset fuzz
targets=()
for target in build/fuzz/fuzz/*; do
    [ -x "$target" ] && [ -f "$target" ] && targets+=("$target")
done
share=$(( seconds / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1
for target in "${targets[@]}"; do
    name=$(basename "$target")
    work=build/fuzz/corpus-$name
    mkdir -p "$work"
    seeds=(fuzz/corpus/ticket_files)
    [ "$name" = fuzz_csv_import ] && seeds+=(fuzz/corpus/csv_tables)
    echo "fuzzing $name for ${share}s"
    "$target" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$work" "${seeds[@]}"
done
