#!/usr/bin/env bash
# Peak memory of the command line tool against its budget, on the shapes of file that cost
# most a line or a byte: each shape as a file and as a pipe, under -S 16M, -S 256M and the
# default, then the default under a 600 MB control group and under `ulimit -v 600000`.
# Usage: bench/memory_budget.sh --build DIR [--data DIR] [--out FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
. "$here/common.sh"

build=""
data=${TMPDIR:-/tmp}/lintwin-memory-budget
out=""
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --data) data=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        *) die "unknown argument $1" ;;
    esac
done
[ -n "$build" ] || die "usage: $bench_script --build DIR [--data DIR] [--out FILE]"
locate_tools "$build"
require_built "$cli" "$generator"
require_commands /usr/bin/time=time awk
mkdir -p "$data"

shape() {  # name, then the command that writes it to standard output
    local file=$data/$1.txt
    shift
    [ -s "$file" ] || { "$@" > "$file.part" && mv "$file.part" "$file"; }
}
shape empty-lines sh -c 'head -c 300000000 /dev/zero | tr "\0" "\n"'
shape one-byte-lines "$generator" --output - --lines 100000000 --mode drawn --symbols 10 --length 1-1
shape short-lines "$generator" --output - --lines 40000000 --mode drawn --symbols 10 --length 1-5
shape folding-longer awk 'BEGIN { for (i = 0; i < 2000000; i++) { s = ""; for (j = 0; j <= i % 50; j++) s = s "\316\220"; print s } }'
shape two-1g-lines sh -c 'head -c 1100000000 /dev/zero | tr "\0" a; echo; head -c 1100000000 /dev/zero | tr "\0" b; echo'
shape reference "$generator" --output - --lines 10000000

# Peak resident memory in MB, then how the run ended: a count, a message, or the signal.
measure() {  # how (file or pipe), file, then the tool's options
    local how=$1 file=$2 status
    shift 2
    local options=("$@")
    [ "$(basename "$file")" = folding-longer.txt ] && options+=(--ignore-case)
    if [ "$how" = pipe ]; then
        status=0
        # shellcheck disable=SC2016  # sh expands the file and the command given after it
        /usr/bin/time -f '%M' -o "$data/time" sh -c 'cat "$0" | "$@"' "$file" "$cli" "${options[@]}" \
            > /dev/null 2> "$data/err" || status=$?
    else
        status=0
        /usr/bin/time -f '%M' -o "$data/time" "$cli" "${options[@]}" "$file" \
            > /dev/null 2> "$data/err" || status=$?
    fi
    local peak ending
    peak=$(( $(grep -E '^[0-9]+$' "$data/time" | tail -1) / 1024 ))
    ending=$(grep -v '^Command' "$data/err" | tail -1 | sed 's/^lintwin-zaru-cli: [^:]*: //' | cut -c1-60)
    [ "$status" -gt 128 ] && ending="killed by signal $((status - 128))"
    printf '%s MB (%s)' "$peak" "$ending"
}

in_control_group() {  # runs its arguments in a memory control group of 600 MB, if one can be made
    local group
    if [ -w /sys/fs/cgroup/cgroup.subtree_control ] && grep -qw memory /sys/fs/cgroup/cgroup.controllers; then
        group=/sys/fs/cgroup/lintwin-bench
        mkdir -p "$group" && echo 600M > "$group/memory.max"
    elif [ -d /sys/fs/cgroup/memory ] && [ -w /sys/fs/cgroup/memory ]; then
        group=/sys/fs/cgroup/memory/lintwin-bench
        mkdir -p "$group" && echo $((600 << 20)) > "$group/memory.limit_in_bytes"
    else
        echo "no control group"
        return
    fi
    sh -c 'echo $$ > "$0/cgroup.procs" && exec "$@"' "$group" bash -c "$(declare -f measure); $(declare -p cli data); measure \"\$@\"" _ "$@"
}

{
    echo "| shape | as | -S 16M | -S 256M | default | 600 MB control group | ulimit -v 600000 |"
    echo "|---|---|---|---|---|---|---|"
    for name in empty-lines one-byte-lines short-lines folding-longer two-1g-lines reference; do
        file=$data/$name.txt
        for how in file pipe; do
            printf '| %s (%s MB) | %s | %s | %s | %s | %s | %s |\n' "$name" "$(( $(stat -c %s "$file") >> 20 ))" "$how" \
                "$(measure "$how" "$file" -S 16M)" "$(measure "$how" "$file" -S 256M)" \
                "$(measure "$how" "$file")" "$(in_control_group "$how" "$file")" \
                "$( (ulimit -v 600000; measure "$how" "$file") )"
        done
    done
    printf '\nThe program alone (an empty file): %s\n' "$(: > "$data/nothing.txt"; measure file "$data/nothing.txt")"
} | tee "${out:-/dev/null}"
