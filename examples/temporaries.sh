#!/usr/bin/env bash
# Each writer's run beside the temporaries of earlier runs of the same job:
# one a killed run left (no process holds it) is removed, one a live run
# holds (a lock on it, as a writer keeps on its temporaries) is left, and
# the run ends normally.
# Usage: temporaries.sh <source tree> <work folder> <qd2k> <redux> <laminar>
#        <nanopair> <valenz> <densyn> <modalis> <thermion> <wavefind>
set -uo pipefail
src=$1
work=$2
qd2k=$3 redux=$4 laminar=$5 nanopair=$6 valenz=$7 densyn=$8 modalis=$9 thermion=${10} wavefind=${11}
ex=$src/examples
failed=0
holders=()

# The mark of a temporary's name, between the output's name and six
# letters or digits: a user's hidden file without it is never removed.
mark=.quandrel-temp.

# left <name> <output> <command...>: plants beside the output a dead
# temporary, one held by a live process and a user's hidden file of the
# same form without the mark, runs the command in its folder and checks
# what stays.
left() {
  local name=$1 output=$2
  shift 2
  local dir=$work/$name
  : >"$dir/.$output${mark}Dead01"
  : >"$dir/.$output${mark}Live01"
  : >"$dir/.$output.backup"
  # The holder is one process that locks the file and waits.
  (exec 9>>"$dir/.$output${mark}Live01" && flock 9 && exec sleep 300) </dev/null >/dev/null 2>&1 &
  holders+=($!)
  # The holder has its lock once flock cannot take it.
  while flock -n "$dir/.$output${mark}Live01" true; do sleep 0.01; done
  (cd "$dir" && "$@" </dev/null >screen.txt 2>&1)
  local status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name: status $status"
    tail -5 "$dir/screen.txt"
    failed=1
  fi
  if [ -e "$dir/.$output${mark}Dead01" ]; then
    echo "$name: the dead temporary of $output stays"
    failed=1
  fi
  if [ ! -e "$dir/.$output${mark}Live01" ]; then
    echo "$name: the live temporary of $output was removed"
    failed=1
  fi
  if [ ! -e "$dir/.$output.backup" ]; then
    echo "$name: the user's hidden .$output.backup was removed"
    failed=1
  fi
  if [ ! -s "$dir/$output" ]; then
    echo "$name: $output was not written"
    failed=1
  fi
}

rm -rf "$work"
mkdir -p "$work"/{qd2k,redux,laminar,nanopair,valenz,densyn,modalis,thermion,wavefind}
cp "$ex/pbso4/pbso4.pcr" "$ex/pbso4/neutron.dat" "$work/qd2k/"
left qd2k pbso4.prf "$qd2k" pbso4
cp "$ex/redux/thpp.red" "$ex/redux/thpp.hkl" "$work/redux/"
left redux thpp.int "$redux" thpp
cp "$ex/laminar_zns/zns_powder.lmnr" "$work/laminar/"
left laminar zns_powder.out env QUANDREL="$src/data" LAMINAR_SEED=90 "$laminar" zns_powder.lmnr
cp "$ex/nanopair_ni/ni.vdf" "$work/nanopair/"
left nanopair ni_pdf.out "$nanopair" ni calcp
cp "$ex/valenz/rutile.vdf" "$work/valenz/"
left valenz rutile.bvs "$valenz" rutile
cp "$src/maps/calculator/tests/data/pbso4.fou" "$work/densyn/"
printf 'titl PbSO4\ncell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\nfour fobs\nfile fou pbso4.fou\nend\n' \
  >"$work/densyn/pbso4.inp"
left densyn pbso4.fout "$densyn" pbso4
cp "$ex/modalis/mno.smb" "$work/modalis/"
left modalis mno.qd "$modalis" mno
cp "$ex/pbso4_thermion/pbso4.vdf" "$ex/pbso4_thermion/pbso4.hkl" "$work/thermion/"
left thermion pbso4.out "$thermion" pbso4
cp "$ex/wavefind/satellites.sat" "$work/wavefind/"
left wavefind satellites.kup "$wavefind" satellites

for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done
wait 2>/dev/null
if [ "$failed" -eq 0 ]; then
  echo "temporaries: each run removed the dead temporaries of its outputs and kept the live ones and the user's hidden files"
else
  exit 1
fi
