#!/usr/bin/env bash
# Runs absentia on the thpp keyword file with the kit script run_thpp.txt
# (Run, Exit) on the scripted view and shows the ranked groups of thpp.spg.
# Usage: run.sh <absentia> <source tree>
set -euo pipefail
# Both given from anywhere, as the README runs them from the source tree.
absentia=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$2" && pwd)
work=$(mktemp -d)
# A HOME of its own: the settings the window writes stay in the work folder.
export HOME="$work/home"
mkdir -p "$HOME"
trap 'rm -rf "$work"' EXIT
cp "$src/examples/absentia/thpp.vdf" "$work/"
cp "$src/examples/absentia/thpp.hkl" "$work/"
(cd "$work" && timeout 60 "$absentia" thpp -scripted -script="$src/examples/absentia/run_thpp.txt")
sed -n '/LIST OF POSSIBLE SPACE GROUPS/,$p' "$work/thpp.spg"
first=$(grep -A4 "Absences" "$work/thpp.spg" | sed -n 3p)
echo "absentia: first of thpp: $first"
