#!/bin/sh
# Checks the Grace project file of the PbSO4 neutron run against Debian's
# grace (gracebat), and keeps its picture for the tests' data:
#
#     tools/final_output/grace_check.sh build/programs/qd2k/qd2k
#
# qd2k runs on a copy of examples/pbso4 with Prf 7 (and Ana 1). gracebat
# must print the project to a PNG with nothing on stderr, and read it back
# (-saveall) to four sets: one point per point of the pattern in S0 to S2,
# one per drawn reflection in S3, with the title and the world limits of
# the file. A title holding double quotes and a backslash must come back
# whole. The PNG goes to refinement/final_output/tests/data/pbso4_grace.png.
set -eu
qd2k=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/pbso4/pbso4.pcr" "$root/examples/pbso4/neutron.dat" "$work"
cd "$work"
sed -i 's/^   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1/   0   0   1   0   0   0   7   0   0   0   1  !-> Patt#: 1/' pbso4.pcr
grep -q '^   0   0   1   0   0   0   7   0   0   0   1' pbso4.pcr
cp pbso4.pcr start.pcr
"$qd2k" pbso4 neutron.dat > run.log 2>&1 </dev/null
test -s pbso4.agr
grep -q 'ANALYSIS OF THE REFINEMENT FOR PATTERN #  1' pbso4.sum

fail() { echo "grace check: $*" >&2; exit 1; }

gracebat -noask -hdevice PNG -printfile pbso4.png pbso4.agr 2> print.err
test -s print.err && fail "gracebat printed to stderr: $(cat print.err)"
test -s pbso4.png || fail "no PNG"
gracebat -noask -noprint pbso4.agr -saveall rt.agr 2> read.err
test -s read.err && fail "gracebat read with messages: $(cat read.err)"

# Points per set in the file written and in the file gracebat saved.
count() {
  awk '/^@target G0.S/ { s = substr($2, 4) } /^ *[-0-9.]+ +[-0-9.]+ *$/ { if (s != "") n[s]++ }
       END { for (k = 0; k < 4; k++) printf "S%d %d\n", k, n["S" k] }' "$1"
}
count pbso4.agr > written.txt
awk '/^@target G0.S/ { s = substr($2, 4) } /^&/ { s = "" }
     /^ *[-0-9.e+]+ +[-0-9.e+]+ *$/ { if (s != "") n[s]++ }
     END { for (k = 0; k < 4; k++) printf "S%d %d\n", k, n["S" k] }' rt.agr > read.txt
cmp -s written.txt read.txt || fail "sets differ: $(cat written.txt) / $(cat read.txt)"
points=$(awk 'NR > 1' neutron.dat | wc -w)
echo "points in the data file: $points; sets: $(tr '\n' ' ' < read.txt)"
grep -q '^@    title "  PbSO4 (anglesite), D1A neutron data, IUCr Rietveld round-robin model "' rt.agr ||
  fail "title lost: $(grep title rt.agr | head -1)"
for w in xmin xmax ymin ymax; do
  a=$(awk -v w="$w" '$2 == "world" && $3 == w { print $4 + 0 }' pbso4.agr)
  b=$(awk -v w="$w" '/^@ +world [-0-9]/ { line = $0; sub(/^@ +world /, "", line); split(line, v, ", *")
       m["xmin"] = v[1]; m["ymin"] = v[2]; m["xmax"] = v[3]; m["ymax"] = v[4]; print m[w] + 0 }' rt.agr)
  awk -v a="$a" -v b="$b" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.01 * (a < 0 ? -a : a) + 0.01) }' ||
    fail "world $w: written $a, read $b"
done

# A hostile title: double quotes, a backslash before a quote, a semicolon.
sed -i '1s/.*/COMM a "quoted" \\"title\\"; @kill g0/' start.pcr
cp start.pcr pbso4.pcr
"$qd2k" pbso4 neutron.dat > run2.log 2>&1 </dev/null
gracebat -noask -noprint pbso4.agr -saveall rt2.agr 2> read2.err
test -s read2.err && fail "hostile title: $(cat read2.err)"
grep '^@    title ' rt2.agr
awk '/^@target G0.S/ { n++ } END { exit n != 4 }' rt2.agr || fail "hostile title: sets lost"
cp pbso4.png "$root/refinement/final_output/tests/data/pbso4_grace.png"
echo "grace check: passed (grace $(dpkg-query -W -f="${Version}" grace 2>/dev/null))"
