#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of their own (build-sanitize) and runs the suite there: a use after free, an overflow or
# an undefined operation anywhere the tests reach fails the run. Leaks are not counted (Qt and
# fontconfig keep caches to the end by design); the package's own checks run in the plain suite.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build-sanitize}
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTAMORA_SANITIZE=ON > /dev/null
cmake --build "$folder" -j2
cd "$folder"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j2 -E '^test_install$'
