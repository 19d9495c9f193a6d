#!/bin/sh
# wavefind on satellites.sat in a scratch folder: the best vector is (0, 0, 0.3).
set -eu
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$here/satellites.sat" "$work/"
cd "$work"
"$prog" satellites </dev/null
grep -A2 "Kx          Ky          Kz         R-factor" satellites.kup | grep -q "    0.000000    0.000000    0.300000"
echo "wavefind: the best vector of satellites.kup is (0, 0, 0.3)"
