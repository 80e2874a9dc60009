#!/usr/bin/env bash
# Installs what is missing (with the tools the package's checks use), builds, and runs every
# test headless through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh dpkg-dev lintian desktop-file-utils appstream
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j2
