#!/bin/sh
# runfetch on the instruction file run_alder over three runs of the
# multi-counter instrument (data/000501 to data/000503 of the example
# folder): the mean of the three runs in ni_0001.xys with a zero
# shift, and the last one alone in the free layout, ni_000503.dat.
set -eu
prog=$1
src=$2
work=$3
rm -rf "$work"
mkdir -p "$work/data"
cp "$src/examples/runfetch/data/"00050[123] "$work/data/"
cp "$src/examples/runfetch/run_alder" "$work/"
cd "$work"
"$prog" -fil run_alder </dev/null
test -s ni_0001.xys
test -s ni_000503.dat
grep -q " => Program Runfetch finished normally" runfetch.log
echo "runfetch: ni_0001.xys and ni_000503.dat written"
