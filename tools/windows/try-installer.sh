#!/usr/bin/env bash
# Tries the installer as a user would, under Wine on a private Xvfb display and in a fresh Wine
# prefix: installs (silently, for the current user), checks the shortcuts, starts the program
# and takes a screenshot, registers a day in the window, exports the CSV through the window's
# own dialog, makes a backup from the command line, uninstalls, and checks that the records
# stayed. Run tools/windows/make-installer.sh first.
#
#   tools/windows/try-installer.sh [screenshot.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-windows
shot=${1:-$build/installed-window.png}
setup=$(ls "$build"/zeltamora-*-setup.exe)
# Wine, Xvfb, xdotool and ImageMagick: what a fresh machine lacks is installed first.
"$root/tools/windows/install-tools.sh"
source "$root/tools/windows/wine-env.sh"
unset WINEPATH QT_PLUGIN_PATH  # the installed program brings its own libraries
rm -rf "$build/installer-prefix"
prepare_wine_prefix "$build/installer-prefix"
fail() { echo "try-installer: $*" >&2; exit 1; }

# A display of its own: Xvfb takes the first free number and says which.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 3> "$number_file" > /dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 50); do [ -s "$number_file" ] && break; sleep 0.2; done
[ -s "$number_file" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$number_file")

wine "$setup" /S
wineserver -w
profile=$(winepath -u "$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')")
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
programs=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")/Programs/Zeltamora
[ -x "$programs/zeltamora.exe" ] || fail "zeltamora.exe is not in $programs"
ls "$profile"/*/"Zeltamora 歩行記録.lnk" > /dev/null 2>&1 || fail "no desktop shortcut"
find "$appdata/Microsoft/Windows/Start Menu" -name "Zeltamora 歩行記録.lnk" | grep -q . ||
    fail "no Start-menu shortcut"
echo "installed: $programs"

# The first start copies the shipped database into %APPDATA%\zeltamora.
wine "$programs/zeltamora.exe" > /dev/null 2>&1 &
window=""
for _ in $(seq 60); do
    window=$(xdotool search --name "Zeltamora" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 1
done
[ -n "$window" ] || fail "the window did not open"
sleep 3
records=$appdata/zeltamora/qvzelta.nx1
[ -f "$records" ] || fail "no database in $appdata/zeltamora"
eval "$(xdotool getwindowgeometry --shell "$window")"
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 1; }
# データ登録: steps, weight and body fat, then 登録 (Alt+R).
click 89 387
xdotool type --delay 50 8000
xdotool key Tab
xdotool type --delay 50 65
xdotool key Tab
xdotool type --delay 50 20
xdotool key alt+r
sleep 2
import -window "$window" "$shot"
echo "screenshot: $shot"
# データ履歴, then CSV出力 (Alt+C): Wine's own save dialog takes the name and Enter.
click 122 11
xdotool key alt+c
sleep 3
csv='C:\users\Public\walk.csv'
# The offered name is not selected: the typed path replaces it whole.
xdotool key End shift+Home
xdotool type --delay 30 "$csv"
xdotool key Return
sleep 3
wine "$programs/zeltamora.exe" --status > "$build/installer-status.txt" 2> /dev/null || true
exported=$(winepath -u "$csv")
[ -f "$exported" ] || fail "the CSV export was not written"
iconv -f CP932 -t UTF-8 "$exported" | grep -q ",8000," || fail "the exported CSV lacks the day"
echo "exported: $exported"
xdotool key alt+e  # プログラム終了
sleep 2
wineserver -k 2>/dev/null || true

wine "$programs/zeltamora.exe" --backup > "$build/installer-backup.txt" 2>&1 ||
    fail "the backup failed: $(cat "$build/installer-backup.txt")"
echo "backup: $(tr -d '\r' < "$build/installer-backup.txt")"

wine "$programs/uninstall.exe" /S
sleep 3
wineserver -w
[ ! -e "$programs/zeltamora.exe" ] || fail "the program is still installed"
[ -f "$records" ] || fail "the uninstaller removed the records"
ls "$appdata/zeltamora/backups/"*.nx1 > /dev/null || fail "the uninstaller removed the backups"
echo "uninstalled; the records stay in $appdata/zeltamora"
