# shellcheck shell=bash
# Pieces the benchmark scripts share; sourced, never run. The sourcing script sets `here`
# (the bench folder), and `generator` and `data` before it calls make_file.

bench_script=$(basename "$0")

die() {
    echo "$bench_script: $*" >&2
    exit 2
}

# The tools in build folder $1: the CLI (or $2 when given), the line generator and the floor.
# shellcheck disable=SC2034  # the sourcing script reads them
locate_tools() {
    cli=${2:-$1/src/cli/lintwin-zaru-cli}
    generator=$1/bench/generate-lines
    floor=$1/bench/line-count-floor
}

# The scripts build nothing: every tool they time must be there already.
require_built() {
    local tool
    for tool in "$@"; do
        [ -x "$tool" ] || die "$tool is missing; build first, e.g. cmake --preset release && cmake --build --preset release"
    done
}

# Each argument is a command (or a path) with the Debian package holding it after an "=",
# when the names differ. Prints the packages of those not there.
missing_packages() {
    local wanted command package
    for wanted in "$@"; do
        command=${wanted%%=*}
        package=${wanted#*=}
        if [[ $command == */* ]]; then
            [ -x "$command" ] || echo "$package"
        else
            command -v "$command" > /dev/null || echo "$package"
        fi
    done
}

# Stops at once, rather than after minutes of timing, when a command is missing.
require_commands() {
    local missing
    missing=$(missing_packages "$@" | paste -sd, - | sed 's/,/, /g')
    [ -z "$missing" ] || die "missing commands; install the Debian packages $missing"
}

install_missing() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get install -y "${missing[@]}" > /dev/null
}

# Generates a file once; a run cut short leaves no half-written file behind.
make_file() {
    local name=$1 folder=${data:?the sourcing script sets data}
    shift
    if [ ! -s "$folder/$name" ]; then
        "$generator" "$@" --output "$folder/$name.partial"
        mv "$folder/$name.partial" "$folder/$name"
    fi
}

q() { printf '%q' "$1"; }

# The median of the command named NAME in hyperfine's JSON file.
median() { jq -r --arg name "$2" '.results[] | select(.command == $name) | .median' "$1"; }

# Replaces whatever stands in README between <!-- MARK:begin --> and <!-- MARK:end --> with FILE.
fill_readme() {
    local readme=$1 mark=$2 summary=$3
    awk -v summary="$summary" -v begin="<!-- $mark:begin -->" -v end="<!-- $mark:end -->" '
        index($0, end) { skipping = 0 }
        !skipping { print }
        index($0, begin) {
            while ((getline line < summary) > 0) print line
            skipping = 1
        }' "$readme" > "$readme.new"
    mv "$readme.new" "$readme"
    echo "Table written into $readme"
}
