#!/bin/sh
# laminar refines faulted wurtzite ZnS: a simulated pattern of 10% faults
# (Poisson counts of a fixed seed) becomes the observed XYSIGMA file, and a
# refinement from 20% faults with the scale off finds the fault, the scale
# and the flat background again.
set -eu
prog=$1
data=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$3
rm -rf "$work"
mkdir -p "$work"
cp "$here"/*.lmnr "$work/"
cd "$work"
QUANDREL="$data" LAMINAR_SEED=91 "$prog" zns_fault10.lmnr <&- >zns_fault10.screen 2>&1
grep -q "LAMINAR ended normally" zns_fault10.screen
# The counts as x, y, sigma: line 2 holds 2theta min, step and max.
awk 'NR == 2 { x = $1; s = $2; print "! counts of zns_fault10.dat"; next }
     NR > 2 { for (i = 1; i <= NF; i++) { printf "%10.4f %14.2f %12.4f\n", x, $i, sqrt($i > 1 ? $i : 1); x += s } }' \
  zns_fault10.dat >zns_fault10.xys
QUANDREL="$data" "$prog" zns_refine.lmnr <&- >zns_refine.screen 2>&1
grep -q "LAMINAR ended normally" zns_refine.screen
! grep -q "ERROR" zns_refine.screen
# The refined stack of the viewer commands: 6 layers of 2 atoms, as the
# viewer file, a CIF and the VESTA scene that imports it.
grep -q "Number of layers and atoms for QD_Studio:     6   12" zns_refine.screen
test "$(grep -c '^Atom ' zns_refine.qst)" -eq 12
grep -q "^zns_refine_lmnr.cif$" zns_refine_lmnr.vesta
grep -q "^_symmetry_space_group_name_H-M *'P 1'" zns_refine_lmnr.cif
# The final values: the fault within 0.01 of 0.1, the scale within 3% of 0.05.
awk '$2 == "alpha0101" { a = $4 } $2 == "Scale_Factor" { s = $4 }
     END { exit !(a > 0.09 && a < 0.11 && s > 0.0485 && s < 0.0515) }' zns_refine.out
# The rewritten input starts where the refinement ended; its results carry
# the first job's name, and the first run's files are kept as backups.
cp zns_refine.out first.out
QUANDREL="$data" "$prog" zns_refine_new.lmnr <&- >zns_refine_new.screen 2>&1
for f in zns_refine.out zns_refine.prf zns_refine.qst zns_refine_lmnr.cif zns_refine_new.lmnr; do
  test -s "$f.bak" || { echo "no $f.bak"; exit 1; }
done
cmp -s first.out zns_refine.out.bak || { echo "zns_refine.out.bak is not the first run's listing"; exit 1; }
# The screen names each file kept, with its backup's own name.
grep -q "^ => The file zns_refine.out of the earlier run is kept as zns_refine.out.bak$" zns_refine_new.screen ||
  { echo "the screen does not name zns_refine.out.bak"; exit 1; }
! grep -q "<name>" zns_refine_new.screen
grep -q "LAMINAR ended normally" zns_refine_new.screen
awk '/Iteration    0/ { exit !($NF < 1.2) }' zns_refine_new.screen
echo "laminar: the refinement of zns_refine.lmnr finds the 10% faults of zns_fault10.xys"
