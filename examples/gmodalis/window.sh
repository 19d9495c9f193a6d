#!/bin/sh
# gmodalis's window on the scripted view: the job fe_pir.smb (Full
# Physically Irreps ticked) is run, so gmodalis writes the irreps block from
# the database of the suite folder (data/ of the source tree) and starts
# modalis, whose listing decomposes the moment over those irreps.
set -eu
prog=$1
suite=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$3
rm -rf "$work"
mkdir -p "$work"
# A HOME of its own: the settings the window writes stay in the work folder.
export HOME="$work/home"
mkdir -p "$HOME"
cd "$work"
cp "$here/fe_pir.smb" .
QUANDREL="$suite" "$prog" -scripted "-script=$here/run_window.script" fe_pir.smb >window.log 2>&1
grep -q "^FULL_GROUP_IR    2   2  1  1" fe_pir.smb
grep -q -- "-> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 2)" fe_pir.bsr
echo "gmodalis: the window's Run decomposes the moment over the database irreps as 3 Irep_k( 1) + 3 Irep_k( 2)"
