#!/usr/bin/env bash
# Runs orbilat under xvfb-run on a copy of the tilt series with the kit
# script find_cell.txt (Open, Determine Unit Cell, Exit) and checks the best
# cell of the console listing. Usage: run.sh <orbilat> <source tree>
set -euo pipefail
orbilat=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/examples/orbilat/monoclinic.vdf" "$src/examples/orbilat/monoclinic.eld" "$work/"
mkdir "$work/home"
HOME="$work/home" QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -n "${QS_XVFB_SERVER:-99}" "$orbilat" "$work/" \
  -script="$src/examples/orbilat/find_cell.txt" > "$work/screen.txt" 2>&1
status=0
best=$(grep -- "-> Cell #   1:" "$work/screen.txt" || true)
echo "$best"
# The B-centred orthorhombic setting of the monoclinic lattice (a 5.43,
# b 7.12, c 9.87, beta 104.3): c' = a + 2c, beta' 88.34.
case "$best" in
  *"5.430   7.120  19.136   90.00   88.34   90.00  RFactor:   0.0000  Cell-Type: Orthorhombic, B-centred cell"*) ;;
  *) echo "not the best cell of the tilt series:"; cat "$work/screen.txt"; status=1 ;;
esac
grep -q "LastDirectory = " "$work/home/.qds/orbl.set" || { echo "no settings file written"; status=1; }
exit $status
