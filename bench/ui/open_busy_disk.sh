#!/usr/bin/env bash
# An Open through the file dialog beside the store's own load of the same file, while another
# program keeps the disk busy with synced writes: a busy disk is where any sync the Open does not
# need shows. Realistic tickets; the two alternate; medians, ranges and their ratio.
#   bench/ui/open_busy_disk.sh [BUILD-FOLDER] [TICKETS] [RUNS] [FOLDER]
#   (default build/default, 1000000 tickets, 5 runs, $TMPDIR or /tmp; FOLDER is where the ticket
#   file lies and the busy writer writes: put it on the disk to measure; BUSY=0 leaves the disk
#   quiet, for comparison)
set -euo pipefail
build=$(realpath "${1:-build/default}")
tickets=${2:-1000000}
runs=${3:-5}
folder=${4:-${TMPDIR:-/tmp}}
busy=
work=
# The ticket file and the busy writer's file take 74 MB: gone on every exit, an interrupted or
# ended (TERM, HUP) run's too (the writer's dd first, or it would write on into the removed folder).
cleanup() {
    if [ -n "$busy" ]; then
        local writers
        writers=$(ps -o pid= --ppid "$busy" 2>/dev/null || true)
        kill "$busy" $writers 2>/dev/null || true
        wait "$busy" 2>/dev/null || true
    fi
    if [ -n "$work" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
work=$(mktemp -d "$folder/tarvelo-open.XXXXXX")
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=UTC
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$build/bench/conversions/conversion_tickets" realistic "$tickets" "$work/tickets.txt" >/dev/null
# Another program writing 16 MB at a time, each synced, for as long as the measurement runs.
if [ "${BUSY:-1}" != 0 ]; then
    (while :; do dd if=/dev/zero of="$work/busy" bs=1M count=16 conv=fsync status=none; done) &
    busy=$!
fi

bench=$build/bench/ui/window_bench
loads=()
opens=()
for _ in $(seq "$runs"); do
    loads+=("$("$bench" --load "$work/tickets.txt" 2>/dev/null | cut -d' ' -f1)")
    opens+=("$("$bench" --open-only "$work/tickets.txt" 2>/dev/null)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
range() { printf '%s\n' "$@" | sort -g | awk 'NR==1{lo=$1} {hi=$1} END {print lo "-" hi}'; }
load=$(median "${loads[@]}")
open=$(median "${opens[@]}")
echo "store's own load: $load ms ($(range "${loads[@]}"))"
echo "open through the dialog: $open ms ($(range "${opens[@]}"))"
awk -v o="$open" -v l="$load" 'BEGIN {printf "open over the load: %.2f x (medians)\n", o / l}'
# Each Open beside the load run just before it: the machine's drifts (other work, the state of its
# free memory) touch both alike.
pairs=()
for i in "${!opens[@]}"; do
    pairs+=("$(awk -v o="${opens[$i]}" -v l="${loads[$i]}" 'BEGIN {printf "%.2f", o / l}')")
done
echo "each open over the load before it: $(median "${pairs[@]}") x median ($(range "${pairs[@]}"))"
settings=$(find "$XDG_CONFIG_HOME" "$HOME" -type f | wc -l)
echo "files left in the user's settings folders: $settings"
