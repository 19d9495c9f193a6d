#!/usr/bin/env bash
# Sets up a fresh machine, builds the console refinement program qd2k (that
# target alone) and runs it on a copy of the PbSO4 neutron example
# (examples/pbso4). Prints the refined cell, coordinates and agreement
# factors, and plots observed, calculated, difference and reflection ticks
# from the column profile file into pbso4.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${QS_BUILD_DIR:-$root/build}
# Only the program is built: the libraries it links, not the whole tree.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target qd2k
run=${QS_EXAMPLE_DIR:-$build/example-pbso4}
rm -rf "$run"
mkdir -p "$run"
cp "$root/examples/pbso4/pbso4.pcr" "$root/examples/pbso4/neutron.dat" "$run/"
cd "$run"
echo "Running: qd2k pbso4 neutron.dat in $run"
"$build/programs/qd2k/qd2k" pbso4 neutron.dat > pbso4.screen
echo "Files written:"; ls -1 pbso4* | sed 's/^/  /'

echo
echo "Refined model (from the rewritten pbso4.pcr):"
awk '/^! Current global Chi2/ { print "  " substr($0, 3) }
     cell { printf "  Cell a, b, c (A): %s %s %s\n", $1, $2, $3; cell = 0 }
     /^!     a / { cell = 1 }
     /^(Pb|S|O1|O2|O3) / { printf "  %-3s x %s  y %s  z %s  B %s\n", $1, $3, $4, $5, $6 }' pbso4.pcr
# Points have five columns, reflection lines their (hkl) in the seventh.
awk -F'\t' 'NR > 4 && NF == 5 { print $1, $2, $3, $4 > "pbso4_points.txt" }
            NR > 4 && $7 ~ /\(/ { print $1 > "pbso4_ticks.txt" }' pbso4.prf
echo "Agreement factors (from the column file, weights 1/Yobs):"
awk '{ d = $2 - $3; sa += (d < 0 ? -d : d); so += $2; if ($2 > 0) { sw += d * d / $2; swo += $2 } }
     END { printf "  Rp %.2f %%   Rwp %.2f %%\n", 100 * sa / so, 100 * sqrt(sw / swo) }' pbso4_points.txt
grep -E "Bragg R-factor|Rf-factor" pbso4.sum | sed 's/^ =>/ /'

gnuplot <<'GP'
set terminal pngcairo size 1200,700 noenhanced
set output 'pbso4.png'
set title "PbSO4 neutron pattern: observed, calculated, difference and reflections"
set xlabel "2theta (degrees)"
set ylabel "Counts"
set key top right
stats 'pbso4_points.txt' using 4 nooutput
tick = STATS_min - 60
plot 'pbso4_points.txt' using 1:2 with points pt 7 ps 0.3 lc rgb "red" title "Yobs", \
     '' using 1:3 with lines lc rgb "black" title "Ycal", \
     '' using 1:4 with lines lc rgb "blue" title "Yobs-Ycal", \
     'pbso4_ticks.txt' using 1:(tick):(0):(40) with vectors nohead lc rgb "dark-green" title "Reflections"
GP
echo
echo "Plot: $run/pbso4.png"
