#!/usr/bin/env bash
# shellcheck disable=SC2016  # the commands given to sh -c expand the arguments after them
# Runs the command line tool on real files, pipes and directories and checks exit statuses.
set -u
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

expect() {
    local want=$1 name=$2
    shift 2
    checks=$((checks + 1))
    "$@" >"$work/out" 2>"$work/err" </dev/null
    local got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL $name: exit $got, wanted $want; stderr: $(cat "$work/err")"
        failures=$((failures + 1))
    fi
}

expect_err() {
    local text=$1 name=$2
    checks=$((checks + 1))
    if ! grep -qF -- "$text" "$work/err"; then
        echo "FAIL $name: stderr was: $(head -c 300 "$work/err")"
        failures=$((failures + 1))
    fi
}

printf 'a\nb\na\n' >"$work/dups.txt"
printf 'a\nb\n' >"$work/unique.txt"
mkfifo "$work/fifo"
ln -s "$work/dups.txt" "$work/link"
ln -s "$work/nowhere" "$work/dangling"

expect 0 "duplicates" "$cli" "$work/dups.txt"
checks=$((checks + 1))
[ "$(cat "$work/out")" = "$(printf '[1]\ta\n[3]\ta')" ] || { echo "FAIL output: $(cat -A "$work/out")"; failures=$((failures + 1)); }
expect 1 "no duplicates" "$cli" "$work/unique.txt"
expect 0 "symbolic link" "$cli" "$work/link"
expect 2 "dangling link" "$cli" "$work/dangling"
expect 2 "directory" "$cli" "$work"

# Pipes: standard input, -, a FIFO and a process substitution give what the file gives.
"$cli" "$work/dups.txt" >"$work/from-file" 2>&1
for way in stdin dash redirect fifo substitution; do
    checks=$((checks + 1))
    # shellcheck disable=SC2002  # a pipe, not the file, on standard input
    case $way in
    stdin) cat "$work/dups.txt" | "$cli" >"$work/out" 2>&1 ;;
    dash) cat "$work/dups.txt" | "$cli" - >"$work/out" 2>&1 ;;
    redirect) "$cli" <"$work/dups.txt" >"$work/out" 2>&1 ;;
    fifo) { cat "$work/dups.txt" >"$work/fifo" & } ; timeout 10 "$cli" "$work/fifo" >"$work/out" 2>&1 ;;
    substitution) "$cli" <(cat "$work/dups.txt") >"$work/out" 2>&1 ;;
    esac
    cmp -s "$work/out" "$work/from-file" || { echo "FAIL $way: $(cat -A "$work/out")"; failures=$((failures + 1)); }
done
wait
# A character device is a stream too, named or on standard input (here /dev/null).
expect 1 "empty device" "$cli" /dev/null
expect 1 "empty device on standard input" "$cli"
expect 2 "endless device" timeout 10 "$cli" -S 64M /dev/zero
expect_err "Larger than the memory budget of 64 MB: its longest lines do not fit" "endless device"
expect 2 "endless device on standard input" timeout 10 sh -c '"$0" -S 64M </dev/zero' "$cli"
expect_err "Larger than the memory budget of 64 MB: its longest lines do not fit" \
    "endless device on standard input"
expect 2 "missing" "$cli" "$work/missing"

printf 'x\r\ny\0X\r\ny\0z' >"$work/records"
expect 0 "records, folded and counted" "$cli" -0 --ignore-case --count "$work/records"
checks=$((checks + 1))
[ "$(cat "$work/out")" = "$(printf '2\t1\tx\r\ny')" ] || { echo "FAIL records: $(cat -A "$work/out")"; failures=$((failures + 1)); }
expect 1 "records, exact" "$cli" -0 "$work/records"
expect 2 "unknown option" "$cli" --ignore-blanks "$work/dups.txt"

printf 'a\r\nb\n\na\r\n\nb' >"$work/repeats.txt"
expect 0 "unique" "$cli" --unique "$work/repeats.txt"
checks=$((checks + 1))
printf 'a\r\nb\n\n\n' | cmp -s - "$work/out" || { echo "FAIL unique: $(cat -A "$work/out")"; failures=$((failures + 1)); }
expect 2 "unique to a full disk" sh -c '"$0" --unique "$1" >/dev/full' "$cli" "$work/repeats.txt"

# A UTF-16 copy keeps the file's bytes, a half unit at the end too; a listing is UTF-8, with
# U+FFFD for a lone surrogate. Piped and from a file alike.
expect_bytes() {
    local name=$1 want=$2
    checks=$((checks + 1))
    printf '%b' "$want" | cmp -s - "$work/out" || { echo "FAIL $name: $(od -An -tx1 "$work/out")"; failures=$((failures + 1)); }
}
printf '\xff\xfea\x00\n\x00b' >"$work/half-unit.txt"
expect 1 "unique, half unit, piped" bash -c 'printf "\xff\xfea\x00\n\x00b" | "$0" --unique' "$cli"
expect_bytes "unique, half unit, piped" '\xff\xfea\x00\n\x00b'
expect 1 "unique, half unit" "$cli" --unique "$work/half-unit.txt"
expect_bytes "unique, half unit" '\xff\xfea\x00\n\x00b'
printf '\xff\xfe\x00\xd8\n\x00\x00\xdc\n\x00\x00\xd8\n\x00\x41' >"$work/lone.txt"
expect 0 "unique, lone surrogates" "$cli" --unique "$work/lone.txt"
expect_bytes "unique, lone surrogates" '\xff\xfe\x00\xd8\n\x00\x00\xdc\n\x00\x41'
# The rules of removal and the runs, through a real pipe.
for rule in "--keep-last:a\nc\nb\n" "--only-once:c\n" "--without-repeats:a\nb\nc\n"; do
    expect 0 "${rule%%:*}, piped" bash -c 'printf "a\nb\na\nc\nb\n" | "$0" "$1"' "$cli" "${rule%%:*}"
    expect_bytes "${rule%%:*}, piped" "${rule#*:}"
