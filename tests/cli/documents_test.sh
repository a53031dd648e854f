#!/usr/bin/env bash
# The command line tool's --help, its man page, the README's quote of the help and the shell
# completions name the same options, and the tool takes every one of them.
# Usage: documents_test.sh CLI SOURCE_DIR PACKAGING_DIR (where the build writes the man page
# and the completions)
set -u
cli=$1
source_dir=$2
packaging=$3
man_page=$packaging/man/lintwin-zaru-cli.1
completions=$packaging/completions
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
sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$man_page" |
    sed -n '/^\.TP/{n;p}' | sed 's/\\-/-/g' | grep -oE -- '-{1,2}[A-Za-z0-9][-A-Za-z0-9]*' |
    sort -u >"$work/man"
# The README quotes the help between two marks, in a block of text.
sed -n '/^<!-- lintwin-zaru-cli --help begins/,/^<!-- lintwin-zaru-cli --help ends/p' \
    "$source_dir/README.md" | sed '1,2d;$d' | sed '$d' >"$work/readme-quote"
sed -n 's/^  \(-[^ ,]*\(, -[^ ]*\)\?\).*/\1/p' "$work/readme-quote" | tr ',' '\n' | tr -d ' ' |
    sort -u >"$work/readme"
# Each shell's completion names the options it offers in its own way.
bash_completion=$completions/bash/lintwin-zaru-cli
zsh_completion=$completions/zsh/_lintwin-zaru-cli
fish_completion=$completions/fish/lintwin-zaru-cli.fish
# shellcheck disable=SC2016  # the words are the completion's, read by the shell it sources
bash -c 'source "$1"; COMP_WORDS=(lintwin-zaru-cli -); COMP_CWORD=1; _lintwin_zaru_cli
    printf "%s\n" "${COMPREPLY[@]}"' sh "$bash_completion" | sort -u >"$work/bash"
# An _arguments entry is '(EXCLUDED)NAME[...]' or '(EXCLUDED)'{-X+,--NAME=}'[...]'.
sed -nE "s/^ +'\([^)]*\)'?//p" "$zsh_completion" | sed -E 's/^\{([^}]*)\}.*/\1/; s/\[.*//' |
    tr ',' '\n' | tr -d '+=' | sort -u >"$work/zsh"
grep -oE -- ' -[sl] [^ ]+' "$fish_completion" | awk '{ print ($1 == "-s" ? "-" : "--") $2 }' |
    sort -u >"$work/fish"

same_as_help() {
    diff -u --label help "$work/help" --label "$1" "$work/$1" >"$work/diff" ||
        { cat "$work/diff"; return 1; }
}
check "the help lists options" test "$(wc -l <"$work/help")" -ge 10
check "the man page names the options the help names" same_as_help man
check "the README names the options the help names" same_as_help readme
for shell in bash zsh fish; do
    check "the $shell completion names the options the help names" same_as_help "$shell"
done

quotes_help() {
    "$cli" --help >"$work/help-text"
    diff -u --label "lintwin-zaru-cli --help" "$work/help-text" --label README.md \
        "$work/readme-quote" >"$work/diff" ||
        { cat "$work/diff"; echo "scripts/quote-help-in-readme puts it in"; return 1; }
}
check "the README quotes the help as the tool prints it" quotes_help
renders() {  # the page renders without a warning, and man shows it where man is installed
    local said
    said=$(groff -man -Tutf8 -ww -z "$man_page" 2>&1) || return 1
    [ -z "$said" ] || { echo "$said"; return 1; }
    if command -v man >/dev/null; then
        MANWIDTH=80 man -l "$man_page" | grep -q 'no.summary' || return 1
    fi
}
check "the man page renders without a warning" renders
# shellcheck disable=SC2016  # the program takes its values as arguments
check "bash finds the completion it sources" \
    bash -c 'source "$1" && complete -p lintwin-zaru-cli' sh "$bash_completion"
check "the bash completion passes shellcheck" shellcheck --shell=bash "$bash_completion"
completes() {  # completes WORD...: what bash offers for the last of the words
    # shellcheck disable=SC2016  # the words are the completion's, read by the shell it sources
    bash -c 'source "$1"; shift; COMP_WORDS=(lintwin-zaru-cli "$@"); COMP_CWORD=$#
        _lintwin_zaru_cli; printf "%s\n" "${COMPREPLY[@]}"' sh "$bash_completion" "$@"
}
mkdir -p "$work/tree/dir-one" && touch "$work/tree/file-one"
completes_in_tree() {  # completes_in_tree EXPECTED WORD...
    local expected=$1 offered
    shift
    offered=$(cd "$work/tree" && completes "$@" | sort)
    [ "$offered" = "$expected" ] || { printf 'offered:\n%s\n' "$offered"; return 1; }
}
check "bash completes -T with directories only" completes_in_tree dir-one -T ""
check "bash completes --temporary-directory= with directories" \
    completes_in_tree dir-one --temporary-directory = ""
check "bash completes a long option's prefix" test "$(completes --ignore-c)" = --ignore-case
check "bash completes nothing for a size" test -z "$(completes -S "")"
check "bash completes FILE after --" completes_in_tree "$(printf 'dir-one\nfile-one')" -- ""
check "bash completes a FILE after an option" \
    completes_in_tree "$(printf 'dir-one\nfile-one')" --count ""
if command -v zsh >/dev/null; then
    check "the zsh completion parses" zsh -n "$zsh_completion"
else
    echo "skipped the zsh parse: no zsh (scripts/install-deps installs it)"
fi
if command -v fish >/dev/null; then
    check "the fish completion parses and offers the options" \
        fish -c "source '$fish_completion'; complete -C'lintwin-zaru-cli --ignore-c' | grep -q -- --ignore-case"
else
    echo "skipped the fish parse: no fish (scripts/install-deps installs it)"
fi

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
for document in "$source_dir/README.md" "$man_page"; do
    for example in "-f 1" "-t , -k 2"; do
        # shellcheck disable=SC2016  # the program takes its values as arguments
        check "${document##*/} shows $example" sh -c 'sed "s/\\\\-/-/g" "$1" | grep -qF -- "$2"' \
            sh "$document" "$example"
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
