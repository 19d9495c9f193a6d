#!/usr/bin/env bash
# Runs Gyranto with the kit script run_pnma.txt on the scripted view and
# shows the listings it wrote into Sigilor.txt.
# Usage: run.sh <gyranto> <source tree>
set -euo pipefail
# Both given from anywhere, as the README runs them from the source tree.
gyranto=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$2" && pwd)
work=$(mktemp -d)
# A HOME of its own: the settings the window writes stay in the work folder.
export HOME="$work/home"
mkdir -p "$HOME"
trap 'rm -rf "$work"' EXIT
export QUANDREL="$src/data"
(cd "$work" && timeout 60 "$gyranto" -scripted -script="$src/examples/gyranto/run_pnma.txt")
tr -d '\r' < "$work/Sigilor.txt"
ops=$(tr -d '\r' < "$work/Sigilor.txt" | grep -c '^SymmOp')
primed=$(tr -d '\r' < "$work/Sigilor.txt" | grep -c "^SymmOp.*,-1 ")
members=$(tr -d '\r' < "$work/Sigilor.txt" | grep -c '  M= ')
echo "gyranto: Pn'ma has $ops operators, $primed primed; the atom's orbit has $members members"
