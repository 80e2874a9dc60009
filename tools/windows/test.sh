#!/usr/bin/env bash
# Cross-builds the Windows program and every test program with the kit (build-kit.sh), then
# runs the tests with Wine on a private Xvfb display, in a private Wine prefix whose system
# code page is 932, as on a Japanese Windows.
#
#   tools/windows/test.sh [ctest arguments, e.g. -R test_store]
#
# The Windows build is build-windows/; the tools run during the build (makedb, rendericon)
# come from the Linux build in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
kit=${ZELTAMORA_WINDOWS_KIT:-$HOME/.cache/zeltamora-windows-kit}
jobs=${ZELTAMORA_JOBS:-2}
if [ ! -e "$kit/stamps/ready" ]; then
    echo "Windows kit missing at $kit: make it with tools/windows/build-kit.sh (about an hour)." >&2
    exit 1
fi
"$root/tools/windows/install-tools.sh"
cd "$root"

# The build machine's own makedb and rendericon.
if [ ! -e build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build build -j"$jobs" --target makedb rendericon

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$kit/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTAMORA_HOST_TOOLS="$root/build" > /dev/null
cmake --build build-windows -j"$jobs"

source "$root/tools/windows/wine-env.sh"
prepare_wine_prefix "$root/build-windows/wineprefix" virtual-desktop

# A small drive the tests may fill, as a full disk is on Windows (ERROR_DISK_FULL): a tmpfs as
# F:, where this machine lets one be mounted; the tests that need it skip, saying so, elsewhere.
full=$root/build-windows/fulldisk
mkdir -p "$full"
if mountpoint -q "$full" || mount -t tmpfs -o size=2m,mode=0700 tmpfs "$full" 2> /dev/null; then
    ln -sfn "$full" "$WINEPREFIX/dosdevices/f:"
    export ZELTAMORA_FULL_DRIVE='F:/'
    trap 'umount "$full" 2> /dev/null || true' EXIT
fi

cd build-windows
# One display for the whole run. Wine's desktop is made once and kept for the whole run by a
# console that waits on it: a desktop closes with its last program, and a test starting as it
# closes meets X errors. The tests run one at a time: one desktop has one active window, and
# keys go to it.
status=0
rm -f Testing/Temporary/LastTestsFailed.log
hold=$PWD/desktop-hold  # the console reads it until the run's shell, its one writer, ends
rm -f "$hold" && mkfifo "$hold"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c \
    'wine explorer /desktop=Default,1280x1024 cmd /k < "$0" > /dev/null 2>&1 &
     exec 3> "$0"
     sleep 5
     ctest --output-on-failure "$@"' "$hold" "$@" || status=$?
rm -f "$hold"
wineserver -k 2> /dev/null || true
# Qt Test's own lines went to a file beside each test program (see tests/CMakeLists.txt).
if [ $status -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
    while IFS=: read -r _ name; do
        [ -f "tests/$name.log" ] && { echo "=== $name"; grep -a -v '^QCRITICAL\|^PASS' "tests/$name.log"; }
    done < Testing/Temporary/LastTestsFailed.log
fi
exit $status
