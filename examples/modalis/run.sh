#!/bin/sh
# modalis on mno.smb and nio_sites.vdf in a scratch folder: at k = L of the
# F-centred cubic cell a Mn moment is the one-dimensional irrep along [111]
# plus the two-dimensional one in the (111) plane.
set -eu
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$here/mno.smb" "$here/nio_sites.vdf" "$work/"
cd "$work"
"$prog" mno </dev/null
grep -q -- "-> GAMMA(Magnetic):   1 Irep_k( 3) + 1 Irep_k( 6)" mno.bsr
grep -q "^BASR   1  1  1" mno.qd
"$prog" nio_sites.vdf </dev/null
test "$(grep -c -- '-> GAMMA(Magnetic):' nio_sites.bsr)" -eq 3
echo "modalis: the Mn moment of mno.bsr is Irep_k( 3) + Irep_k( 6)"
