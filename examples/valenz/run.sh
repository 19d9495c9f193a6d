#!/bin/sh
# valenz on rutile in a scratch folder: the bond-valence sums of Ti and O are near 4 and 2.
set -eu
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$here/rutile.vdf" "$work/"
cd "$work"
"$prog" rutile </dev/null
grep -q "^    Ti        6.00  1.9587(   0)         0.693       4.000       4.073(  0)" rutile_sum.bvs
grep -q "^    O         3.00  1.9587(   0)         0.693      -2.000       2.036(  0)" rutile_sum.bvs
grep -q " Polyhedron volume:    9.898" rutile.bvs
echo "valenz: the bond-valence sums of rutile are 4.073 (Ti) and 2.036 (O)"
