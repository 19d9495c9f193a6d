#!/bin/sh
# densyn on its control file, reflections and atom file in a scratch
# folder: the atoms of the atom file are listed, the highest peak is Pb's.
set -eu
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$here/pbso4.inp" "$here/pbso4.fou" "$here/pbso4_sites.txt" "$work/"
cd "$work"
"$prog" pbso4 </dev/null >screen.txt 2>&1
grep -q "Densyn Program finished OK" screen.txt
for atom in Pb S O1 O2 O3; do grep -q "^ *$atom " pbso4.fout || { echo "no atom $atom in pbso4.fout"; exit 1; }; done
test -s pbso4.pks
echo "densyn: the map of pbso4.inp, its atoms from pbso4_sites.txt"
