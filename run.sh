#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zeltamora. Without a display it starts a
# virtual one (Xvfb) so the window still opens.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" build/zeltamora
fi
exec build/zeltamora
