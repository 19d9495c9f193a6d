#!/bin/sh
# sigilor from scripted keys: Pnma' found by its OG symbol, in mx,my,mz
# operators, then again in the setting c,a,b; the descriptions also land in
# sigilor_results.txt.
set -eu
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# The suite's data folder beside the examples (the sources, or an installed
# suite); a copy of this folder alone runs an installed sigilor, which finds
# its own.
if [ -d "$here/../../data" ]; then
  QUANDREL=$(cd "$here/../../data" && pwd)
  export QUANDREL
fi
"$prog" < "$here/keys.txt" > screen.txt
test "$(grep -c "Magnetic Group Symbols: BNS:62.445       Pnma'" sigilor_results.txt)" = 2
echo "sigilor: Pnma' is described twice in sigilor_results.txt"
