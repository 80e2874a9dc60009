# Sourced: the environment in which Wine runs what the kit built, headless and unattended.
kit=${ZELTAMORA_WINDOWS_KIT:-$HOME/.cache/zeltamora-windows-kit}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The kit's Qt, SQLite, expat, zlib and the MinGW runtime, found as if they lay beside the program.
# Through Wine's Z: drive (the whole file system): no call to Wine before the prefix is chosen,
# which would make one in $HOME.
export WINEPATH="Z:${kit//\//\\}\\prefix\\bin"
export QT_PLUGIN_PATH="$kit/prefix/plugins"
export QT_QPA_PLATFORM=windows
# Wine takes the system code page from the locale: Japanese, so code page 932.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

# A Wine prefix of its own (made once), with no dialog that would wait for a click when a
# program crashes; with "virtual-desktop", its windows inside one virtual desktop (for the
# tests: without a window manager, Wine's X11 driver meets X errors as dialogs come and go).
prepare_wine_prefix() {
    export WINEPREFIX=$1
    if [ ! -e "$WINEPREFIX/.zeltamora-ready" ]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i > /dev/null 2>&1 || true
        wineserver -w
        cat > "$WINEPREFIX/japanese.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="1"
"Debugger"=-
REG
        if [ "${2:-}" = virtual-desktop ]; then
            cat >> "$WINEPREFIX/japanese.reg" <<'REG'

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1280x1024"
REG
        fi
        wine regedit /S "$(winepath -w "$WINEPREFIX/japanese.reg")" > /dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.zeltamora-ready"
    fi
    # Wine links the user's Desktop, Documents and the like to the Unix home's: a shortcut
    # the installer makes or a file a test exports would land in $HOME. Folders of the
    # prefix's own instead (a prefix made earlier is mended too).
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
        if [ -L "$link" ]; then
            rm -f "$link"
            mkdir -p "$link"
        fi
    done
}
