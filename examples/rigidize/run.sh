#!/bin/sh
# rigidize on caffeine.vdf in a scratch folder: caffeine.tpcr with its
# three rigid-body blocks.
set -eu
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$here/caffeine.vdf" "$work/"
cd "$work"
"$prog" caffeine.vdf </dev/null
grep -q " => Spherical internal coordinates r,the,phi" caffeine.tpcr
grep -q " => Z-matrix type: distance - bond angle - torsion angle" caffeine.tpcr
echo "rigidize: caffeine.tpcr holds the rigid-body blocks"
