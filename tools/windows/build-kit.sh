#!/usr/bin/env bash
# Builds, once, what the Windows program is built against: Qt 6.4.2 (qtbase with only the
# modules the program uses, then qtcharts), SQLite, expat and minizip, every one from Debian's
# own source packages, all cross-compiled with MinGW-w64, plus a CMake toolchain file for them.
# No Qt Svg: the icon is drawn at build time by the build machine's own rendericon.
#
#   tools/windows/build-kit.sh
#
# The kit goes to $ZELTAMORA_WINDOWS_KIT (default ~/.cache/zeltamora-windows-kit). A step that
# has finished is not repeated, so a run that was stopped goes on where it stopped. About 12
# minutes on 2 cores here, nearly all of it qtbase (Debian has no ready MinGW build of Qt,
# SQLite or expat; zlib's is used). Installs the Debian packages it needs (as root, or through
# sudo).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kit=${ZELTAMORA_WINDOWS_KIT:-$HOME/.cache/zeltamora-windows-kit}
jobs=${ZELTAMORA_JOBS:-2}
triplet=x86_64-w64-mingw32
prefix=$kit/prefix
mkdir -p "$kit/sources" "$kit/build" "$kit/stamps" "$prefix/bin" "$prefix/lib" "$prefix/include"
echo "Windows kit: $kit"

"$here/install-tools.sh"

done_step() { [ -e "$kit/stamps/$1" ]; }
finish_step() { touch "$kit/stamps/$1"; echo "== $1 done"; }

# Debian's source packages come from a deb-src line for the archive this machine uses.
fetch_debian_source() { # package, folder pattern
    local package=$1
    if ! compgen -G "$kit/sources/$2" > /dev/null; then
        (cd "$kit/sources" && apt-get source -qq "$package") >&2
    fi
    local folder
    for folder in "$kit"/sources/$2; do [ -d "$folder" ] && echo "$folder" && return; done
}

cat > "$kit/toolchain.cmake" <<EOF
include("$here/mingw.cmake")
list(PREPEND CMAKE_FIND_ROOT_PATH "$prefix")
set(CMAKE_PREFIX_PATH "$prefix")
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
set(ZELTAMORA_WINDOWS_KIT "$kit")
EOF

if ! done_step sqlite; then
    src=$(fetch_debian_source sqlite3 'sqlite3-[0-9]*')
    mkdir -p "$kit/build/sqlite" && cd "$kit/build/sqlite"
    # The amalgamation is generated with the build machine's compiler and tclsh.
    [ -e sqlite3.c ] || { "$src/configure" -q > /dev/null && make -s sqlite3.c; }
    # The options Debian builds its own library with, as far as a program can notice them.
    ${triplet}-gcc-posix -O2 -shared -o sqlite3.dll sqlite3.c \
        -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 \
        -DSQLITE_ENABLE_RTREE=1 -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ENABLE_UNLOCK_NOTIFY \
        -DSQLITE_SECURE_DELETE -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25 \
        -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_ENABLE_STMTVTAB \
        -Wl,--out-implib,libsqlite3.dll.a
    cp sqlite3.dll "$prefix/bin/"
    cp libsqlite3.dll.a "$prefix/lib/"
    cp sqlite3.h sqlite3ext.h "$prefix/include/"
    finish_step sqlite
fi

if ! done_step expat; then
    src=$(fetch_debian_source expat 'expat-[0-9]*')
    # Debian's security patches test XML_DTD's value, which the configured header leaves empty.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$src/expat/expat_config.h.cmake"
    cmake -S "$src/expat" -B "$kit/build/expat" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$kit/toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_BUILD_TESTS=OFF \
        -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_DOCS=OFF > /dev/null
    cmake --build "$kit/build/expat" -j"$jobs"
    cmake --install "$kit/build/expat" > /dev/null
    finish_step expat
fi

if ! done_step minizip; then
    src=$(fetch_debian_source minizip 'minizip-[0-9]*')
    mkdir -p "$kit/build/minizip" "$prefix/include/minizip" && cd "$kit/build/minizip"
    for c in ioapi unzip zip mztools iowin32; do
        ${triplet}-gcc-posix -O2 -c "$src/$c.c" -o "$c.o" -I"$src" -I/usr/$triplet/include
    done
    rm -f libminizip.a && ${triplet}-ar rcs libminizip.a ./*.o
    cp libminizip.a "$prefix/lib/"
    cp "$src"/{ioapi,unzip,zip,mztools,iowin32}.h "$prefix/include/minizip/"
    finish_step minizip
fi

if ! done_step qtbase; then
    src=$(fetch_debian_source qt6-base 'qt6-base-[0-9]*')
    # MinGW runs the destructor of a thread_local object in a DLL after its storage is gone:
    # QRegularExpression's per-thread JIT stack then crashes every thread that used a regular
    # expression when it ends. A plain pointer has no destructor (a stack made is kept).
    regex=$src/src/corelib/text/qregularexpression.cpp
    sed -i 's/^static thread_local std::unique_ptr<pcre2_jit_stack_16, PcreJitStackFree> jitStacks;$/static thread_local pcre2_jit_stack_16 *jitStacks = nullptr;/; s/return jitStacks\.get();/return jitStacks;/; s/jitStacks\.reset(\(.*\));$/jitStacks = \1;/' "$regex"
    # Qt 6.4's Windows platform plugin asks for dynamic OpenGL even when OpenGL is off.
    sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
        "$src/src/plugins/platforms/windows/qwindowswindow.cpp"
    # Only what the program uses; the tarball lacks the bundled SQLite and wintab. Without
    # Direct2D the DirectWrite font engine is not built, which the printer support would need:
    # fonts come through GDI.
    cmake -S "$src" -B "$kit/build/qtbase" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$kit/toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_opengl=OFF -DFEATURE_direct2d=OFF -DFEATURE_jpeg=OFF -DFEATURE_network=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF \
        -DFEATURE_androiddeployqt=OFF -DFEATURE_tabletevent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_directwrite=OFF -DFEATURE_directwrite3=OFF \
        -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
        -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF \
        -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
        -DFEATURE_system_zlib=ON -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_openssl=OFF \
        -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" \
        > "$kit/build/qtbase-configure.log"
    cmake --build "$kit/build/qtbase" -j"$jobs"
    cmake --install "$kit/build/qtbase" > /dev/null
    finish_step qtbase
fi

if ! done_step qtcharts; then
    src=$(fetch_debian_source qt6-charts 'qt6-charts-[0-9]*')
    "$prefix/bin/qt-cmake" -S "$src" -B "$kit/build/qtcharts" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF > /dev/null
    cmake --build "$kit/build/qtcharts" -j"$jobs"
    cmake --install "$kit/build/qtcharts" > /dev/null
    finish_step qtcharts
fi

# Qt's Japanese catalogues: the same 6.4 files Debian ships (they hold no code), found by
# QLibraryInfo where the kit's Qt looks for translations.
mkdir -p "$prefix/translations"
cp -u /usr/share/qt6/translations/qtbase_ja.qm "$prefix/translations/"

# The runtime that every program built with the kit needs beside it.
for dll in /usr/lib/gcc/$triplet/12-posix/{libstdc++-6,libgcc_s_seh-1}.dll \
           /usr/$triplet/lib/{libwinpthread-1,zlib1}.dll; do
    cp -u "$dll" "$prefix/bin/"
done
touch "$kit/stamps/ready"
echo "Windows kit ready: $kit (toolchain: $kit/toolchain.cmake)"
