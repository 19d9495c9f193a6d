#!/bin/sh
# laminar on the three ZnS inputs in a scratch folder: the powder pattern,
# the 10l streak and the h0l selected-area pattern of faulted wurtzite.
set -eu
prog=$1
data=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$3
rm -rf "$work"
mkdir -p "$work"
cp "$here"/*.lmnr "$work/"
cd "$work"
for job in zns_powder zns_streak zns_sadp; do
  QUANDREL="$data" LAMINAR_SEED=90 "$prog" "$job.lmnr" <&- >"$job.screen" 2>&1
  grep -q "LAMINAR ended normally" "$job.screen"
done
test "$(sed -n 2p zns_powder.dat)" = "     20.0000      0.0500     80.0000"
grep -q "h =    1  k =    0" zns_streak.dat
test "$(wc -c <zns_sadp.sadp)" -eq 131072
echo "laminar: zns_powder.dat, zns_streak.dat and zns_sadp.sadp are written"
