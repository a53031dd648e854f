#!/usr/bin/env bash
# shellcheck disable=SC2016  # the commands given to sh -c expand the arguments after them
# The progress line on a terminal: standard error on a pseudo-terminal, shown only for a
# run longer than a second, erased before the count; never when standard error is not one.
set -u
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Runs a shell command with standard error on a pseudo-terminal and standard output to
# $work/out; writes what the terminal got to $work/tty.
on_terminal() {
    python3 - "$work" "$@" <<'PYTHON'
import os, pty, sys
work, command = sys.argv[1], sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    out = os.open(os.path.join(work, "out"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    os.dup2(out, 1)
    os.execvp(command[0], command)
got = b""
while True:
    try:
        data = os.read(fd, 65536)
    except OSError:
        break
    if not data:
        break
    got += data
os.waitpid(pid, 0)
open(os.path.join(work, "tty"), "wb").write(got.replace(b"\r\n", b"\n"))
PYTHON
}

check() {
    local name=$1
    shift
    if ! "$@"; then
        echo "FAIL $name: terminal got: $(od -c "$work/tty" | head -5)"
        failures=$((failures + 1))
    fi
}

printf 'a\nb\na\n' >"$work/dups.txt"

# A pipe that keeps the run waiting two seconds: lines read are shown, then erased.
on_terminal sh -c '{ printf "a\nb\n"; sleep 2; printf "a\n"; } | "$1" -' sh "$cli"
check "slow pipe shows lines read" grep -qF "$(printf '\rRead 2 lines\033[K')" "$work/tty"
check "slow pipe erases it before the count" \
    grep -qF "$(printf '\r\033[K2 Duplicates Found')" "$work/tty"
check "slow pipe output unchanged" cmp -s "$work/out" <(printf '[1]\ta\n[3]\ta\n')

# The same among several files.
on_terminal sh -c '{ printf "a\n"; sleep 2; } | "$1" "$2" -' sh "$cli" "$work/dups.txt"
check "several files show lines read" grep -qF "$(printf '\rRead ')" "$work/tty"
check "several files count" grep -qF "$(printf '\r\033[K3 Duplicates Found')" "$work/tty"

# A quick run says only its count; a quiet one nothing at all.
on_terminal "$cli" "$work/dups.txt"
check "quick run" cmp -s "$work/tty" <(printf '2 Duplicates Found\n')
on_terminal sh -c '{ printf "a\n"; sleep 2; printf "b\n"; } | "$1" -q' sh "$cli"
check "quiet run" cmp -s "$work/tty" /dev/null

# Standard error that is not a terminal is never drawn on.
{ printf 'a\n'; sleep 2; printf 'a\n'; } | "$cli" 2>"$work/err" >/dev/null
check "not a terminal" cmp -s "$work/err" <(printf '2 Duplicates Found\n')

[ "$failures" = 0 ] || exit 1
