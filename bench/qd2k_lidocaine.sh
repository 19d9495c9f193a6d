#!/bin/sh
# qd2k on a real structure's long pattern, and its pyobjcryst peer:
#   qd2k_lidocaine.sh IMPORTA FOLDER
# sets up FOLDER/lido.pcr from lidocainementhol.cif (P 21 21 21, 70 atoms,
# python3-pyobjcryst's test data) through importa, made the X-ray
# calculation of the peer (tools/qd2k/time_lidocaine_pattern.py): 0.49
# angstrom, 2 to 60 degrees by 0.002 (29,001 points, 12,627 reflections),
# then prints the two whole processes to time against each other, from
# FOLDER:
#   qd2k lido                  (the QUANDREL data folder set)
#   /usr/bin/python3 tools/qd2k/time_lidocaine_pattern.py --whole lidocainementhol.cif peer.txt
set -eu
importa=$1
work=$2
cif=$(dpkg -L python3-pyobjcryst | grep '/lidocainementhol.cif$')
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work"
cd "$work"
cp "$cif" lidocainementhol.cif
echo lidocainementhol.cif > lido.buf
"$importa" lido.buf </dev/null >/dev/null
# Job 2 (X-ray calculation), the peer's wavelength without a second one,
# and its range.
sed -e 's/^   0   7   1  -5   2   0/   2   7   1  -5   2   0/' \
    -e 's/^ 1.540560 1.544390  0.50000/ 0.490000 0.490000  0.00000/' \
    -e 's/      4.0000   0.020000   120.0000/      2.0000   0.002000    60.0000/' lido.pcr > lido.new
mv lido.new lido.pcr
grep -q '^ 0.490000 0.490000' lido.pcr
grep -q '      2.0000   0.002000    60.0000' lido.pcr
echo "in $work: qd2k lido"
echo "in $work: /usr/bin/python3 $here/tools/qd2k/time_lidocaine_pattern.py --whole lidocainementhol.cif peer.txt"
