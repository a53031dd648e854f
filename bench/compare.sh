#!/usr/bin/env bash
# Times the command line tool against LC_ALL=C sort | uniq -D, an awk program with the same
# output, and a bare read() + memchr line count (the floor), side by side in one hyperfine
# run per file; then measures the tool's peak memory. Builds nothing: build first.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.sh"
root=$(dirname "$here")
build="$root/build/release"
cli=""
runs=5
warmup=1
awk_command="awk"
check=no
update_readme=no

usage() {
    cat <<USAGE
Usage: bench/compare.sh [options] [CLI]

  CLI              the lintwin-zaru-cli to time (default: BUILD/src/cli/lintwin-zaru-cli)
  --build DIR      build folder holding the tool and bench/ (default: build/release)
  --runs N         timed runs of every command (default: $runs)
  --warmup N       untimed runs first (default: $warmup)
  --awk PROGRAM    the awk to run bench/grouped_lines.awk with (default: awk)
  --check          first make sure the tool and the awk program print the same
  --update-readme  write the results table into bench/README.md
USAGE
}

while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$(cd "${2:?--build needs a folder}" && pwd); shift ;;
        --runs) runs=${2:?--runs needs a number}; shift ;;
        --warmup) warmup=${2:?--warmup needs a number}; shift ;;
        --awk) awk_command=${2:?--awk needs a program}; shift ;;
        --check) check=yes ;;
        --update-readme) update_readme=yes ;;
        -h | --help) usage; exit 0 ;;
        -*) usage >&2; die "unknown option $1" ;;
        *) [ -z "$cli" ] || die "only one CLI can be given"; cli=$1 ;;
    esac
    shift
done

locate_tools "$build" "$cli"
require_built "$cli" "$generator" "$floor"
install_missing hyperfine /usr/bin/time=time jq
command -v "$awk_command" > /dev/null || die "no $awk_command found"

data="$here/data"
results="$here/results"
mkdir -p "$data" "$results"

make_file lines-10m-dup30.txt --lines 10000000 --duplicates 0.3 --length 30-50 --ending lf --seed 1
make_file lines-1m-unique.txt --lines 1000000 --mode unique --length 30-50 --ending lf --seed 1
make_file lines-1m-identical.txt --lines 1000000 --mode identical --length 30-50 --ending lf --seed 1
# Lines made to collide under the scan's former unkeyed hash, and random lines of their shape.
make_file lines-160k-former-collisions.txt --lines 160000 --mode former-hash-collisions --ending lf --seed 1
make_file lines-160k-unique16.txt --lines 160000 --mode unique --length 16 --ending lf --seed 1

rows=()
for name in lines-10m-dup30.txt lines-1m-unique.txt lines-1m-identical.txt \
    lines-160k-former-collisions.txt lines-160k-unique16.txt; do
    file="$data/$name"
    base=${name%.txt}
    lines=$("$floor" "$file")
    bytes=$(stat -c %s "$file")
    cat "$file" > /dev/null  # into the page cache
    echo
    echo "== $name: $lines lines, $bytes bytes"

    if [ "$check" = yes ]; then
        cmp <("$cli" "$file" 2> /dev/null || true) \
            <("$awk_command" -f "$here/grouped_lines.awk" "$file") ||
            die "the tool and the awk program disagree on $name"
        echo "The tool and the awk program print the same."
    fi

    # The tool exits with 1 when it finds no duplicates; that is a result, not a failure.
    hyperfine --warmup "$warmup" --runs "$runs" \
        --export-json "$results/$base.json" --export-markdown "$results/$base.md" \
        -n cli "$(q "$cli") $(q "$file") > /dev/null || [ \$? -eq 1 ]" \
        -n 'sort | uniq -D' "LC_ALL=C sort $(q "$file") | uniq -D > /dev/null" \
        -n awk "$(q "$awk_command") -f $(q "$here/grouped_lines.awk") $(q "$file") > /dev/null" \
        -n floor "$(q "$floor") $(q "$file") > /dev/null"

    json="$results/$base.json"
    cliTime=$(median "$json" cli)
    sortTime=$(median "$json" 'sort | uniq -D')
    awkTime=$(median "$json" awk)
    floorTime=$(median "$json" floor)

    /usr/bin/time -v "$cli" "$file" > /dev/null 2> "$results/$base.time" || true
    peakKb=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$results/$base.time")

    row=$(awk -v name="$name" -v lines="$lines" -v bytes="$bytes" -v cli="$cliTime" \
        -v sort="$sortTime" -v awkT="$awkTime" -v floor="$floorTime" -v peak="$peakKb" 'BEGIN {
        mb = 1000 * 1000
        budget = bytes + 40 * lines
        printf "| %s | %d | %.0f MB | %.3f s | %.3f s | %.2f s | %.3f s | %.1f× | %.1f× | %.0f MB | %.0f MB |",
            name, lines, bytes / mb, cli, sort, awkT, floor, sort / cli, cli / floor,
            peak * 1024 / mb, budget / mb
    }')
    rows+=("$row")
    awk -v cli="$cliTime" -v sort="$sortTime" -v floor="$floorTime" -v peak="$peakKb" \
        -v budget="$((bytes + 40 * lines))" 'BEGIN {
        printf "medians: cli %.3f s, sort | uniq -D %.3f s, floor %.3f s\n", cli, sort, floor
        printf "cli is %.1f times faster than sort | uniq -D, %.1f times the floor\n",
            sort / cli, cli / floor
        printf "cli peak memory %.0f MB against file + 40 B/line = %.0f MB\n",
            peak * 1024 / 1e6, budget / 1e6
    }'
done

cores=$(nproc)
load=$(cut -d' ' -f1 /proc/loadavg)  # other work on a shared machine slows every column
cpu=$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)
commit=$(git -C "$root" rev-parse --short HEAD 2> /dev/null || echo unknown)  # of the tree, not the build
summary="$results/summary.md"
{
    echo "Measured $(date -u +%Y-%m-%d) on $cores cores ($cpu, load average $load), commit $commit, file in page cache,"
    echo "medians of $runs runs after $warmup warm-up, awk is $("$awk_command" --version 2> /dev/null | head -n 1 | cut -d, -f1 || echo "$awk_command")."
    echo
    echo "| file | lines | size | cli | sort \\| uniq -D | awk | floor | sort÷cli | cli÷floor | cli peak memory | file + 40 B/line |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    printf '%s\n' "${rows[@]}"
} > "$summary"
echo
echo "nproc: $cores"
echo
cat "$summary"

if [ "$update_readme" = yes ]; then
    fill_readme "$here/README.md" results "$summary"
fi
