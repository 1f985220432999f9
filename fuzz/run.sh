#!/usr/bin/env bash
# Builds the fuzz targets and runs each for the given number of seconds over the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for target in build/fuzz/fuzz/*; do
    [ -x "$target" ] && [ -f "$target" ] || continue
    name=$(basename "$target")
    work=build/fuzz/corpus-$name
    mkdir -p "$work"
    seeds=fuzz/corpus/$name
    echo "fuzzing $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$work" $( [ -d "$seeds" ] && echo "$seeds" )
done
