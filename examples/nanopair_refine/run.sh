#!/bin/sh
# nanopair refines the nickel job back to the model of its G(r): scale,
# damping, broadening and delta1 started away from 1.0, 0.03, 0.01 and 1.2.
set -eu
prog=$1
src=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cp "$src/examples/nanopair_refine/ni_fit.vdf" "$src/examples/nanopair_refine/ni_gr.dat" "$work/"
cd "$work"
"$prog" ni_fit </dev/null
test -s ni_fit.prf
grep -q " => Nanopair Finished!" ni_fit_pdf.out
# Each refined value within 1e-3 of the model's.
check() {
  awk -v key="$1" -v col="$2" -v want="$3" '$1 == key { v = $col; sub(/\(.*/, "", v);
    d = v - want; if (d < 0) d = -d; if (d <= 1e-3 * want) ok = 1 } END { exit ok ? 0 : 1 }' ni_fit_new.vdf ||
    { echo "$1: not back to $3"; exit 1; }
}
check SCALE_FACTOR 2 1.0
check DAMP 2 0.03
check BROAD 2 0.01
check DELTAS 2 1.2
# The refined job run again writes its results under ni_fit: the first
# run's listing, profile and job are kept beside them as backups.
cp ni_fit_pdf.out first_pdf.out
cp ni_fit_new.vdf first_new.vdf
"$prog" ni_fit_new </dev/null
for f in ni_fit_pdf.out ni_fit.prf ni_fit_new.vdf; do test -s "$f.bak" || { echo "no $f.bak"; exit 1; }; done
cmp -s first_pdf.out ni_fit_pdf.out.bak && cmp -s first_new.vdf ni_fit_new.vdf.bak ||
  { echo "the backups are not the first run's files"; exit 1; }
grep -q " => Nanopair Finished!" ni_fit_pdf.out
echo "nanopair: ni_fit refined back to its model, ni_fit_new.vdf written"
