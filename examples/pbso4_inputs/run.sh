#!/bin/sh
# qd2k on the files it reads beside a control file, in a scratch folder:
# intensity corrections, a numerical profile, a background file, the run's
# dimensions and the sample temperatures of a sequential run.
set -eu
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$here"/*.pcr "$here"/*.dat "$here/pbso4_cor.cor" "$here/global.shp" "$here/pbso4_bac.bac" \
  "$here/quandrel.dim" "$here/temps.txt" "$work/"
cd "$work"
for job in pbso4_cor pbso4_shp pbso4_bac; do
  "$prog" $job neutron.dat </dev/null >$job.screen 2>&1 || { tail -5 $job.screen; exit 1; }
  grep -q "Normal end" $job.screen || { echo "$job: no normal end"; exit 1; }
done
grep -q "Numerical profile provided by user in file GLOBAL.SHP" pbso4_shp.out
"$prog" cyc pbso4 d 3 1 nnnnn n 10 -temp temps.txt </dev/null >seq.screen 2>&1 || { tail -5 seq.screen; exit 1; }
for t in 30.5000 20.0000 10.0000; do
  grep -q "PARVAL .* $t" pbso4.seq || { echo "no temperature $t in pbso4.seq"; exit 1; }
done
echo "qd2k: the corrections, the numerical profile, the background file and the temperatures read"
