#!/usr/bin/env bash
# The set-up scripts with stand-ins for the package manager, the build and the window: what
# they run, in which folder, and how they wait for another install.
set -u
scripts=$1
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

# Stand-ins on PATH: every package is missing; apt-get logs its arguments and fails as the
# script under test says (APT_SCRIPT: one word per call, "ok", "locked" or "broken").
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'STAND_IN'
#!/bin/sh
exit 1
STAND_IN
cat >"$work/bin/sudo" <<'STAND_IN'
#!/bin/sh
exec "$@"
STAND_IN
cat >"$work/bin/apt-get" <<'STAND_IN'
#!/usr/bin/env bash
echo "$*" >>"$WORK/apt.log"
calls=$(wc -l <"$WORK/apt.log")
read -r -a plan <<<"$APT_SCRIPT"
case "${plan[calls - 1]:-ok}" in
    locked) echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2; exit 100 ;;
    broken) echo "E: Unable to locate package nothing-like-it" >&2; exit 100 ;;
esac
STAND_IN
chmod +x "$work/bin/"*

install_deps() {
    rm -f "$work/apt.log"
    WORK=$work APT_SCRIPT=$1 APT_LOCK_PAUSE_SECONDS=0 PATH="$work/bin:$PATH" \
        "$scripts/install-deps" >"$work/out" 2>&1
}
calls() { [ "$(wc -l <"$work/apt.log")" = "$1" ]; }
every_call_waits_for_dpkg() { ! grep -v -- "-o DPkg::Lock::Timeout=" "$work/apt.log" | grep -q .; }

check "a free package manager: update, then install" install_deps "ok ok"
check "  two calls" calls 2
check "  each waits for the dpkg lock" every_call_waits_for_dpkg
check "  the packages are installed" grep -q "install -y -qq --no-install-recommends cmake" "$work/apt.log"

check "lists locked by another run, twice: waited out" install_deps "locked locked ok locked ok"
check "  the update tried three times, the install twice" calls 5
check "  says it waits" grep -q "Waiting for another package manager run" "$work/out"

fails() { ! "$@"; }
check "another failure is not waited on" fails install_deps broken
check "  one call" calls 1
check "  its message is shown" grep -q "Unable to locate package" "$work/out"

# scripts/run, in a copy of the tree whose build and window are stand-ins.
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/build/run/src/ui" "$work/caller"
cp "$scripts/run" "$tree/scripts/run"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install-deps"
cat >"$work/bin/cmake" <<STAND_IN
#!/bin/sh
echo "in \$PWD: \$*" >>"$work/cmake.log"
STAND_IN
cat >"$tree/build/run/src/ui/lintwin-zaru" <<'STAND_IN'
#!/bin/sh
echo "in $PWD with $*"
STAND_IN
chmod +x "$tree/scripts/"* "$tree/build/run/src/ui/lintwin-zaru" "$work/bin/cmake"
touch "$work/caller/notes.txt"

run_window() {
    (cd "$work/caller" && QT_QPA_PLATFORM=offscreen PATH="$work/bin:$PATH" \
        "$tree/scripts/run" "$@") >"$work/out" 2>&1
}
check "scripts/run starts the window" run_window notes.txt
check "  in the caller's folder, with the file as given" \
    grep -qxF "in $work/caller with notes.txt" "$work/out"
# Presets are read from the folder cmake runs in, so it must be the tree's.
check "  after configuring with the run preset" grep -qxF "in $tree: --preset run" "$work/cmake.log"
check "  and building with it" grep -qxF "in $tree: --build --preset run" "$work/cmake.log"
# `cmake --install build/run` needs the man pages and icons too, so the preset picks no target.
run_preset_builds_everything() {
    local preset
    preset=$(sed -n '/"buildPresets"/,/"testPresets"/p' "$scripts/../CMakePresets.json" |
        sed -n '/"name": "run"/,/}/p')
    [ -n "$preset" ] && ! grep -q '"targets"' <<<"$preset"
}
check "  which builds all that installing takes" run_preset_builds_everything
check "  with no file too" run_window
check "  still in the caller's folder" grep -qxF "in $work/caller with " "$work/out"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
