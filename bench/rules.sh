#!/usr/bin/env bash
# Times every rule of removal, --adjacent and --repeated against the command line tool's
# default listing on the 10M reference file, side by side in one hyperfine run. Builds
# nothing: build first.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.sh"
build="$here/../build/release"
runs=5
update_readme=no

while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$(cd "${2:?--build needs a folder}" && pwd); shift ;;
        --runs) runs=${2:?--runs needs a number}; shift ;;
        --update-readme) update_readme=yes ;;
        *) echo "Usage: bench/rules.sh [--build DIR] [--runs N] [--update-readme]" >&2; exit 2 ;;
    esac
    shift
done

locate_tools "$build"
require_built "$cli" "$generator"
require_commands hyperfine jq
data="$here/data"
mkdir -p "$data"
# The same file as compare.sh makes.
make_file lines-10m-dup30.txt --lines 10000000 --duplicates 0.3 --length 30-50 --ending lf --seed 1
file="$data/lines-10m-dup30.txt"
cat "$file" > /dev/null  # into the page cache

names=(listing without-repeats keep-last only-once adjacent-copy adjacent repeated)
options=("" --without-repeats --keep-last --only-once "--adjacent --without-repeats" --adjacent -d)
commands=()
for i in "${!names[@]}"; do
    # shellcheck disable=SC2086  # an option may be two words
    commands+=(-n "${names[$i]}" "$(q "$cli") ${options[$i]} $(q "$file") > /dev/null")
done
json="$here/results/rules-10m-dup30.json"
# A file without runs ends --adjacent with status 1, which is no failure.
hyperfine --warmup 1 --runs "$runs" --ignore-failure --export-json "$json" \
    --export-markdown "$here/results/rules-10m-dup30.md" "${commands[@]}"

# Runs are rare in the reference file: short lines of few characters give many.
make_file lines-10m-drawn-runs.txt --lines 10000000 --mode drawn --symbols 3 --length 2-2 --seed 1
runs_file="$data/lines-10m-drawn-runs.txt"
cat "$runs_file" > /dev/null
runs_json="$here/results/rules-10m-drawn-runs.json"
hyperfine --warmup 1 --runs "$runs" --export-json "$runs_json" \
    -n listing "$(q "$cli") $(q "$runs_file") > /dev/null" \
    -n adjacent "$(q "$cli") --adjacent $(q "$runs_file") > /dev/null" \
    -n adjacent-count "$(q "$cli") --adjacent --count $(q "$runs_file") > /dev/null"

listing=$(median "$json" listing)
table=$(
    printf 'Measured %s on %s cores, commit %s, file in page cache, medians of the runs after\n' \
        "$(date +%F)" "$(nproc)" "$(git -C "$here" rev-parse --short HEAD)"
    printf '1 warm-up.\n\n| command | median | ÷listing |\n|---|---:|---:|\n'
    for i in "${!names[@]}"; do
        awk -v name="${options[$i]:-(listing)}" -v t="$(median "$json" "${names[$i]}")" \
            -v listing="$listing" 'BEGIN { printf "| `%s` | %.3f s | %.2f× |\n", name, t, t / listing }'
    done
    printf '\nOn lines-10m-drawn-runs.txt (2-character lines of 3 symbols, so runs are many):\n\n'
    printf '| command | median | ÷listing |\n|---|---:|---:|\n'
    runs_listing=$(median "$runs_json" listing)
    for name in listing adjacent adjacent-count; do
        awk -v name="$name" -v t="$(median "$runs_json" "$name")" -v listing="$runs_listing" \
            'BEGIN { sub(/-count/, " --count", name); if (name != "listing") name = "--" name
                     else name = "(listing)"
                     printf "| `%s` | %.3f s | %.2f× |\n", name, t, t / listing }'
    done
)
echo
echo "$table"
if [ "$update_readme" = yes ]; then
    readme="$here/README.md"
    awk -v table="$table" '
        /<!-- rules:begin -->/ { print; print table; skip = 1; next }
        /<!-- rules:end -->/ { skip = 0 }
        !skip { print }' "$readme" > "$readme.new"
    mv "$readme.new" "$readme"
fi
