#!/usr/bin/env bash
# Runs simugram on the scripted view (no display) over a copy of the
# template with the kit script calculate.txt (Open, Pattern Calculation,
# View Results, Exit) and checks the report and the pattern file, which
# stay in the work folder. Usage: run.sh <simugram> <source tree> <work folder>
set -euo pipefail
simugram=$1
src=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
# A HOME of its own: the settings the window writes stay in the work folder.
export HOME="$work/home"
mkdir -p "$HOME"
cp "$src/examples/simugram/SrTiO3_Template.vdf" "$work/"
cd "$work"
# No plotter beside the program, in its tree or on the path (a copy of the
# program runs alone in the work folder): Simugram says so and goes on.
cp "$simugram" "$work/simugram"
timeout 60 env PATH=/nonexistent "$work/simugram" -scripted -script="$src/examples/simugram/calculate.txt"
status=0
grep -q " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN" SrTiO3_Template.powder || { echo "no report"; status=1; }
lines=$(wc -l < SrTiO3_Template_simugram.dat)
[ "$lines" -eq 350 ] || { echo "the pattern file holds $lines lines, not 350"; status=1; }
echo "simugram: SrTiO3 pattern of $((lines - 2)) intensity lines"
exit $status
