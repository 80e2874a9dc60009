#!/usr/bin/env bash
# Installs what the build needs (Debian 12) and builds with two jobs. As root it installs
# directly; as another user through sudo when there is one, else it says what to run as root.
# Extra package names given as arguments are installed too (./test.sh adds its tools).
# Cheap to repeat: installs nothing that is present and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")"

# A clone made by another user (root, say) cannot hold this user's build: say so plainly.
for folder in . build; do
    if [ -e "$folder" ] && [ ! -w "$folder" ]; then
        owner=$(stat -c %U "$folder")
        echo "フォルダー $(realpath "$folder") に書き込めません (持ち主: $owner)。" >&2
        echo "自分のフォルダーに clone し直すか、持ち主 ($owner) で実行してください。" >&2
        echo "Cannot write to $(realpath "$folder") (owned by $owner): clone the repository" >&2
        echo "into a folder of your own, or run this as $owner." >&2
        exit 1
    fi
done

packages=(cmake g++ make qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
          libqt6svg6 qt6-translations-l10n fonts-ipafont-gothic fonts-noto-cjk fonts-symbola
          xvfb xauth poppler-utils libsqlite3-dev
          clang-format zlib1g-dev libminizip-dev libexpat1-dev qt6-svg-dev git "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

install_line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]:-}"
tell_root_to_install() {
    echo "必要なパッケージがありません。root で次を実行してから、もう一度実行してください:" >&2
    echo "Missing packages. Run this as root, then run this script again:" >&2
    echo "  $install_line" >&2
    exit 1
}

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        as_root=()
        echo "Installing: ${missing[*]}"
    elif command -v sudo > /dev/null; then
        echo "必要なパッケージを sudo で入れます / Installing with sudo: ${missing[*]}"
        as_root=(sudo)
    else
        tell_root_to_install
    fi
    if ! "${as_root[@]}" apt-get update -qq ||
       ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
             apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
        [ "$(id -u)" -eq 0 ] && exit 1  # apt has said why
        tell_root_to_install
    fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j2
