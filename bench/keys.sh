#!/usr/bin/env bash
# Times comparison by key on the 10M reference file: -f 1 on each line numbered in a field of
# its own, and -t , -k 2 on the same lines numbered before a comma, beside the plain run and
# sort pipelines that list the same set of lines. Builds nothing: build first.
# Usage: bench/keys.sh [--build DIR] [--runs N] [--check]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.sh"
root=$(dirname "$here")
build="$root/build/release"
runs=5
check=no
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$(cd "${2:?--build needs a folder}" && pwd); shift ;;
        --runs) runs=${2:?--runs needs a number}; shift ;;
        --check) check=yes ;;
        *) die "unknown argument $1" ;;
    esac
    shift
done
locate_tools "$build"
require_built "$cli" "$generator"
require_commands hyperfine jq
# The reference file where compare.sh and rules.sh make it, so that it is made once.
data=${LINTWIN_BENCH_DATA:-$here/data}
mkdir -p "$data" "$here/results"

make_file lines-10m-dup30.txt --lines 10000000 --duplicates 0.3 --length 30-50 --ending lf --seed 1
plain=$data/lines-10m-dup30.txt
# The generated lines hold blanks and commas: a number before each makes every line unique,
# so that only the key finds its repeats; with commas turned to ';' the line is field 2.
spaced=$data/lines-10m-dup30-numbered.txt
commas=$data/lines-10m-dup30-comma.txt
[ -s "$spaced" ] || awk '{ print NR " " $0 }' "$plain" >"$spaced"
[ -s "$commas" ] || tr ',' ';' <"$plain" | awk '{ print NR "," $0 }' >"$commas"

# The sort pipelines: uniq skips the number; awk prints each run of equal second fields.
sort_fields="LC_ALL=C sort -k2 $(q "$spaced") | LC_ALL=C uniq -f1 -D"
sort_comma="LC_ALL=C sort -t, -k2 $(q "$commas") | LC_ALL=C awk -F, 'NR > 1 && \$2 == key { if (!shown) print held; print; shown = 1; next } { key = \$2; held = \$0; shown = 0 }'"

if [ "$check" = yes ]; then
    same() {
        diff -q <("$cli" "${@:2}" 2>/dev/null | cut -f2- | LC_ALL=C sort) \
            <(eval "$1" | LC_ALL=C sort) >/dev/null || die "the tool and '$1' list different lines"
    }
    same "$sort_fields" -f 1 "$spaced"
    same "$sort_comma" -t , -k 2 "$commas"
    echo "checked: the tool and the pipelines list the same lines"
fi

json=$here/results/keys-10m-dup30.json
hyperfine --runs "$runs" --warmup 1 --export-json "$json" --export-markdown "${json%.json}.md" \
    -n plain "$(q "$cli") $(q "$plain") >/dev/null 2>&1" \
    -n "skip -f 1" "$(q "$cli") -f 1 $(q "$spaced") >/dev/null 2>&1" \
    -n "key -t , -k 2" "$(q "$cli") -t , -k 2 $(q "$commas") >/dev/null 2>&1" \
    -n "ignore case" "$(q "$cli") --ignore-case $(q "$plain") >/dev/null 2>&1" \
    -n "sort -k2 | uniq -f1 -D" "$sort_fields >/dev/null" \
    -n "sort -t, -k2 | awk" "$sort_comma >/dev/null"
for name in "skip -f 1" "key -t , -k 2" "ignore case"; do
    echo "$name: $(jq -n "$(median "$json" "$name") / $(median "$json" plain)" | cut -c1-4)x the plain run"
done
echo "-f 1 against its pipeline: $(jq -n "$(median "$json" "sort -k2 | uniq -f1 -D") / $(median "$json" "skip -f 1")" | cut -c1-5)x faster"
echo "-k 2 against its pipeline: $(jq -n "$(median "$json" "sort -t, -k2 | awk") / $(median "$json" "key -t , -k 2")" | cut -c1-5)x faster"
