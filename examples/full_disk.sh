#!/usr/bin/env bash
# Each small program's example run where files may not grow past a few
# kilobytes (as on a full disk): the run must name a file it could not
# write, end with status 1, and leave no output cut short under its name.
# Usage: full_disk.sh <source tree> <work folder> <redux> <laminar> <nanopair>
#        <valenz> <rigidize> <simugram> <densyn>
set -uo pipefail
src=$1
work=$2
redux=$3 laminar=$4 nanopair=$5 valenz=$6 rigidize=$7 simugram=$8 densyn=$9
ex=$src/examples
failed=0

# run <name> <kilobytes> <command...>: the command in its folder under the
# limit, its input closed; checks its status and its message.
run() {
  local name=$1 limit=$2
  shift 2
  (
    cd "$work/$name" || exit 3
    trap '' XFSZ
    ulimit -f "$limit"
    "$@" </dev/null >screen.txt 2>&1
  )
  local status=$?
  if [ "$status" -ne 1 ]; then
    echo "$name: status $status under a limit of $limit kB, not 1"
    tail -5 "$work/$name/screen.txt"
    failed=1
  elif ! grep -q "could not be \(written\|completed\)" "$work/$name/screen.txt"; then
    echo "$name: no file named as not written"
    tail -5 "$work/$name/screen.txt"
    failed=1
  else
    echo "$name: $(grep -m1 "could not be \(written\|completed\)" "$work/$name/screen.txt" | sed 's/^ *//')"
  fi
}

rm -rf "$work"
mkdir -p "$work"
mkdir -p "$work/redux" && cp "$ex/redux/thpp.red" "$ex/redux/thpp.hkl" "$work/redux/"
run redux 64 "$redux" thpp
mkdir -p "$work/laminar" && cp "$ex/laminar_zns/zns_powder.lmnr" "$work/laminar/"
run laminar 8 env QUANDREL="$src/data" LAMINAR_SEED=90 "$laminar" zns_powder.lmnr
mkdir -p "$work/nanopair" && cp "$ex/nanopair_ni/ni.vdf" "$work/nanopair/"
run nanopair 8 "$nanopair" ni calcp
mkdir -p "$work/valenz" && cp "$ex/valenz/rutile.vdf" "$work/valenz/"
run valenz 4 "$valenz" rutile
mkdir -p "$work/rigidize" && cp "$ex/rigidize/caffeine.vdf" "$work/rigidize/"
run rigidize 4 "$rigidize" caffeine.vdf
mkdir -p "$work/simugram" && cp "$ex/simugram/SrTiO3_Template.vdf" "$work/simugram/"
# A copy of simugram alone in a folder finds no plotter to start.
mkdir -p "$work/bin" && cp "$simugram" "$work/bin/simugram" && simugram=$work/bin/simugram
run simugram 8 timeout 60 env PATH=/nonexistent "$simugram" -scripted -script="$ex/simugram/calculate.txt"
mkdir -p "$work/densyn" && cp "$src/maps/calculator/tests/data/pbso4.fou" "$work/densyn/"
printf 'titl PbSO4\ncell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\nfour fobs\nfile fou pbso4.fou\nend\n' \
  >"$work/densyn/pbso4.inp"
run densyn 16 "$densyn" pbso4

# An output path that is a folder: the open fails and is named with its reason.
rm -f "$work/densyn/pbso4.vts" "$work/simugram/SrTiO3_Template_simugram.dat"
mkdir "$work/densyn/pbso4.vts" "$work/simugram/SrTiO3_Template_simugram.dat"
for name in densyn simugram; do
  (
    cd "$work/$name" || exit 3
    if [ $name = densyn ]; then
      "$densyn" pbso4
    else
      timeout 60 env PATH=/nonexistent "$simugram" -scripted -script="$ex/simugram/calculate.txt"
    fi
  ) </dev/null >"$work/$name/folder.txt" 2>&1
  status=$?
  if [ $status -ne 1 ] || ! grep -qi "is a directory" "$work/$name/folder.txt"; then
    echo "$name: an output path that is a folder gives status $status and no reason"
    cat "$work/$name/folder.txt"
    failed=1
  fi
done
rmdir "$work/densyn/pbso4.vts" "$work/simugram/SrTiO3_Template_simugram.dat"

# Nothing cut short stays under a final name: every file there is whole or
# was never written (a temporary is removed on the failed close).
if ls -a "$work"/*/ | grep -q '^\.[^.].*\.[A-Za-z0-9]\{6\}$'; then
  echo "temporaries left behind:"
  ls -a "$work"/*/
  failed=1
fi
[ $failed -eq 0 ] && echo "full disk: every program named the file it could not write"
exit $failed
