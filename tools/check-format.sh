#!/usr/bin/env bash
# Fails when a C or C++ file of the project differs from what .clang-format makes of it.
# Reformat with:  tools/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests tools bench \( -name '*.cpp' -o -name '*.c' -o -name '*.h' \) | sort)
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run --Werror "${files[@]}"
fi
