#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root) and builds with two jobs.
# Cheap to repeat: installs nothing that is present and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
          libqt6svg6 qt6-translations-l10n fonts-ipafont-gothic xvfb xauth poppler-utils libsqlite3-dev
          clang-format libquazip1-qt6-dev qt6-svg-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j2
