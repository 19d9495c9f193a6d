#!/usr/bin/env bash
# Runs the example end to end: qd2k writes the reflection and control files,
# densyn makes the map, and mapdens shows it under xvfb-run, driven by the
# kit script mapdens.txt (layer 6 filled, its PostScript file, the
# isosurface). Usage: run_mapdens.sh <qd2k> <densyn> <mapdens> <source tree>
set -euo pipefail
qd2k=$1
densyn=$2
mapdens=$3
src=$4
work=$(mktemp -d)
# A HOME of its own: the settings the window writes stay in the work folder.
export HOME="$work/home"
mkdir -p "$HOME"
trap 'rm -rf "$work"' EXIT
cp "$src/examples/pbso4_fourier/pbso4.pcr" "$src/examples/pbso4_fourier/neutron.dat" "$work/"
cd "$work"
"$qd2k" pbso4 > qd2k.screen 2>&1 || { echo "qd2k failed"; tail qd2k.screen; exit 1; }
"$densyn" pbso4 > densyn.screen 2>&1 || { echo "densyn failed"; tail densyn.screen; exit 1; }
QT_QPA_PLATFORM=xcb xvfb-run -a -n "${QS_XVFB_SERVER:-99}" "$mapdens" pbso4.bin "-script=$src/examples/pbso4_fourier/mapdens.txt" \
  -grab=isosurface.png > mapdens.screen 2>&1 || { echo "mapdens failed"; cat mapdens.screen; exit 1; }
status=0
[ -s pbso4_layer6.ps ] || { echo "no pbso4_layer6.ps"; status=1; }
grep -q "^%!PS" pbso4_layer6.ps || { echo "pbso4_layer6.ps is not PostScript"; status=1; }
[ -s isosurface.png ] || { echo "no picture of the isosurface"; status=1; }
exit $status
