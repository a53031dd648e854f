#!/usr/bin/env bash
# Every C++ file is as clang-format leaves it, with the project's .clang-format.
# Usage: format_check.sh SOURCE_DIR CLANG_FORMAT
set -euo pipefail
cd "$1"
clang_format=$2

mapfile -d '' files < <(find src tests bench packaging -path bench/data -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "no C++ files under $PWD"; exit 1; }
if ! "$clang_format" --dry-run --Werror "${files[@]}"; then
    echo "Not formatted as .clang-format says; clang-format -i FILE... fixes it."
    exit 1
fi
echo "${#files[@]} files formatted"
