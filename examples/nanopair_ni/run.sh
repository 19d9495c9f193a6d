#!/bin/sh
# nanopair on the nickel job: a calculation of G(r) only, with the pair list,
# the calculated curve and the profile file, the keyboard closed.
set -eu
prog=$1
src=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cp "$src/examples/nanopair_ni/ni.vdf" "$work/"
cd "$work"
"$prog" ni calcp </dev/null
test -s ni_pairs.lst
test -s ni_cmp_gr.dat
test -s ni.prf
grep -q " => Nanopair Finished!" ni_pdf.out
grep -q "^NPOINTS:   1951" ni_cmp_gr.dat
echo "nanopair: ni_pairs.lst, ni_cmp_gr.dat and ni.prf written"
