#!/usr/bin/env bash
# Times the command line tool on a file larger than its memory budget against
# LC_ALL=C sort -S with the same budget | uniq -D, side by side in one hyperfine run, with
# each one's peak memory; then a pipe against the same file named. Builds nothing.
#
#   bench/large_file.sh [--build DIR] [--lines N] [--memory SIZE] [--runs N]
#
# The large file (100,000,000 lines of the reference shape, about 4 GB) is generated into
# bench/data/ and deleted at the end; the 10M reference file is kept for compare.sh.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.sh"
root=$(dirname "$here")
build="$root/build/release"
lines=100000000
memory=512M
runs=1
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$(cd "${2:?--build needs a folder}" && pwd); shift ;;
        --lines) lines=${2:?--lines needs a number}; shift ;;
        --memory) memory=${2:?--memory needs a size}; shift ;;
        --runs) runs=${2:?--runs needs a number}; shift ;;
        *) die "unknown argument $1" ;;
    esac
    shift
done
locate_tools "$build"
require_built "$cli" "$generator"
require_commands hyperfine jq /usr/bin/time=time

data=$here/data
results=$here/results
mkdir -p "$data" "$results"
large=$data/lines-$((lines / 1000000))m-dup30.txt
reference=$data/lines-10m-dup30.txt
trap 'rm -f "$large"' EXIT
"$generator" --output "$large" --lines "$lines" >/dev/null
[ -f "$reference" ] || "$generator" --output "$reference" --lines 10000000 >/dev/null

name=$(basename "$large" .txt)
cat "$large" >/dev/null
hyperfine --runs "$runs" --style basic \
    --export-json "$results/$name-spilled.json" --export-markdown "$results/$name-spilled.md" \
    -n "lintwin-zaru-cli -S $memory" "$cli -S $memory $large >/dev/null 2>&1" \
    -n "sort -S $memory | uniq -D" "LC_ALL=C sort -S $memory $large | LC_ALL=C uniq -D >/dev/null"
peak() {
    /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -n 1
}
tool_peak=$(peak "exec $cli -S $memory $large 2>/dev/null")
sort_peak=$(peak "LC_ALL=C exec sort -S $memory $large")

cat "$reference" >/dev/null
hyperfine --runs 5 --warmup 1 --style basic \
    --export-json "$results/pipe-vs-file.json" --export-markdown "$results/pipe-vs-file.md" \
    -n "lintwin-zaru-cli FILE" "$cli $reference >/dev/null 2>&1" \
    -n "cat FILE | lintwin-zaru-cli" "cat $reference | $cli >/dev/null 2>&1"

median() { jq -r ".results[$2].median" "$1"; }
spill_tool=$(median "$results/$name-spilled.json" 0)
spill_sort=$(median "$results/$name-spilled.json" 1)
file_time=$(median "$results/pipe-vs-file.json" 0)
pipe_time=$(median "$results/pipe-vs-file.json" 1)
# shellcheck disable=SC2016  # the backticks are the table's code spans, not commands
{
    echo "Measured $(date +%F) on $(nproc) cores, commit $(git -C "$root" rev-parse --short HEAD), load $(cut -d' ' -f1-3 /proc/loadavg)."
    echo
    echo "| file | command | time | peak memory |"
    echo "|---|---|---:|---:|"
    printf '| %s | `lintwin-zaru-cli -S %s` | %.1f s | %d MB |\n' "$name" "$memory" "$spill_tool" $((tool_peak / 1024))
    printf '| %s | `LC_ALL=C sort -S %s \\| uniq -D` | %.1f s | %d MB (sort) |\n' "$name" "$memory" "$spill_sort" $((sort_peak / 1024))
    printf '| lines-10m-dup30 | `lintwin-zaru-cli FILE` | %.3f s | |\n' "$file_time"
    printf '| lines-10m-dup30 | `cat FILE \\| lintwin-zaru-cli` | %.3f s | |\n' "$pipe_time"
    echo
    awk -v t="$spill_tool" -v s="$spill_sort" -v f="$file_time" -v p="$pipe_time" 'BEGIN {
        printf "sort ÷ tool: %.1f×; pipe ÷ file: %.2f×\n", s / t, p / f }'
} | tee "$results/large-file.md"
