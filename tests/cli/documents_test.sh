#!/usr/bin/env bash
# The command line tool's --help, its man page and the README's table of options name the same
# options, and the tool takes every one of them.
set -u
cli=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

check() {
    local name=$1
    shift
    checks=$((checks + 1))
    if ! "$@"; then
        echo "FAIL $name"
        failures=$((failures + 1))
    fi
}

# Option lines are indented by two blanks; the option column ends at two blanks.
"$cli" --help | sed -n 's/^  \(-[^ ,]*\(, -[^ ]*\)\?\).*/\1/p' | tr ',' '\n' | tr -d ' ' |
    sort -u >"$work/help"
# Each item of OPTIONS is the line after a .TP, with \- for a dash.
sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$source_dir/packaging/lintwin-zaru-cli.1" |
    sed -n '/^\.TP/{n;p}' | sed 's/\\-/-/g' | grep -oE -- '-{1,2}[A-Za-z0-9][-A-Za-z0-9]*' |
    sort -u >"$work/man"
# The first cell of each row of the table under "### Options".
awk '/^### /{within = $0 == "### Options"} within && /^\| `/' "$source_dir/README.md" | cut -d'|' -f2 |
    grep -oE -- '`-{1,2}[A-Za-z0-9][-A-Za-z0-9]*' | tr -d '`' | sort -u >"$work/readme"

same_as_help() {
    diff -u --label help "$work/help" --label "$1" "$work/$1" >"$work/diff" ||
        { cat "$work/diff"; return 1; }
}
check "the help lists options" test "$(wc -l <"$work/help")" -ge 10
check "the man page names the options the help names" same_as_help man
check "the README names the options the help names" same_as_help readme

# An option the tool does not know is a usage error with its name; SIZE and DIR are given.
printf 'a\n' >"$work/text"
taken() {
    local option=$1 value=()
    case $option in
        -S | --memory) value=(64M) ;;
        --format) value=(grep) ;;
        -T | --temporary-directory) value=("$work") ;;
        -f | --skip-fields | -s | --skip-chars | -w | --check-chars | -k | --key) value=(1) ;;
        -t | --field-separator) value=("," -k 1) ;;
    esac
    ! "$cli" "$option" "${value[@]}" "$work/text" 2>&1 >/dev/null | grep -q "unknown option"
}
while read -r option; do
    check "the tool takes $option" taken "$option"
done <"$work/help"

# Each document shows how keys are made with the same two examples, and the tool agrees.
for document in README.md packaging/lintwin-zaru-cli.1; do
    for example in "-f 1" "-t , -k 2"; do
        # shellcheck disable=SC2016  # the program takes its values as arguments
        check "$document shows $example" sh -c 'sed "s/\\\\-/-/g" "$1" | grep -qF -- "$2"' sh \
            "$source_dir/$document" "$example"
    done
done
# shellcheck disable=SC2016  # the program takes its values as arguments
check "the help shows both examples" sh -c '"$1" --help | grep -q -- "-f 1 lists" &&
    "$1" --help | grep -q -- "-t , -k 2 lists"' sh "$cli"
check "-f 1 lists the apples" test "$(printf '1 apple\n2 pear\n3 apple\n' | "$cli" -f 1 2>/dev/null)" \
    = "$(printf '[1]\t1 apple\n[3]\t3 apple')"
check "-t , -k 2 lists the x lines" test "$(printf 'a,x\nb,y\nc,x\n' | "$cli" -t , -k 2 2>/dev/null)" \
    = "$(printf '[1]\ta,x\n[3]\tc,x')"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
