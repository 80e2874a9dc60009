#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zeltamora on the current display. Without a
# display (an SSH session, a console) it says so and ends instead of opening a window nobody
# can see.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'SAY'
画面がありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)。プログラムは build/zeltamora
に作られました。ウィンドウは画面のあるところ (デスクトップの端末、または ssh -X) で ./run.sh を
実行すると開きます。コマンドは画面なしでそのまま使えます。たとえば:
  build/zeltamora --status        (一覧は build/zeltamora --help)
No display (neither DISPLAY nor WAYLAND_DISPLAY is set). The program was built as
build/zeltamora. Run ./run.sh where there is a display (a terminal on the desktop, or ssh -X)
to open the window. The commands need no display, for example:
  build/zeltamora --status        (all of them: build/zeltamora --help)
SAY
    exit 1
fi
exec build/zeltamora
