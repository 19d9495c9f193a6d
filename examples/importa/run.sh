#!/bin/sh
# importa on titania.buf in a scratch folder: the control file titania.pcr
# with the rutile and anatase phases.
set -eu
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$here/titania.buf" "$here/TiO2_rutile.cif" "$here/TiO2_anatase.cif" "$work/"
cd "$work"
"$prog" titania.buf </dev/null
grep -q "^P 42/m n m" titania.pcr
grep -q "^I 41/a m d" titania.pcr
echo "importa: titania.pcr holds rutile and anatase"
