#!/bin/sh
# redux on thpp in a scratch folder: 2975 independent reflections, 294 absences.
set -eu
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$here/thpp.red" "$here/thpp.hkl" "$work/"
cd "$work"
"$prog" thpp </dev/null >screen.txt
grep -q "Number of valid independent   reflections:       2975" thpp.out
grep -q "Number of rejected (absences) reflections:        294" thpp.out
echo "redux: thpp.int holds 2975 independent reflections"
