#!/usr/bin/env bash
# Packs the Windows build (tools/windows/test.sh makes build-windows/) into
#   build-windows/zeltamora-1.0-setup.exe   an installer for the current user (NSIS)
#   build-windows/zeltamora-1.0-portable.zip the program with its database beside it
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-windows
version=$(sed -n 's/^project(zeltamora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
stage=$build/stage
rm -rf "$stage" && cmake --install "$build" --prefix "$stage" --strip > /dev/null

# What the uninstaller removes, file by file and folder by folder, deepest first.
(
    cd "$stage"
    find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|'
) > "$build/uninstall-files.nsh"
makensis -V2 -DSTAGE="$stage" -DOUTFILE="$build/zeltamora-$version-setup.exe" \
    -DVERSION="$version" "$root/tools/windows/installer.nsi"

# Portable: the database and report definition beside the program, so it is used in place.
portable=$build/zeltamora-$version-portable
rm -rf "$portable" "$portable.zip" && cp -r "$stage" "$portable"
mv "$portable/share/"* "$portable/" && rmdir "$portable/share"
(cd "$build" && zip -qr "zeltamora-$version-portable.zip" "$(basename "$portable")")
echo "$build/zeltamora-$version-setup.exe"
echo "$build/zeltamora-$version-portable.zip"
