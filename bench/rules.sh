#!/usr/bin/env bash
# Times every option that takes its own path (--count, every rule of removal, --adjacent,
# --repeated and the formats) against the command line tool's default listing on the 10M
# reference file, side by side in one hyperfine run for each set of cores. Builds nothing:
# build first.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.sh"
build="$here/../build/release"
runs=5
cores=(0-11 "4,5")  # taskset core lists: the second is two cores
update_readme=no

while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$(cd "${2:?--build needs a folder}" && pwd); shift ;;
        --runs) runs=${2:?--runs needs a number}; shift ;;
        --cores) read -r -a cores <<< "${2:?--cores needs CPU lists}"; shift ;;
        --update-readme) update_readme=yes ;;
        *) echo "Usage: bench/rules.sh [--build DIR] [--runs N] [--cores 'LIST...'] [--update-readme]" >&2
           exit 2 ;;
    esac
    shift
done

locate_tools "$build"
require_built "$cli" "$generator"
require_commands hyperfine jq taskset
data="$here/data"
mkdir -p "$data"
# The same file as compare.sh makes.
make_file lines-10m-dup30.txt --lines 10000000 --duplicates 0.3 --length 30-50 --ending lf --seed 1
file="$data/lines-10m-dup30.txt"
# Runs are rare in the reference file: short lines of few characters give many.
make_file lines-10m-drawn-runs.txt --lines 10000000 --mode drawn --symbols 3 --length 2-2 --seed 1
runs_file="$data/lines-10m-drawn-runs.txt"
cat "$file" "$runs_file" > /dev/null  # into the page cache

options=("" --count --without-repeats --keep-last --only-once "--adjacent --without-repeats"
         -d --format=grep --format=json --format=csv "--count --format=csv")
runs_options=("" --adjacent "--adjacent --count")

# Times the options given on file ON pinned to the cores SET, into JSON; each command is
# named by its options.
time_options() {
    local json=$1 set=$2 on=$3
    shift 3
    local commands=() option
    for option in "$@"; do
        # shellcheck disable=SC2086  # an option may be two words
        commands+=("--command-name=${option:-(listing)}"
                   "taskset -c $set $(q "$cli") $option $(q "$on")")
    done
    # A file without runs ends --adjacent with status 1, which is no failure.
    hyperfine -N --warmup 1 --runs "$runs" --ignore-failure --output=null \
        --export-json "$json" "${commands[@]}" > /dev/null
}

# One row an option: the median and the ratio to the listing on each set of cores.
rows() {
    local name=$1
    shift
    local option row json listing set
    for option in "$@"; do
        row="| \`${option:-(listing)}\` |"
        for set in "${cores[@]}"; do
            json="$here/results/rules-$name-cores-${set//,/+}.json"
            listing=$(median "$json" "(listing)")
            row+=$(awk -v t="$(median "$json" "${option:-(listing)}")" -v l="$listing" \
                'BEGIN { printf " %.3f s | %.2f× |", t, t / l }')
        done
        echo "$row"
    done
}

heading() {
    printf '| command |'
    local set
    for set in "${cores[@]}"; do printf ' cores %s | ÷listing |' "$set"; done
    printf '\n|---|'
    for _ in "${cores[@]}"; do printf -- '---:|---:|'; done
    printf '\n'
}

for set in "${cores[@]}"; do
    time_options "$here/results/rules-10m-dup30-cores-${set//,/+}.json" "$set" "$file" \
        "${options[@]}"
    time_options "$here/results/rules-10m-drawn-runs-cores-${set//,/+}.json" "$set" \
        "$runs_file" "${runs_options[@]}"
done

table=$(
    printf 'Measured %s on %s cores, pinned with taskset, commit %s, load average %s at the\n' \
        "$(date +%F)" "$(nproc)" "$(git -C "$here" rev-parse --short HEAD)" \
        "$(cut -d' ' -f1 /proc/loadavg)"
    printf 'end, file in page cache, medians of %s runs after 1 warm-up.\n\n' "$runs"
    heading
    rows 10m-dup30 "${options[@]}"
    printf '\nOn lines-10m-drawn-runs.txt (2-character lines of 3 symbols, so runs are many):\n\n'
    heading
    rows 10m-drawn-runs "${runs_options[@]}"
)
echo "$table"
if [ "$update_readme" = yes ]; then
    readme="$here/README.md"
    awk -v table="$table" '
        /<!-- rules:begin -->/ { print; print table; skip = 1; next }
        /<!-- rules:end -->/ { skip = 0 }
        !skip { print }' "$readme" > "$readme.new"
    mv "$readme.new" "$readme"
fi
