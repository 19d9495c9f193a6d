#!/usr/bin/env bash
# Each program run with an output named like one of its inputs (the same
# name, or a link to the input under the output's name): the run must end
# with a status other than 0, say why, and leave the input byte for byte,
# and qd2k its control file as it was.
# Usage: inputs_kept.sh <source tree> <work folder> <qd2k> <redux> <nanopair>
#        <thermion> <densyn> <laminar>
set -uo pipefail
src=$1
work=$2
qd2k=$3 redux=$4 nanopair=$5 thermion=$6 densyn=$7 laminar=$8
ex=$src/examples
failed=0

# kept <name> <input> <command...>: the command in its folder, its input
# closed; the input and the files listed in $same must keep their bytes.
kept() {
  local name=$1 input=$2
  shift 2
  local dir=$work/$name
  local before=()
  for f in "$input" $same; do before+=("$(md5sum <"$dir/$f")"); done
  (cd "$dir" && "$@" </dev/null >screen.txt 2>&1)
  local status=$?
  local k=0
  for f in "$input" $same; do
    if [ "$(md5sum <"$dir/$f")" != "${before[$k]}" ]; then
      echo "$name: $f was replaced"
      failed=1
    fi
    k=$((k + 1))
  done
  if [ "$status" -eq 0 ]; then
    echo "$name: status 0"
    failed=1
  elif ! grep -q "it is also the \(input\|output\)" "$dir/screen.txt" "$dir"/*.out 2>/dev/null; then
    echo "$name: the refusal is not said"
    tail -5 "$dir/screen.txt"
    failed=1
  else
    echo "$name: kept ($(grep -h -m1 "it is also the \(input\|output\)" "$dir/screen.txt" "$dir"/*.out 2>/dev/null | head -1 | sed 's/^ *//'))"
  fi
}

fresh() {
  rm -rf "$work/$1"
  mkdir -p "$work/$1"
}

rm -rf "$work"
mkdir -p "$work"

# An input of an example copied under the name of one of the run's
# outputs, and the control file naming the copy: qd2k's pattern as the
# summary and as the profile, redux's reflections as the integrated
# intensities and as the listing, nanopair's observed G(r) as the profile,
# thermion's observed reflections as the listing. A row: the case, the
# example, its input, the name of the copy, the control file, the sed
# script that makes it name the copy, another file that must keep its
# bytes, the program and its job.
while IFS='|' read -r name example input copy control edit also program job; do
  fresh "$name"
  cp "$ex/$example/$input" "$work/$name/$copy"
  sed "$edit" "$ex/$example/$control" >"$work/$name/$control"
  same="$also" kept "$name" "$copy" "${!program}" "$job"
done <<'ROWS'
qd2k_sum|pbso4|neutron.dat|pbso4.sum|pbso4.pcr|10s/^neutron.dat/pbso4.sum/|pbso4.pcr|qd2k|pbso4
qd2k_prf|pbso4|neutron.dat|pbso4.prf|pbso4.pcr|10s/^neutron.dat/pbso4.prf/|pbso4.pcr|qd2k|pbso4
redux_int|redux|thpp.hkl|thpp.int|thpp.red|s/^INPFIL thpp.hkl/INPFIL thpp.int/||redux|thpp
redux_out|redux|thpp.hkl|thpp.out|thpp.red|s/^INPFIL thpp.hkl/INPFIL thpp.out/||redux|thpp
nanopair|nanopair_refine|ni_gr.dat|ni_fit.prf|ni_fit.vdf|s/^PDFGETFILE ni_gr.dat/PDFGETFILE ni_fit.prf/||nanopair|ni_fit
thermion|pbso4_thermion|pbso4.hkl|pbso4.out|pbso4.vdf|s/^HKL-OBS  pbso4.hkl/HKL-OBS  pbso4.out/||thermion|pbso4
ROWS

# qd2k: a link to the pattern named as the profile.
fresh qd2k_link
cp "$ex/pbso4/neutron.dat" "$ex/pbso4/pbso4.pcr" "$work/qd2k_link/"
ln -s neutron.dat "$work/qd2k_link/pbso4.prf"
same="pbso4.pcr" kept qd2k_link neutron.dat "$qd2k" pbso4

# densyn: the structure factors named as the map's listing.
fresh densyn
cp "$src/maps/calculator/tests/data/pbso4.fou" "$work/densyn/pbso4.fout"
printf 'titl PbSO4\ncell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\nfour fobs\nfile fou pbso4.fout\nend\n' \
  >"$work/densyn/pbso4.inp"
same="" kept densyn pbso4.fout "$densyn" pbso4

# laminar: the observed pattern named as the profile of the refinement
# (one function call is enough to reach it).
fresh laminar
awk 'BEGIN { print "! a flat pattern"; for (x = 15; x <= 31.0001; x += 0.03) printf "%10.4f %14.2f %12.4f\n", x, 100, 10 }' \
  >"$work/laminar/zns_refine.prf"
sed -e "s/^FILE  zns_fault10.xys/FILE  zns_refine.prf/" -e "s/^MAXFUN  80/MAXFUN  1/" \
  "$ex/laminar_refine/zns_refine.lmnr" >"$work/laminar/zns_refine.lmnr"
same="" kept laminar zns_refine.prf env QUANDREL="$src/data" "$laminar" zns_refine.lmnr

if [ "$failed" -eq 0 ]; then
  echo "inputs kept: no output replaced an input"
else
  exit 1
fi
