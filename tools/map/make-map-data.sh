#!/bin/sh
# Makes data/map-coast.txt, the coast and lakes the map draws, from GSHHG through GMT (Debian's
# gmt and gmt-gshhg-high). The file is committed: the build needs neither GMT nor the internet.
# Run from anywhere: tools/map/make-map-data.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v gmt >/dev/null 2>&1; then
    echo "GMT is needed: apt-get install gmt gmt-gshhg-high" >&2
    exit 1
fi
# GMT writes its history beside where it runs: a folder of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$here/make-map-data.py" "$here/../../data/map-coast.txt"
