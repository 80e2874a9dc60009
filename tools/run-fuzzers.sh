#!/usr/bin/env bash
# Builds the libFuzzer targets with Debian's clang (installed when missing, as the build's other
# tools are) in build-fuzz and runs each for a bounded time from its corpus in tests/fuzz/: the
# text conversions and the CSV line writer, and the import's doors (cell values, CSV, JSON, zip,
# Apple Health's XML, and any file as --import reads it). A crash, a hang or a sanitizer's
# finding fails the run and leaves the input that made it in build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# libFuzzer is in the runtime package clang only recommends.
./setup.sh clang libclang-rt-14-dev > /dev/null
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELTAMORA_FUZZ=ON > /dev/null
cmake --build build-fuzz -j2 --target fuzz_textforms fuzz_imports
export ASAN_OPTIONS=detect_leaks=0
for target in textforms imports; do
    # New inputs found go to a corpus of the build's own; the kept one stays as committed.
    found=build-fuzz/corpus-$target
    mkdir -p "$found"
    echo "== fuzz_$target for $seconds s"
    (cd build-fuzz && "./fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 "corpus-$target" "../tests/fuzz/$target")
done
