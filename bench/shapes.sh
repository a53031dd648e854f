#!/usr/bin/env bash
# Times the command line tool against the floor (a bare read() + memchr line count) on every
# shape of file a user may bring, side by side in one hyperfine run per file: on all cores
# and on 1, 2, 4 and 8 of them (taskset). Then, with --cold, the same runs each after a pause,
# and the tool's peak memory. Builds nothing. On a shared machine, --first-core keeps every run
# on cores of its own.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.sh"
root=$(dirname "$here")
build="$root/build/release"
cli=""
data="$here/data"
runs=5
warmup=1
core_counts="1 2 4 8"
awk_command="awk"
check=no
update_readme=no
first_core=""
cold=0
pause=8

usage() {
    cat <<USAGE
Usage: bench/shapes.sh [options] [CLI]

  CLI              the lintwin-zaru-cli to time (default: BUILD/src/cli/lintwin-zaru-cli)
  --build DIR      build folder holding the tool and bench/ (default: build/release)
  --data DIR       where the files are generated and kept (default: bench/data)
  --runs N         timed runs of every command (default: $runs)
  --warmup N       untimed runs first (default: $warmup)
  --cores LIST     the core counts to time besides all of them (default: "$core_counts")
  --first-core N   pin every run to cores from N on: the floor and the peak memory run to
                   core N, a run on C cores to N..N+C-1, the check to the most cores
                   of --cores; the run on all cores is left out
  --cold N         also time N cold runs of every command, each the first after a pause,
                   into a second table (default: none)
  --pause S        seconds idle before each cold run (default: $pause)
  --awk PROGRAM    the awk to run bench/grouped_lines.awk with (default: awk)
  --check          first make sure the tool, on all cores and on one, prints what the
                   awk program prints
  --update-readme  write the results table into bench/README.md
USAGE
}

while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$(cd "${2:?--build needs a folder}" && pwd); shift ;;
        --data) data=${2:?--data needs a folder}; shift ;;
        --runs) runs=${2:?--runs needs a number}; shift ;;
        --warmup) warmup=${2:?--warmup needs a number}; shift ;;
        --cores) core_counts=${2?--cores needs a list}; shift ;;
        --first-core) first_core=${2:?--first-core needs a core number}; shift ;;
        --cold) cold=${2:?--cold needs a number}; shift ;;
        --pause) pause=${2:?--pause needs a number of seconds}; shift ;;
        --awk) awk_command=${2:?--awk needs a program}; shift ;;
        --check) check=yes ;;
        --update-readme) update_readme=yes ;;
        -h | --help) usage; exit 0 ;;
        -*) usage >&2; die "unknown option $1" ;;
        *) [ -z "$cli" ] || die "only one CLI can be given"; cli=$1 ;;
    esac
    shift
done

[[ $cold =~ ^[0-9]+$ ]] || die "--cold needs a whole number of runs, not $cold"
[[ $pause =~ ^[0-9]+([.][0-9]+)?$ ]] || die "--pause needs a number of seconds, not $pause"
locate_tools "$build" "$cli"
require_built "$cli" "$generator" "$floor"
require_commands hyperfine jq taskset=util-linux /usr/bin/time=time

results="$here/results"
mkdir -p "$data" "$results"

# name, then the generator's options; the goal is the most CLI ÷ floor may be.
shapes=(
    "lines-10m-dup30.txt|2|--lines 10000000 --duplicates 0.3 --length 30-50"
    "lines-100k-long.txt|4|--lines 100000 --duplicates 0.3 --length 1000-10000"
    "lines-10m-tiny.txt|4|--lines 10000000 --mode drawn --symbols 64 --length 1-3"
    "lines-10m-identical.txt|4|--lines 10000000 --mode identical --length 40"
    "lines-10m-pairs.txt|4|--lines 10000000 --duplicates 1 --group-size 2 --length 30-50"
)

