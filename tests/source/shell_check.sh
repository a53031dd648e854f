#!/usr/bin/env bash
# The shell scripts pass shellcheck, with the project's .shellcheckrc.
# Usage: shell_check.sh SOURCE_DIR SHELLCHECK
set -euo pipefail
cd "$1"
shellcheck=$2

mapfile -d '' files < <({
    find scripts .ci -type f -print0
    find bench tests -path bench/data -prune -o -type f -name '*.sh' -print0
} | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "no shell scripts under $PWD"; exit 1; }
"$shellcheck" "${files[@]}"
echo "${#files[@]} scripts pass"
