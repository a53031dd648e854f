#!/usr/bin/env bash
# Installs a release build into a scratch folder and checks what a user would get: the desktop
# entry and the AppStream metainfo validate, the .deb holds every file in its place and names
# its library dependencies, and the installed programs answer as documented.
# Usage: installed_package_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT

echo "== installed into a scratch folder"
DESTDIR="$staging/root" cmake --install "$build" --prefix /usr >/dev/null || exit 1

passed=0
failed=0
check() {  # check NAME COMMAND...: runs the command, quietly unless it fails
    local name="$1" output
    shift
    if output="$("$@" 2>&1)"; then
        passed=$((passed + 1))
        echo "ok    $name"
    else
        failed=$((failed + 1))
        echo "FAIL  $name"
        [ -n "$output" ] && printf '%s\n' "$output" | sed 's/^/      /'
    fi
}

id="org.lintwinzaru.LintwinZaru"
usr="$staging/root/usr"
check "desktop entry validates" desktop-file-validate "$usr/share/applications/$id.desktop"
check "desktop entry opens plain text with the window" \
    grep -qx -e 'Exec=lintwin-zaru %f' "$usr/share/applications/$id.desktop"
check "metainfo validates" appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml"
check "metainfo names release $version" grep -qF "<release version=\"$version\"" \
    "$usr/share/metainfo/$id.metainfo.xml"

png_sizes() {  # every rendered icon is a PNG of the size its folder says
    local size info
    for size in 16 22 24 32 48 64 128 256; do
        info="$(file -b "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png")" || return 1
        [[ "$info" == "PNG image data, $size x $size,"* ]] || { echo "$size: $info"; return 1; }
    done
}
check "icons are PNGs of their sizes" png_sizes

man_pages() {  # both pages render without a warning and name the options
    local page text
    for page in lintwin-zaru lintwin-zaru-cli; do
        text="$(zcat "$usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)" || return 1
        [ -z "$text" ] || { echo "$page: $text"; return 1; }
    done
    for option in --count --unique --ignore-case --ignore-space -0 --memory \
        --temporary-directory --no-summary --help --version; do
        zcat "$usr/share/man/man1/lintwin-zaru-cli.1.gz" | grep -qF -- "${option//-/\\-}" ||
            { echo "lintwin-zaru-cli.1 lacks $option"; return 1; }
    done
}
check "man pages render and document the options" man_pages

completions() {  # each shell finds the completion where it looks for one
    local bash_file="$usr/share/bash-completion/completions/lintwin-zaru-cli"
    # shellcheck disable=SC2016  # the file is the argument of the shell that sources it
    bash -c 'source "$1" && complete -p lintwin-zaru-cli' sh "$bash_file" >/dev/null || return 1
    grep -qx '#compdef lintwin-zaru-cli' "$usr/share/zsh/vendor-completions/_lintwin-zaru-cli" ||
        { echo "no zsh completion"; return 1; }
    grep -q -- '-l no-summary' "$usr/share/fish/vendor_completions.d/lintwin-zaru-cli.fish" ||
        { echo "no fish completion"; return 1; }
}
check "shell completions are installed for bash, zsh and fish" completions

echo "== the .deb"
rm -rf "$build/deb"
(cd "$build" && cpack -G DEB >/dev/null) || exit 1
debs=("$build"/deb/lintwin-zaru_*.deb)
deb=${debs[0]}
check "cpack made a .deb" test -f "$deb"

deb_files() {
    local listing expected
    listing="$(dpkg-deb -c "$deb" | awk '{print $6}')" || return 1
    for expected in ./usr/bin/lintwin-zaru ./usr/bin/lintwin-zaru-cli \
        "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
        "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
        "./usr/share/icons/hicolor/16x16/apps/$id.png" \
        "./usr/share/icons/hicolor/256x256/apps/$id.png" \
        ./usr/share/man/man1/lintwin-zaru.1.gz ./usr/share/man/man1/lintwin-zaru-cli.1.gz \
        ./usr/share/bash-completion/completions/lintwin-zaru-cli \
        ./usr/share/zsh/vendor-completions/_lintwin-zaru-cli \
        ./usr/share/fish/vendor_completions.d/lintwin-zaru-cli.fish; do
        grep -qxF -- "$expected" <<<"$listing" || { echo "missing $expected"; return 1; }
    done
    # Nothing of the build or the tests may slip in.
    if grep -E '\.(a|h|cpp)$|test|bench' <<<"$listing"; then
        return 1
    fi
}
check ".deb holds every file in its place and nothing else" deb_files

deb_depends() {
    local depends
    depends="$(dpkg-deb -f "$deb" Depends)" || return 1
    for library in libc6 libstdc++6 libqt6widgets6 libqt6svg6 libuchardet0; do
        grep -q "$library" <<<"$depends" || { echo "Depends: $depends"; return 1; }
    done
}
check ".deb depends on the libraries it links" deb_depends

echo "== the installed programs"
cli="$usr/bin/lintwin-zaru-cli"
printf 'apple\npear\napple\n\n\nplum\npear\n' >"$staging/fruit.txt"
printf 'one\ntwo\n' >"$staging/unique.txt"

run_cli() {  # run_cli STATUS EXPECTED_OUTPUT ARGUMENTS...
    local status="$1" expected="$2" output actual
    shift 2
    output="$("$cli" "$@" 2>/dev/null)"
    actual=$?
    [ "$actual" = "$status" ] || { echo "exit status $actual, not $status"; return 1; }
    [ "$output" = "$expected" ] || { printf 'printed:\n%s\n' "$output"; return 1; }
}
check "cli lists every occurrence, exit 0" \
    run_cli 0 $'[1]\tapple\n[3]\tapple\n[2]\tpear\n[7]\tpear' "$staging/fruit.txt"
check "cli --count lists one line per group" \
    run_cli 0 $'2\t1\tapple\n2\t2\tpear' --count "$staging/fruit.txt"
check "cli without duplicates exits 1" run_cli 1 "" "$staging/unique.txt"
check "cli on a missing file exits 2" run_cli 2 "" "$staging/missing.txt"
check "cli with an unknown option exits 2" run_cli 2 "" --no-such-option "$staging/fruit.txt"
cli_reads_standard_input() {  # without a FILE the tool reads standard input
    local said status
    said="$("$cli" </dev/null 2>&1 >/dev/null)"
    status=$?
    [ "$status" = 1 ] || { echo "exit status $status, not 1"; return 1; }
    [ "$said" = "No Duplicates Found" ] || { printf 'said:\n%s\n' "$said"; return 1; }
    run_cli 0 $'[1]\tapple\n[3]\tapple\n[2]\tpear\n[7]\tpear' <"$staging/fruit.txt"
}
check "cli without a file reads standard input" cli_reads_standard_input
answers_version() {  # answers_version ANSWER COMMAND...: COMMAND --version says ANSWER
    local said answer=$1
    shift
    said="$("$@" --version)" || return 1
    [ "$said" = "$answer" ] || { echo "said: $said"; return 1; }
}
check "cli --version names itself and $version" \
    answers_version "lintwin-zaru-cli (Lintwin Zaru) $version" "$cli"
check "window --version answers without a display" \
    answers_version "Lintwin Zaru $version" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/lintwin-zaru"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
