#!/usr/bin/env bash
# Meets the README's two set-up commands as a newcomer does: in a minimal Debian 12 root
# (debootstrap --variant=minbase bookworm, nothing else installed), with the repository copied
# in, as root, ./run.sh must build and start the program and ./test.sh must pass. A package the
# build needs but setup.sh does not list fails here, even where a developer's machine happens
# to have it.
#
#   tools/check-fresh-debian.sh [--ci] [folder for the root, default /var/tmp/zeltamora-fresh-debian]
#
# With --ci it runs .ci/run alone, in place of both, as CI does on a fresh machine: the Linux
# suite, the Windows kit from nothing, the Windows suite under Wine and the installer's trial,
# and says how long that took (pin it to two cores with taskset -c 0,1 to see CI's figure).
#
# As root, with Debian's archive reachable. The copy is the working tree as git sees it
# (tracked and new files, not what .gitignore leaves out), so a change can be checked before
# it is committed. The root is made anew each run and removed at the end (ZELTAMORA_KEEP_ROOT=1
# keeps it to look into).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
suite=./test.sh
if [ "${1:-}" = --ci ]; then
    suite=.ci/run
    shift
fi
root=${1:-/var/tmp/zeltamora-fresh-debian}
mirror=${ZELTAMORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "as root, please: debootstrap and chroot need it" >&2; exit 1; }

if ! command -v debootstrap > /dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2> /dev/null || true; done
    [ "${ZELTAMORA_KEEP_ROOT:-0}" = 1 ] || rm -rf --one-file-system "$root"
}
trap cleanup EXIT

rm -rf --one-file-system "$root"
echo "== debootstrap --variant=minbase bookworm $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.debootstrap.log" 2>&1 ||
    { tail -20 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Mounts of their own, not binds of the machine's (a bind shares the machine's propagation, so a
# mount made inside it could appear on the machine's /dev/pts too).
for fs in proc sys dev dev/pts dev/shm; do
    mkdir -p "$root/$fs"
    case $fs in
        proc) mount -t proc proc "$root/proc" ;;
        sys) mount -t sysfs sys "$root/sys" ;;
        dev) mount -t devtmpfs -o mode=0755,nosuid udev "$root/dev" ;;
        dev/pts) mount -t devpts -o mode=0620,gid=5,nosuid,noexec devpts "$root/dev/pts" ;;
        dev/shm) mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm" ;;
    esac
    mounted+=("$root/$fs")
done

echo "== copying the repository to $root/src"
mkdir -p "$root/src"
(cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - -cf -) | tar -xf - -C "$root/src"

inside() { # runs a command in the root as a fresh root login would, with nothing inherited
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM=dumb bash -c "cd /src && $1"
}

check_run_sh() {
    echo "== ./run.sh without a display: builds, then says there is no display"
    status=0
    inside './run.sh' > "$root/run.log" 2>&1 || status=$?
    if [ $status -ne 1 ] || ! grep -q '画面がありません' "$root/run.log" || [ ! -x "$root/src/build/zeltamora" ]; then
        tail -30 "$root/run.log" >&2
        echo "FAILED: ./run.sh did not build and say there is no display (status $status)" >&2
        exit 1
    fi
    echo "== ./run.sh on a display: the window starts and stays up"
    status=0
    inside 'xvfb-run -a timeout 30 ./run.sh' > "$root/run-display.log" 2>&1 || status=$?
    if [ $status -ne 124 ]; then  # 124: still running when timeout ended it
        tail -30 "$root/run-display.log" >&2
        echo "FAILED: the program did not stay up on a display (status $status)" >&2
        exit 1
    fi
}
# CI's run starts from nothing, so it is timed on a root where nothing was built yet.
[ "$suite" = .ci/run ] || check_run_sh
echo "== $suite"
started=$(date +%s)
if ! inside "$suite" > "$root/test.log" 2>&1; then
    tail -60 "$root/test.log" >&2
    echo "FAILED: $suite in a fresh Debian 12" >&2
    exit 1
fi
seconds=$(($(date +%s) - started))
grep -E 'tests passed|Total Test time|^installed:|^uninstalled' "$root/test.log"
echo "$suite took $((seconds / 60)) min $((seconds % 60)) s"
if [ "$suite" = .ci/run ]; then
    echo "A fresh Debian 12 runs CI's whole check (.ci/run) on Zeltamora."
else
    echo "A fresh Debian 12 builds, starts and tests Zeltamora with ./run.sh and ./test.sh."
fi
