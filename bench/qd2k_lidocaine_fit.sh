#!/bin/sh
# qd2k's refinement of a real structure's long pattern, and its pyobjcryst
# peer:
#   qd2k_lidocaine_fit.sh QD2K IMPORTA FOLDER
# sets up the calculation of qd2k_lidocaine.sh in FOLDER, runs it, and
# makes from its calculated profile the observed pattern fit.dat and the
# refinements fit1.pcr and fit2.pcr of 1 and 2 cycles
# (tools/qd2k/lidocaine_fit_job.py), then prints the whole processes to
# time, from FOLDER (a cycle is the second less the first):
#   qd2k fit1 fit   and   qd2k fit2 fit          (the QUANDREL data folder set)
#   /usr/bin/python3 tools/qd2k/time_lidocaine_pattern.py --fit lidocainementhol.cif fit.dat 1 peer1.txt
#   and the same with 2 cycles
set -eu
qd2k=$1
importa=$2
work=$3
here=$(cd "$(dirname "$0")/.." && pwd)
/bin/sh "$here/bench/qd2k_lidocaine.sh" "$importa" "$work" >/dev/null
cd "$work"
"$qd2k" lido </dev/null >/dev/null
/usr/bin/python3 "$here/tools/qd2k/lidocaine_fit_job.py" lido.pcr lido.prf fit
echo "in $work: qd2k fit1 fit; qd2k fit2 fit"
echo "in $work: /usr/bin/python3 $here/tools/qd2k/time_lidocaine_pattern.py --fit lidocainementhol.cif fit.dat 1 peer1.txt (and 2 peer2.txt)"
