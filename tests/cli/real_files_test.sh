#!/usr/bin/env bash
# Runs the command line tool on real files, pipes and directories and checks exit statuses.
set -u
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {
    local want=$1 name=$2
    shift 2
    "$@" >"$work/out" 2>"$work/err" </dev/null
    local got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL $name: exit $got, wanted $want; stderr: $(cat "$work/err")"
        failures=$((failures + 1))
    fi
}

printf 'a\nb\na\n' >"$work/dups.txt"
printf 'a\nb\n' >"$work/unique.txt"
mkfifo "$work/fifo"
ln -s "$work/dups.txt" "$work/link"
ln -s "$work/nowhere" "$work/dangling"

expect 0 "duplicates" "$cli" "$work/dups.txt"
[ "$(cat "$work/out")" = "$(printf '[1]\ta\n[3]\ta')" ] || { echo "FAIL output: $(cat -A "$work/out")"; failures=$((failures + 1)); }
expect 1 "no duplicates" "$cli" "$work/unique.txt"
expect 0 "symbolic link" "$cli" "$work/link"
expect 2 "dangling link" "$cli" "$work/dangling"
expect 2 "directory" "$cli" "$work"
expect 2 "pipe" timeout 10 "$cli" "$work/fifo"
expect 2 "device" timeout 10 "$cli" /dev/zero
expect 2 "missing" "$cli" "$work/missing"

echo "$((8 - failures)) passed, $failures failed"
[ "$failures" = 0 ]
