#!/usr/bin/env bash
# Each small program's example run where files may not grow past a few
# kilobytes (as on a full disk): the run must name a file it could not
# write, end with status 1, and leave no output cut short under its name.
# Usage: full_disk.sh <source tree> <work folder> <redux> <laminar> <nanopair>
#        <valenz> <rigidize> <simugram> <densyn> <modalis> <thermion>
#        <wavefind> <sigilor> <gyranto> <absentia> <runfetch>
set -uo pipefail
src=$1
work=$2
redux=$3 laminar=$4 nanopair=$5 valenz=$6 rigidize=$7 simugram=$8 densyn=$9
modalis=${10} thermion=${11} wavefind=${12} sigilor=${13} gyranto=${14} absentia=${15} runfetch=${16}
ex=$src/examples
failed=0

# run <name> <kilobytes> <command...>: the command in its folder under the
# limit, its input closed, its screen kept whole outside the limit; checks
# its status and its message.
run() {
  local name=$1 limit=$2
  shift 2
  (
    cd "$work/$name" || exit 3
    trap '' XFSZ
    ulimit -f "$limit"
    "$@" </dev/null 2>&1
  ) | cat >"$work/$name/screen.txt"
  local status=${PIPESTATUS[0]}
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
mkdir -p "$work/modalis" && cp "$ex/modalis/mno.smb" "$work/modalis/"
run modalis 8 "$modalis" mno
mkdir -p "$work/thermion" && cp "$ex/pbso4_thermion/pbso4.vdf" "$ex/pbso4_thermion/pbso4.hkl" "$work/thermion/"
run thermion 8 "$thermion" pbso4
mkdir -p "$work/wavefind" && cp "$ex/wavefind/satellites.sat" "$work/wavefind/"
run wavefind 1 "$wavefind" satellites
mkdir -p "$work/sigilor"
run sigilor 1 sh -c 'QUANDREL="$1/data" "$2" <"$1/examples/sigilor/keys.txt"' sh "$src" "$sigilor"
mkdir -p "$work/gyranto"
run gyranto 1 env QUANDREL="$src/data" timeout 60 "$gyranto" -scripted -script="$ex/gyranto/run_pnma.txt"
mkdir -p "$work/absentia" && cp "$ex/absentia/thpp.vdf" "$ex/absentia/thpp.hkl" "$work/absentia/"
run absentia 1 timeout 60 "$absentia" thpp -scripted -script="$ex/absentia/run_thpp.txt"

# An output path that is a folder, and (for a user the folder's modes bind)
# a folder that cannot be written: the open fails and is named with its
# reason.
mkdir -p "$work/runfetch/data" && cp "$ex/runfetch/data/"00050[123] "$work/runfetch/data/"
cp "$ex/runfetch/run_alder" "$work/runfetch/"
# fails <name> <output> <reason> [user...]: the program of the name (run by
# the command user, when given) refused, naming the output and the reason.
fails() {
  local name=$1 output=$2 reason=$3
  shift 3
  (
    cd "$work/$name" || exit 3
    case $name in
      densyn) "$@" "$densyn" pbso4 ;;
      simugram) "$@" timeout 60 env PATH=/nonexistent "$simugram" -scripted -script="$ex/simugram/calculate.txt" ;;
      runfetch) "$@" "$runfetch" -fil run_alder ;;
      absentia) "$@" timeout 60 "$absentia" thpp -scripted -script="$ex/absentia/run_thpp.txt" ;;
      gyranto) "$@" env QUANDREL="$src/data" timeout 60 "$gyranto" -scripted -script="$ex/gyranto/run_pnma.txt" ;;
    esac
  ) </dev/null >"$work/$name/folder.txt" 2>&1
  local status=$?
  if [ $status -ne 1 ] || ! grep -i "$output" "$work/$name/folder.txt" | grep -qi "$reason"; then
    echo "$name: $output gives status $status and not its name with \"$reason\""
    cat "$work/$name/folder.txt"
    failed=1
  fi
}
outputs="densyn/pbso4.vts simugram/SrTiO3_Template_simugram.dat runfetch/ni_0001.xys absentia/thpp.spg
  gyranto/Sigilor.txt"
for path in $outputs; do
  rm -f "$work/$path"
  mkdir "$work/$path"
  fails "${path%%/*}" "${path#*/}" "is a directory"
  rmdir "$work/$path"
done
# The modes of a folder do not bind the superuser: it runs the programs as
# nobody, when it can.
user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null && user=(setpriv --reuid=65534 --regid=65534 --clear-groups) || user=(none)
fi
if [ "${user[0]:-}" != none ]; then
  # No temporary can be made there: a file of the run that the user may
  # write (runfetch's log, written first) is refused, not rewritten in
  # place, and keeps its bytes.
  echo "an earlier log" >"$work/runfetch/runfetch.log"
  chmod a+w "$work/runfetch/runfetch.log"
  for path in runfetch/runfetch.log absentia/thpp.spg gyranto/Sigilor.txt; do
    folder=${path%%/*} output=${path#*/}
    [ "$output" = runfetch.log ] || rm -f "$work/$path"
    chmod -R a+rX "$work/$folder"
    chmod a-w "$work/$folder"
    fails $folder $output "its folder cannot be written (permission denied)" "${user[@]}"
    chmod u+w "$work/$folder"
  done
  if [ "$(cat "$work/runfetch/runfetch.log")" != "an earlier log" ]; then
    echo "runfetch: the log of a folder it may not write into was rewritten"
    failed=1
  fi
fi

# Nothing cut short stays under a final name: every file there is whole or
# was never written (a temporary is removed on the failed close).
if ls -a "$work"/*/ | grep -q '^\..*\.quandrel-temp\.[A-Za-z0-9]\{6\}$'; then
  echo "temporaries left behind:"
  ls -a "$work"/*/
  failed=1
fi
[ $failed -eq 0 ] && echo "full disk: every program named the file it could not write"
exit $failed
