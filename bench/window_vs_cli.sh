#!/usr/bin/env bash
# Times loading and scanning a file in the window (window-bench) against the command line
# tool's whole run on it, in alternating rounds so that both see the same load on the
# machine, and prints each round's ratio, the median ratio and the longest event loop gap.
# Builds nothing: build first, with the window (cmake --preset release).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.sh"
build="$here/../build/release"
rounds=7
cores=""
file=""

while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$(cd "${2:?--build needs a folder}" && pwd); shift ;;
        --rounds) rounds=${2:?--rounds needs a number}; shift ;;
        --cores) cores=${2:?--cores needs a CPU list for taskset, e.g. 0-3}; shift ;;
        --file) file=${2:?--file needs a path}; shift ;;
        *) echo "Usage: bench/window_vs_cli.sh [--build DIR] [--rounds N] [--cores LIST] [--file FILE]" >&2; exit 2 ;;
    esac
    shift
done

locate_tools "$build"
window=$build/bench/ui/window-bench
require_built "$cli" "$window" "$generator"
if [ -z "$file" ]; then
    data="$here/data"
    mkdir -p "$data"
    # The same file as compare.sh makes.
    make_file lines-10m-dup30.txt --lines 10000000 --duplicates 0.3 --length 30-50 --ending lf --seed 1
    file="$data/lines-10m-dup30.txt"
fi
cat "$file" > /dev/null  # into the page cache
run=()
[ -n "$cores" ] && run=(taskset -c "$cores")

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

echo "file $file, ${cores:+CPUs $cores of }$(nproc) cores, commit $(git -C "$here" rev-parse --short HEAD)"
results=""
for round in $(seq "$rounds"); do
    start=$(milliseconds)
    "${run[@]}" "$cli" "$file" > /dev/null 2>&1
    cliMs=$(($(milliseconds) - start))
    # window-bench prints seconds per command and the longest gap of the whole run.
    line=$(QT_QPA_PLATFORM=offscreen "${run[@]}" "$window" --file "$file" --stop-after "" 2> /dev/null |
        awk -v cli="$cliMs" '
            $1 == "load" { load = $2 * 1000 } $1 == "scan" { scan = $2 * 1000 }
            /^longest gap/ { gap = $3 }
            END { printf "%.3f %d %d %d %s", (load + scan) / cli, cli, load, scan, gap }')
    read -r ratio cliTime load scan gap <<< "$line"
    printf "round %d: cli %d ms, window load %d + scan %d ms = %.2f× the cli, longest gap %s ms\n" \
        "$round" "$cliTime" "$load" "$scan" "$ratio" "$gap"
    results+="$ratio $gap"$'\n'
done
printf '%s' "$results" | sort -n | awk '{ ratio[NR] = $1; if ($2 > gap) gap = $2 }
    END { m = NR % 2 ? ratio[(NR + 1) / 2] : (ratio[NR / 2] + ratio[NR / 2 + 1]) / 2
          printf "median window÷cli %.2f× (goal at most 1.3×), longest gap %s ms (goal under 50 ms)\n", m, gap }'
