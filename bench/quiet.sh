#!/usr/bin/env bash
# Times -q on a sparse 4 GB file whose first repeated line lies in its first megabyte: the
# answer must come without reading on. Builds nothing: build first.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.sh"
build="$here/../build/release"
runs=20

while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$(cd "${2:?--build needs a folder}" && pwd); shift ;;
        --runs) runs=${2:?--runs needs a number}; shift ;;
        *) echo "Usage: bench/quiet.sh [--build DIR] [--runs N]" >&2; exit 2 ;;
    esac
    shift
done

locate_tools "$build"
require_built "$cli"
require_commands hyperfine jq
data="$here/data"
mkdir -p "$data"
file="$data/first-repeat-in-1m-of-4g.txt"
# Distinct lines up to about 1 MB, the last of them once more, then zeros to 4 GB.
awk 'BEGIN { for (i = 0; i < 45000; ++i) printf "generated line %08d\n", i;
             printf "generated line %08d\n", 44999 }' > "$file"
truncate -s 4G "$file"
status=0
"$cli" -q "$file" || status=$?
[ "$status" = 0 ] || die "-q answered $status, not 0"

json="$here/results/quiet-first-repeat.json"
hyperfine --warmup 2 --runs "$runs" -N --export-json "$json" \
    --export-markdown "$here/results/quiet-first-repeat.md" \
    -n quiet "$(q "$cli") -q $(q "$file")" \
    -n "quiet, folded" "$(q "$cli") -q --ignore-case $(q "$file")"
rm -f "$file"
echo "median: $(median "$json" quiet) s"
