#!/usr/bin/env bash
# Installs the Debian packages the Windows kit, build, tests and installer need: MinGW-w64,
# Wine, NSIS, Xvfb, xdotool and ImageMagick (the installer's trial types into the window and
# takes its picture), and a deb-src line so that Debian's sources of qtbase, qtcharts, SQLite,
# expat and minizip can be fetched. As root directly, otherwise through sudo.
set -euo pipefail
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-x86-64-dev libz-mingw-w64-dev wine wine64 nsis ninja-build cmake dpkg-dev
          tcl gcc make xvfb xauth zip unzip xz-utils qt6-base-dev qt6-base-dev-tools
          qt6-charts-dev qt6-svg-dev libminizip-dev locales qt6-translations-l10n
          xdotool imagemagick)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
sources=/etc/apt/sources.list.d/zeltamora-src.sources
fresh=0
if ! grep -rqs '^Types: *deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    "${as_root[@]}" tee "$sources" > /dev/null <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
    fresh=1
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $fresh -eq 1 ]; then
    "${as_root[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi
# Wine takes the system code page from the locale it runs in: a Japanese one gives 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf-\?8$'; then
    "${as_root[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