done
expect 0 "adjacent, piped" bash -c 'printf "a\na\nb\na\n" | "$0" --adjacent' "$cli"
expect_bytes "adjacent, piped" '[1]\ta\n[2]\ta\n'
expect 0 "lone surrogates, piped" bash -c 'printf "\xff\xfe\x00\xd8\n\x00\x00\xd8\n\x00" | "$0"' "$cli"
expect_bytes "lone surrogates, piped" '[1]\t\xef\xbf\xbd\n[2]\t\xef\xbf\xbd\n'
expect 2 "UTF-32, piped" bash -c 'printf "\xff\xfe\x00\x00a\x00\x00\x00" | "$0"' "$cli"
checks=$((checks + 1))
grep -qF "standard input: The file is UTF-32, which is not read" "$work/err" || { echo "FAIL UTF-32: $(cat "$work/err")"; failures=$((failures + 1)); }

# A 100 MB line without terminator, twice.
head -c 100000000 /dev/zero | tr '\0' L >"$work/line"
{ cat "$work/line"; printf '\n'; cat "$work/line"; } >"$work/long-lines.txt"
rm "$work/line"
expect 0 "100 MB line repeated" "$cli" "$work/long-lines.txt"
expect_err "2 Duplicates Found" "100 MB line repeated"

# The same file with less address space than it needs: the budget follows the limit, and the
# lines that cannot fit in it are said to be too long, not a crash.
# (A sanitizer build cannot start under such a limit at all.)
if ! grep -qa __asan_init "$cli"; then
    expect 2 "file larger than memory" bash -c "ulimit -v 150000 && exec \"\$0\" \"\$1\"" "$cli" "$work/long-lines.txt"
    expect_err "a line of 95 MB does not fit; give at least 255 MB with -S" "file larger than memory"
fi
rm "$work/long-lines.txt"

yes same | head -n 5000000 >"$work/identical.txt"
expect 0 "5,000,000 identical lines" "$cli" "$work/identical.txt"
expect_err "5000000 Duplicates Found" "5,000,000 identical lines"
checks=$((checks + 1))
[ "$(wc -l <"$work/out")" = 5000000 ] || { echo "FAIL identical: $(wc -l <"$work/out") entries"; failures=$((failures + 1)); }

seq 1 5000000 >"$work/distinct.txt"
expect 1 "5,000,000 distinct lines" "$cli" "$work/distinct.txt"
expect_err "No Duplicates Found" "5,000,000 distinct lines"

# Text larger than the memory budget goes through temporary files in -T DIR: the output is
# the same, and no file is left there after success, failure or SIGTERM.
mkdir "$work/tmp"
{ seq 1 200000; seq 1 200000; } >"$work/spill.txt"
"$cli" "$work/spill.txt" >"$work/in-memory" 2>&1
expect 0 "spilled" "$cli" -S 1M -T "$work/tmp" "$work/spill.txt"
checks=$((checks + 1))
cat "$work/err" >>"$work/out"
cmp -s "$work/out" "$work/in-memory" || { echo "FAIL spilled output differs"; failures=$((failures + 1)); }
expect 2 "spilled to a full output" bash -c "exec \"\$0\" -S 1M -T \"\$1\" \"\$2\" >/dev/full" "$cli" "$work/tmp" "$work/spill.txt"
expect_err "write error: No space left on device" "spilled to a full output"
expect 2 "temporary folder missing" "$cli" -S 1M -T "$work/nowhere" "$work/spill.txt"
expect_err "temporary files in $work/nowhere: " "temporary folder missing"
mkfifo "$work/slow"
"$cli" -S 1M -T "$work/tmp" "$work/slow" >/dev/null 2>&1 &
pid=$!
exec 3>"$work/slow"
cat "$work/spill.txt" >&3
# Wait until it has temporary files open, then end it.
holds_temporary_file() {
    local fd
    for fd in "/proc/$pid/fd/"*; do
        [[ $(readlink "$fd" 2>/dev/null) == "$work/tmp/"* ]] && return 0
    done
    return 1
}
for _ in $(seq 200); do
    holds_temporary_file && break
    sleep 0.05
done
checks=$((checks + 1))
holds_temporary_file || { echo "FAIL no temporary file seen"; failures=$((failures + 1)); }
kill -TERM "$pid"
wait "$pid"
exec 3>&-
checks=$((checks + 1))
[ -z "$(ls -A "$work/tmp")" ] || { echo "FAIL left in the temporary folder: $(ls -A "$work/tmp")"; failures=$((failures + 1)); }

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
