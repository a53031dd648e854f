#!/usr/bin/env bash
# Times the command line tool's --unique against its default listing and against
# awk '!seen[$0]++' on the 10M reference file, side by side in one hyperfine run, after
# checking that --unique and awk print the same bytes. Builds nothing: build first.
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
        *) echo "Usage: bench/unique.sh [--build DIR] [--runs N] [--update-readme]" >&2; exit 2 ;;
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

# The file has no empty lines, so that awk's rule and the tool's give the same bytes.
cmp <("$cli" --unique "$file" 2> /dev/null) <(awk '!seen[$0]++' "$file") ||
    { echo "unique.sh: --unique and awk disagree" >&2; exit 1; }
echo "--unique and awk '!seen[\$0]++' print the same bytes."

json="$here/results/unique-10m-dup30.json"
hyperfine --warmup 1 --runs "$runs" --export-json "$json" \
    --export-markdown "$here/results/unique-10m-dup30.md" \
    -n listing "$(q "$cli") $(q "$file") > /dev/null" \
    -n unique "$(q "$cli") --unique $(q "$file") > /dev/null" \
    -n awk "awk '!seen[\$0]++' $(q "$file") > /dev/null"

table=$(awk -v listing="$(median "$json" listing)" -v unique="$(median "$json" unique)" \
    -v awkT="$(median "$json" awk)" \
    -v date="$(date +%F)" -v cores="$(nproc)" -v commit="$(git -C "$here" rev-parse --short HEAD)" \
    -v awkVersion="$({ awk --version 2> /dev/null || awk -W version 2>&1; } | head -n 1)" 'BEGIN {
    printf "Measured %s on %s cores, commit %s, file in page cache, medians of the runs after\n", date, cores, commit
    printf "1 warm-up, awk is %s.\n\n", awkVersion
    print "| file | listing | --unique | awk '"'"'!seen[$0]++'"'"' | unique÷listing | awk÷unique |"
    print "|---|---:|---:|---:|---:|---:|"
    printf "| lines-10m-dup30.txt | %.3f s | %.3f s | %.2f s | %.2f× | %.1f× |\n",
        listing, unique, awkT, unique / listing, awkT / unique
}')
echo
echo "$table"
if [ "$update_readme" = yes ]; then
    readme="$here/README.md"
    awk -v table="$table" '
        /<!-- unique:begin -->/ { print; print table; skip = 1; next }
        /<!-- unique:end -->/ { skip = 0 }
        !skip { print }' "$readme" > "$readme.new"
    mv "$readme.new" "$readme"
fi