all_cores=$(nproc)
# taskset words for a run on `count` cores, nothing for all of them.
pinned() {
    local count=$1 first=${first_core:-0} most=${core_counts##* }
    if [ "$count" = all ]; then
        [ -z "$first_core" ] || echo "taskset -c $first-$((first + ${most:-1} - 1))"
    elif [ "$count" = 1 ]; then
        echo "taskset -c $first"
    else
        echo "taskset -c $first-$((first + count - 1))"
    fi
}
one_core=""
[ -z "$first_core" ] || one_core=$(pinned 1)
cli_commands=(cli)
for cores in $core_counts; do cli_commands+=("cli on $cores"); done

seconds() { awk -v t="$1" 'BEGIN { printf "%.3f s", t }'; }
# How many times B a time A is, to DIGITS decimals.
times() { awk -v a="$1" -v b="$2" -v digits="$3" 'BEGIN { printf "%.*f×", digits, a / b }'; }

rows=()
cold_rows=()
for shape in "${shapes[@]}"; do
    IFS='|' read -r name goal options <<< "$shape"
    # shellcheck disable=SC2086  # the options are words
    make_file "$name" $options --ending lf --seed 1
    file="$data/$name"
    base=shapes-${name%.txt}
    lines=$("$floor" "$file")
    bytes=$(stat -c %s "$file")
    cat "$file" > /dev/null  # into the page cache
    echo
    echo "== $name: $lines lines, $bytes bytes"

    if [ "$check" = yes ]; then
        expected="$data/$name.expected"
        "$awk_command" -f "$here/grouped_lines.awk" "$file" > "$expected"
        # shellcheck disable=SC2046  # the taskset words
        cmp <($(pinned all) "$cli" "$file" 2> /dev/null || true) "$expected" ||
            die "the tool and the awk program disagree on $name"
        # shellcheck disable=SC2046
        cmp <($(pinned 1) "$cli" "$file" 2> /dev/null || true) "$expected" ||
            die "the tool on one core and the awk program disagree on $name"
        rm -f "$expected"
        echo "The tool, on all cores and on one, and the awk program print the same."
    fi

    # The tool exits with 1 when it finds no duplicates; that is a result, not a failure.
    commands=(-n floor "${one_core:+$one_core }$(q "$floor") $(q "$file")")
    [ -n "$first_core" ] || commands+=(-n cli "$(q "$cli") $(q "$file")")
    for cores in $core_counts; do
        [ "$cores" -lt "$all_cores" ] || continue
        commands+=(-n "cli on $cores" "$(pinned "$cores") $(q "$cli") $(q "$file")")
    done
    hyperfine -N -i --warmup "$warmup" --runs "$runs" --output=null \
        --export-json "$results/$base.json" --export-markdown "$results/$base.md" \
        "${commands[@]}"

    json="$results/$base.json"
    floorTime=$(median "$json" floor)
    row="| $name | $lines | $(awk -v b="$bytes" 'BEGIN { printf "%.0f MB", b / 1e6 }') |"
    row+=" $(seconds "$floorTime") |"
    for command in "${cli_commands[@]}"; do
        time=$(median "$json" "$command")
        if [ -z "$time" ]; then
            row+=" |"
        else
            row+=" $(times "$time" "$floorTime" 1) |"
        fi
    done
    row+=" ≤ $goal× |"

    if [ "$cold" -gt 0 ]; then
        # A run after a pause gets memory the host has taken back and must back again, page by
        # page; the pause is hyperfine's prepare, which it does not time.
        hyperfine -N -i --warmup 0 --runs "$cold" --prepare "sleep $pause" --output=null \
            --export-json "$results/$base-cold.json" --export-markdown "$results/$base-cold.md" \
            "${commands[@]}"
        coldJson="$results/$base-cold.json"
        coldFloor=$(median "$coldJson" floor)
        coldRow="| $name | $(seconds "$coldFloor") | $(times "$coldFloor" "$floorTime" 2) |"
        for command in "${cli_commands[@]}"; do
            time=$(median "$coldJson" "$command")
            if [ -z "$time" ]; then
                coldRow+=" | | |"
            else
                coldRow+=" $(seconds "$time") | $(times "$time" "$(median "$json" "$command")" 2) |"
                coldRow+=" $(times "$time" "$coldFloor" 1) |"
            fi
        done
        cold_rows+=("$coldRow")
        echo "$coldRow"
    fi

    # shellcheck disable=SC2086  # the taskset words
    $one_core /usr/bin/time -v "$cli" "$file" > /dev/null 2> "$results/$base.time" || true
    peakKb=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$results/$base.time")
    row+=$(awk -v peak="$peakKb" -v budget="$((bytes + 40 * lines))" \
        'BEGIN { printf " %.0f MB | %.0f MB |", peak * 1024 / 1e6, budget / 1e6 }')
    rows+=("$row")
    echo "$row"
done

cpu=$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)
commit=$(git -C "$root" rev-parse --short HEAD 2> /dev/null || echo unknown)  # of the tree, not the build
summary="$results/shapes.md"
header="| file | size | floor | cli÷floor, $all_cores cores |"
rule="|---|---:|---:|---:|"
for cores in $core_counts; do
    header+=" on $cores |"
    rule+="---:|"
done
{
    echo "Measured $(date -u +%Y-%m-%d) on $all_cores cores ($cpu), commit $commit, file in page cache,"
    [ -z "$first_core" ] || echo "every run pinned to cores from $first_core on (floor on one core),"
    echo "medians of $runs runs after $warmup warm-up; output to /dev/null; load average at the end"
    echo "$(cut -d' ' -f1-3 /proc/loadavg) (a shared machine makes the all-core ratio the noisiest)."
    echo
    echo "$header goal | cli peak memory | file + 40 B/line |"
    echo "$rule---:|---:|---:|"
    printf '%s\n' "${rows[@]}" | sed 's/^| \([^|]*\) | [0-9]* |/| \1 |/'
    if [ "$cold" -gt 0 ]; then
        echo
        echo "Cold: medians of $cold runs of each command, each the first after $pause s idle; cli"
        echo "and floor in seconds, ÷ warm against the median above, ÷ floor against the cold floor."
        echo
        header="| file | floor | ÷ warm | cli, $all_cores cores | ÷ warm | ÷ floor |"
        rule="|---|---:|---:|---:|---:|---:|"
        for cores in $core_counts; do
            header+=" cli on $cores | ÷ warm | ÷ floor |"
            rule+="---:|---:|---:|"
        done
        echo "$header"
        echo "$rule"
        printf '%s\n' "${cold_rows[@]}"
    fi
} > "$summary"
echo
cat "$summary"

if [ "$update_readme" = yes ]; then
    fill_readme "$here/README.md" shapes "$summary"
fi
